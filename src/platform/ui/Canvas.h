#pragma once
// Root of a UI tree. It fills the screen; its reference resolution is scaled to the screen
// so that a layout authored at 1280x720 keeps its proportions on any phone.
#include "platform/core/Component.h"

#include <glm/vec2.hpp>

namespace skirmish::platform {

enum class CanvasScaleMode {
    ConstantPixelSize,   // one reference pixel is `scaleFactor` screen pixels
    ScaleWithScreenSize  // scaled between the width and height ratios by matchWidthOrHeight
};

class Canvas final : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    // 0 follows the width ratio, 1 the height ratio; in between blends them logarithmically
    // so a screen twice as wide and half as tall keeps the scale at 1 when set to 0.5.
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.0f;
    // Higher orders are drawn later, on top, and are hit first.
    int sortOrder = 0;

    // Screen pixels per reference pixel on a screen of this size.
    float ScaleFor(glm::vec2 screenSize) const;

    void ReadFields(FieldReader& fields) override;
};

}  // namespace skirmish::platform
