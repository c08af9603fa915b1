#pragma once
// An on/off control. Setting isOn behaves like a user change: onValueChanged fires (when the
// value really changes). SetIsOnWithoutNotify changes it silently, for loading settings.
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Selectable.h"

namespace skirmish::platform {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;

    bool IsOn() const { return m_isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* Group() const { return m_group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEventData&) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void ReadFields(FieldReader& fields) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);

    bool m_isOn = false;
    Handle<ToggleGroup> m_group;
    bool m_registered = false;
};

}  // namespace skirmish::platform
