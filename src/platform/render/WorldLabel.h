#pragma once
// Text and an icon that hang at a point in the world (a flag marker, a pick-up's name): each
// frame the point is projected through the main camera and queued on the overlay, hidden when
// behind the camera or farther than `maxDistance`.
#include "platform/core/Component.h"
#include "platform/render/Overlay.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace skirmish::platform {

class WorldLabel : public Component {
public:
    std::string text;
    glm::vec4 color{1.0f};
    float textSize = 18.0f;
    bool showIcon = false;
    IconShape iconShape = IconShape::Diamond;
    std::string iconImage;
    glm::vec2 iconSize{20.0f};
    glm::vec3 offset{0.0f};  // from the object, world units
    float maxDistance = 200.0f;

    void ReadFields(FieldReader& fields) override;
    void LateUpdate() override;
    // Where the label lands on screen this frame, or none when it is not shown.
    std::optional<glm::vec2> ScreenPoint() const;
};

}  // namespace skirmish::platform
