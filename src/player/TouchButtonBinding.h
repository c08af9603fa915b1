#pragma once
// Binds one HUD button to an operation of the touch hub. Game buttons act when pressed, not
// on release, so a tap in a firefight is never lost to a finger that slid off the button.
#include "platform/ui/Selectable.h"

namespace skirmish {

enum class TouchAction { Fire, Aim, Reload, Crouch, Jump, Kit, Pause, PushToTalk, Chat, JumpLadder };

class TouchButtonBinding : public platform::Selectable {
public:
    TouchAction Action = TouchAction::Fire;

    void OnPointerDown(const platform::PointerEventData& event) override;
    void OnPointerUp(const platform::PointerEventData& event) override;
    // A hidden button never hears its finger lift: a held fire or talk ends here.
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Release();
    void ShowToggled();
    bool m_holding = false;
};

}  // namespace skirmish
