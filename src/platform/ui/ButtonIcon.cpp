/*
 * Loads an icon's settings and finds the control whose press it mirrors. The pressed state is
 * looked up through the parents on each call and never stored, while the toggled state is kept
 * here and set by the fields or by SetToggled.
 */
#include "platform/ui/ButtonIcon.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Selectable.h"

namespace skirmish::platform {

void ButtonIcon::ReadFields(FieldReader& fields) {
    Graphic::ReadFields(fields);
    fields.ReadEnum("symbol", symbol,
                    {{"Fire", IconSymbol::Fire},
                     {"Aim", IconSymbol::Aim},
                     {"Reload", IconSymbol::Reload},
                     {"Crouch", IconSymbol::Crouch},
                     {"Jump", IconSymbol::Jump},
                     {"Kit", IconSymbol::Kit},
                     {"Pause", IconSymbol::Pause},
                     {"Chat", IconSymbol::Chat},
                     {"Talk", IconSymbol::Talk},
                     {"Ladder", IconSymbol::Ladder}});
    fields.Read("toggledColor", toggledColor);
    // Seeded with the current state, so a read that leaves the local alone changes nothing.
    bool toggled = m_toggled;
    fields.Read("toggled", toggled);
    m_toggled = toggled;
}

// The walk starts at this object, so its own control wins over a parent's. Any Selectable counts,
// a Dropdown for instance; the result is null when the chain ends without one.
const Selectable* ButtonIcon::Button() const {
    for (const Transform* at = &GetTransform(); at; at = at->Parent()) {
        if (const auto* button = at->Object().GetComponent<Selectable>()) return button;
    }
    return nullptr;
}

bool ButtonIcon::IsPressed() const {
    const Selectable* button = Button();
    return button && button->IsPressed();
}

}  // namespace skirmish::platform
