#pragma once
// Builds small widget trees in code for the tests.
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiRect.h"
#include "support/TestRuntime.h"

#include <glm/vec2.hpp>

#include <string>

namespace skirmish::testing {

inline constexpr glm::vec2 kReferenceScreen{1280.0f, 720.0f};

struct UiFixture {
    TestRuntime rt{{&platform::RegisterUiComponents}};

    platform::SceneObject& MakeCanvas(const std::string& name, int sortOrder = 0) {
        platform::SceneObject& object = rt->GetScene().CreateObject(name);
        auto& canvas = object.AddComponent<platform::Canvas>();
        canvas.sortOrder = sortOrder;
        return object;
    }
    // A widget of `size` reference pixels whose centre sits at `position` from the parent's
    // lower-left corner (anchors and pivot at the lower-left and centre respectively).
    platform::SceneObject& MakeWidget(platform::SceneObject& parent, const std::string& name,
                                      glm::vec2 position, glm::vec2 size) {
        platform::SceneObject& object = rt->GetScene().CreateObject(name, &parent.GetTransform());
        auto& rect = object.AddComponent<platform::UiRect>();
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.pivot = {0.5f, 0.5f};
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return object;
    }
};

}  // namespace skirmish::testing
