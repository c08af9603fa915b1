#pragma once
// Placement of a widget inside its parent's rectangle, in reference pixels of its canvas.
// Coordinates have +Y up, with (0, 0) at the lower-left corner, like screen points.
//   anchorMin/anchorMax: corners of the anchor box as fractions of the parent (0..1).
//   pivot: the point of the widget (fractions of its own size) that anchoredPosition places.
//   anchoredPosition: offset of the pivot from the pivot's spot inside the anchor box.
//   sizeDelta: size added to the anchor box (the plain size when both anchors are equal).
// The object's transform scale (x, y) scales the widget and its children about its pivot.
// In content, "stretch": true first sets the anchors to fill the parent with no offset.
#include "platform/core/Component.h"

#include <glm/vec2.hpp>

namespace skirmish::platform {

class UiRect final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Anchors at both corners of the parent, no offset: fills the parent.
    void Stretch();

    void ReadFields(FieldReader& fields) override;
};

}  // namespace skirmish::platform
