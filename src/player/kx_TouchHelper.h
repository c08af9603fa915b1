#pragma once
// Hub of the on-screen buttons: each HUD button calls one operation here, which re-raises the
// press as an event of the current runtime. It also holds the touch states read every frame
// (fire held, aim toggled) and the fingers the look pad must leave alone.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace skirmish {

namespace platform {
class Canvas;
class InputField;
class Input;
struct Touch;
}  // namespace platform

class kx_TouchHelper : public platform::Component {
public:
    using ButtonEvent = platform::Event<>;
    using BoolEvent = platform::Event<bool>;

    platform::Handle<platform::SceneObject> PushToTalkButton;
    // Shown while the player climbs a ladder.
    platform::Handle<platform::SceneObject> JumpLadderButton;
    bool FireDown = false;
    bool isAim = false;
    platform::Handle<platform::Canvas> m_Canvas;
    // Until the in-room chat exists the hub drives its input field and panel directly.
    platform::Handle<platform::InputField> ChatInput;
    platform::Handle<platform::SceneObject> ChatPanel;
    // Finger ids held by a button or the stick.
    std::vector<int> ActiveIgnoreTouches;

    // The hub of the current scene, found once (hidden ones included) and kept.
    static kx_TouchHelper* Instance();

    // Events of the current runtime.
    static ButtonEvent& OnFireClick();
    static ButtonEvent& OnReload();
    static ButtonEvent& OnCrouch();
    static ButtonEvent& OnJump();
    static ButtonEvent& OnKit();
    static ButtonEvent& OnPause();
    static ButtonEvent& OnJumpLadder();
    static BoolEvent& OnTransmit();
    // The finger the look pad follows; -1 for none.
    static int& m_Touch();

    // Button operations.
    void OnFireClicked();
    void OnReloadClicked();
    void OnCrouchClicked();
    void OnJumpClicked();
    void OnKitClicked();
    void OnPauseClick();
    void OnJumpLadderClicked();
    void EnableMicro(bool yes);
    void SetAim() { isAim = !isAim; }
    void OnPushToTalkChange(bool active);
    void OnChat();

    // Shows or hides the touch canvas (shown while the local player has a body).
    void ShowControls(bool visible);
    bool ControlsVisible() const;

    // The finger the look pad should follow this frame, or -1.
    static int GetUsableTouch();
    // The ids of the given touches, in order, written into a reused list.
    static std::vector<int>& GetValuesFromTouches(const std::vector<platform::Touch>& touches);
    // Clamps the pitch of a rotation to [min, max] degrees.
    static glm::quat ClampRotationAroundXAxis(glm::quat q, float min, float max);

    bool IsIgnored(int finger) const;

    void Awake() override;
    void OnDestroy() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void OnSpawn() { ShowControls(true); }
    // A claim whose finger has left the screen can never be lifted by its control.
    void DropClaimsOfLiftedFingers(const platform::Input& input);

    platform::Subscription<> m_spawnSubscription;
};

}  // namespace skirmish
