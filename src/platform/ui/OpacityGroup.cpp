/*
 * Loads a group's settings and keeps its alpha within 0 to 1.
 */
#include "platform/ui/OpacityGroup.h"

#include "platform/core/Fields.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

void OpacityGroup::SetAlpha(float alpha) {
    // NaN would pass through std::clamp, so it becomes 0, fully transparent.
    m_alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

void OpacityGroup::ReadFields(FieldReader& fields) {
    float alpha = m_alpha;
    fields.Read("alpha", alpha);
    SetAlpha(alpha);
    fields.Read("interactable", interactable);
    fields.Read("blocksPointer", blocksPointer);
}

}  // namespace skirmish::platform
