/*
 * Loads an image's settings and holds its fill amount between 0 and 1, whether set by code or
 * loaded.
 */
#include "platform/ui/Image.h"

#include "platform/core/Fields.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

void Image::SetFillAmount(float amount) {
    // NaN is caught first because std::clamp would hand it back unchanged.
    m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::ReadFields(FieldReader& fields) {
    Graphic::ReadFields(fields);
    fields.Read("sprite", sprite);
    fields.ReadEnum("fillMethod", fillMethod,
                    {{"None", ImageFillMethod::None},
                     {"Horizontal", ImageFillMethod::Horizontal},
                     {"Vertical", ImageFillMethod::Vertical},
                     {"Radial360", ImageFillMethod::Radial360}});
    fields.Read("fillFromEnd", fillFromEnd);
    fields.Read("preserveAspect", preserveAspect);
    // Read into a local so that a loaded amount passes the same clamp: 1.5 becomes 1.
    float amount = m_fillAmount;
    fields.Read("fillAmount", amount);
    SetFillAmount(amount);
}

}  // namespace skirmish::platform
