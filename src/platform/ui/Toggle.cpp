/*
 * Keeps an on/off state and, when a group is set, its membership there. Clicks and SetIsOn go
 * through Set, which lets the group refuse or switch off the other members before the change is
 * announced. m_registered records whether the group currently lists this toggle, so enabling,
 * disabling, destroying and changing group stay in step.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Fields.h"
#include "platform/ui/ToggleGroup.h"

namespace skirmish::platform {

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = m_group.Get();
    const bool grouped = group && group->IsActiveAndEnabled() && IsActiveAndEnabled();
    // In a group that must keep one choice, the chosen toggle cannot be switched off.
    if (grouped && !on && m_isOn && !group->allowSwitchOff) return;
    if (m_isOn == on) return;
    m_isOn = on;
    // m_isOn is already true here, so the others' handlers run with the new choice in place, and
    // this toggle's own event comes last.
    if (grouped && on) group->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Raise(on);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_group.Get(); old && m_registered) old->Unregister(*this);
    m_registered = false;
    m_group.Reset(group);
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        m_registered = true;
        // Joining a group that already has a choice: this one gives way.
        if (m_isOn && group->ActiveToggle() != this) group->NotifyToggleOn(*this, false);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    if (ToggleGroup* group = m_group.Get(); group && !m_registered) {
        group->Register(*this);
        m_registered = true;
    }
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* group = m_group.Get(); group && m_registered) group->Unregister(*this);
    m_registered = false;
}

// After a disable m_registered is already false, so this does not unregister twice.
void Toggle::OnDestroy() {
    if (ToggleGroup* group = m_group.Get(); group && m_registered) group->Unregister(*this);
    m_registered = false;
}

void Toggle::ReadFields(FieldReader& fields) {
    Selectable::ReadFields(fields);
    // Written straight to the member: loading raises no event and does not consult the group.
    fields.Read("isOn", m_isOn);
    fields.Read("group", m_group);
}

}  // namespace skirmish::platform
