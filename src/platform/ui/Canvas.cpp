/*
 * Computes the canvas scale for a given screen and loads its settings. ReadFields reports sizes
 * and scales that are not positive, and ScaleFor still falls back to 1 for them, so the divisions
 * and logarithms see only positive numbers.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Fields.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

float Canvas::ScaleFor(glm::vec2 screenSize) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f) {
        return 1.0f;
    }
    // ReadFields does not check this range; a value outside it would push the scale beyond both
    // ratios.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // For a 1280x720 reference on a 2560x720 screen the logs are 1 and 0. A match of 0.5 gives
    // 2^0.5, about 1.41, where 0 gives 2 and 1 gives 1.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::ReadFields(FieldReader& fields) {
    fields.ReadEnum("scaleMode", scaleMode,
                    {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                     {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    fields.Read("referenceResolution", referenceResolution);
    fields.Read("matchWidthOrHeight", matchWidthOrHeight);
    fields.Read("scaleFactor", scaleFactor);
    fields.Read("sortOrder", sortOrder);
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        fields.Fail("referenceResolution", "expected a positive width and height");
    }
    if (scaleFactor <= 0.0f) fields.Fail("scaleFactor", "expected a positive scale");
}

}  // namespace skirmish::platform
