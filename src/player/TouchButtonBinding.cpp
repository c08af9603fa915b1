/*
 * Turns touches on a HUD button into calls on the kx_TouchHelper instance. A press runs the action
 * at once; Fire and PushToTalk also set m_holding, because they last until the finger lifts.
 * Release ends such a hold and is reached both from a lift and from the button being disabled. The
 * icon is refreshed after the hub has been told, so it shows the state the press produced.
 */
#include "player/TouchButtonBinding.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/ButtonIcon.h"
#include "player/kx_TouchHelper.h"

namespace skirmish {

void TouchButtonBinding::OnPointerDown(const platform::PointerEventData& event) {
    Selectable::OnPointerDown(event);
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    // The base class has already taken the press, even when the action is skipped here. Nothing is
    // held in that case, so the later Release finds nothing to undo.
    if (!hub || !IsInteractable()) return;
    switch (Action) {
        case TouchAction::Fire:
            hub->FireDown = true;
            m_holding = true;
            hub->OnFireClicked();
            break;
        case TouchAction::PushToTalk:
            m_holding = true;
            hub->EnableMicro(true);
            break;
        case TouchAction::Aim:
            hub->SetAim();
            break;
        case TouchAction::Reload:
            hub->OnReloadClicked();
            break;
        case TouchAction::Crouch:
            hub->OnCrouchClicked();
            break;
        case TouchAction::Jump:
            hub->OnJumpClicked();
            break;
        case TouchAction::Kit:
            hub->OnKitClicked();
            break;
        case TouchAction::Pause:
            hub->OnPauseClick();
            break;
        case TouchAction::Chat:
            hub->OnChat();
            break;
        case TouchAction::JumpLadder:
            hub->OnJumpLadderClicked();
            break;
    }
    ShowToggled();
}

// The modes a button switches (aiming, talking) light its icon while they are on.
void TouchButtonBinding::ShowToggled() {
    auto* icon = Object().GetComponentInChildren<platform::ButtonIcon>();
    if (!icon) return;
    const kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (Action == TouchAction::Aim) icon->SetToggled(hub && hub->isAim);
    if (Action == TouchAction::PushToTalk) icon->SetToggled(m_holding);
}

void TouchButtonBinding::OnPointerUp(const platform::PointerEventData& event) {
    Selectable::OnPointerUp(event);
    // The base class handles the lift first; while it still reports a press, the fire or talk goes
    // on.
    if (!IsPressed()) Release();
}

void TouchButtonBinding::OnDisable() {
    Selectable::OnDisable();
    Release();
}

void TouchButtonBinding::Release() {
    if (!m_holding) return;
    // Cleared before ShowToggled, which reads it for the talk icon, and before the hub check, so
    // the hold ends even when the hub is gone. A lift followed by a disable switches things off
    // once.
    m_holding = false;
    ShowToggled();
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!hub) return;
    if (Action == TouchAction::Fire) hub->FireDown = false;
    if (Action == TouchAction::PushToTalk) hub->EnableMicro(false);
}

void TouchButtonBinding::ReadFields(platform::FieldReader& fields) {
    Selectable::ReadFields(fields);
    fields.ReadEnum("Action", Action,
                    {{"Fire", TouchAction::Fire},
                     {"Aim", TouchAction::Aim},
                     {"Reload", TouchAction::Reload},
                     {"Crouch", TouchAction::Crouch},
                     {"Jump", TouchAction::Jump},
                     {"Kit", TouchAction::Kit},
                     {"Pause", TouchAction::Pause},
                     {"PushToTalk", TouchAction::PushToTalk},
                     {"Chat", TouchAction::Chat},
                     {"JumpLadder", TouchAction::JumpLadder}});
}

}  // namespace skirmish
