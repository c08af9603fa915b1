/*
 * Holds handles to the toggles that registered themselves and switches the others off when one
 * goes on. Toggle::Set drives it through NotifyToggleOn; the queries work on a fresh list from
 * Members(), which leaves out handles that resolve to nothing.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/core/Fields.h"
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace skirmish::platform {

std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> out;
    for (const auto& handle : m_toggles) {
        if (Toggle* toggle = handle.Get()) out.push_back(toggle);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    // The first toggle that is on wins, in order of registration.
    for (Toggle* toggle : Members()) {
        if (toggle->IsOn()) return toggle;
    }
    return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    for (Toggle* other : Members()) {
        if (other != &toggle && other->IsOn()) {
            // Written directly because Toggle::Set would refuse to switch off the chosen toggle
            // while allowSwitchOff is false.
            other->m_isOn = false;
            if (notify) other->onValueChanged.Raise(false);
        }
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool keep = allowSwitchOff;
    allowSwitchOff = true;  // so the members accept going off
    for (Toggle* toggle : Members()) {
        if (notify) {
            toggle->SetIsOn(false);
        } else {
            toggle->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff = keep;
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::none_of(m_toggles.begin(), m_toggles.end(), [&](const auto& h) { return h.Get() == &toggle; })) {
        m_toggles.emplace_back(&toggle);
    }
}

void ToggleGroup::Unregister(Toggle& toggle) {
    // Empty handles are swept out in the same pass, so they do not pile up.
    std::erase_if(m_toggles, [&](const auto& h) { return !h || h.Get() == &toggle; });
}

void ToggleGroup::ReadFields(FieldReader& fields) {
    fields.Read("allowSwitchOff", allowSwitchOff);
}

}  // namespace skirmish::platform
