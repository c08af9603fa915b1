#pragma once
// Keeps at most one of its toggles on (radio buttons).
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace skirmish::platform {

class Toggle;

class ToggleGroup : public Component {
public:
    // When false, the toggle that is on cannot be switched off (one is always chosen once
    // any was).
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    // Switches every other member off, notifying each as a user change would.
    void NotifyToggleOn(Toggle& toggle, bool notify);
    void SetAllTogglesOff(bool notify = true);

    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    std::vector<Toggle*> Members() const;

    void ReadFields(FieldReader& fields) override;

private:
    std::vector<Handle<Toggle>> m_toggles;
};

}  // namespace skirmish::platform
