/*
 * Relays HUD button presses as events, toggles the chat and the touch canvas, and picks the finger
 * that turns the view. The events, the followed finger and the kept hub live in one state per
 * runtime, which the static methods share. Awake hides the canvas and a local player spawn shows
 * it. For the view, GetUsableTouch lists the touches, removes the ids in ActiveIgnoreTouches and
 * keeps or replaces the followed one.
 */
#include "player/kx_TouchHelper.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiInput.h"

#include <algorithm>
#include <cmath>

namespace skirmish {
namespace {

// touchIds is a scratch list kept between calls to reuse its memory; followedTouch must outlive a
// frame so that the same finger stays followed.
struct TouchHubState {
    platform::Handle<kx_TouchHelper> instance;
    kx_TouchHelper::ButtonEvent onFireClick, onReload, onCrouch, onJump, onKit, onPause, onJumpLadder;
    kx_TouchHelper::BoolEvent onTransmit;
    int followedTouch = -1;
    std::vector<int> touchIds;
};

platform::RuntimeLocal<TouchHubState> g_hub;

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

kx_TouchHelper* kx_TouchHelper::Instance() {
    TouchHubState& state = g_hub.Get();
    // The search runs again on each call while no hub has been found, and the result can still be
    // null, so callers must test it.
    if (!state.instance) {
        state.instance.Reset(platform::Runtime::Current().GetScene().FindObjectOfType<kx_TouchHelper>(true));
    }
    return state.instance.Get();
}

kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnFireClick() {
    return g_hub->onFireClick;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnReload() {
    return g_hub->onReload;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnCrouch() {
    return g_hub->onCrouch;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnJump() {
    return g_hub->onJump;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnKit() {
    return g_hub->onKit;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnPause() {
    return g_hub->onPause;
}
kx_TouchHelper::ButtonEvent& kx_TouchHelper::OnJumpLadder() {
    return g_hub->onJumpLadder;
}
kx_TouchHelper::BoolEvent& kx_TouchHelper::OnTransmit() {
    return g_hub->onTransmit;
}
int& kx_TouchHelper::m_Touch() {
    return g_hub->followedTouch;
}

void kx_TouchHelper::OnFireClicked() {
    OnFireClick().Raise();
}
void kx_TouchHelper::OnReloadClicked() {
    OnReload().Raise();
}
void kx_TouchHelper::OnCrouchClicked() {
    OnCrouch().Raise();
}
void kx_TouchHelper::OnJumpClicked() {
    OnJump().Raise();
}
void kx_TouchHelper::OnKitClicked() {
    OnKit().Raise();
}
void kx_TouchHelper::OnPauseClick() {
    OnPause().Raise();
}
void kx_TouchHelper::OnJumpLadderClicked() {
    OnJumpLadder().Raise();
}
void kx_TouchHelper::EnableMicro(bool yes) {
    OnTransmit().Raise(yes);
}

void kx_TouchHelper::OnPushToTalkChange(bool active) {
    if (platform::SceneObject* button = PushToTalkButton.Get()) button->SetActive(active);
}

void kx_TouchHelper::OnChat() {
    kx_GameData* data = kx_GameData::Instance();
    platform::InputField* field = ChatInput.Get();
    // Without a chat field there is nothing to type into: "chatting" would only freeze the
    // player, so the button waits for the chat to exist.
    if (!data || !field) return;
    data->isChating = !data->isChating;
    // Cleared on both opening and closing, so a half-typed line does not return with the next
    // toggle.
    field->SetText("");
    if (platform::SceneObject* panel = ChatPanel.Get()) panel->SetActive(data->isChating);
    platform::UiInput& ui = platform::UiInput::Of(GetRuntime());
    // Focus opens the screen keyboard; losing it fires the field's end-of-edit with "".
    if (data->isChating) {
        ui.SetFocus(field);
    } else if (ui.Focused() == field) {
        // Focus is released only if this field holds it, which leaves another field's focus in
        // place.
        ui.SetFocus(nullptr);
    }
}

void kx_TouchHelper::ShowControls(bool visible) {
    if (platform::Canvas* canvas = m_Canvas.Get()) canvas->Object().SetActive(visible);
}

bool kx_TouchHelper::ControlsVisible() const {
    const platform::Canvas* canvas = m_Canvas.Get();
    return canvas && canvas->Object().ActiveInHierarchy();
}

bool kx_TouchHelper::IsIgnored(int finger) const {
    return Contains(ActiveIgnoreTouches, finger);
}

void kx_TouchHelper::DropClaimsOfLiftedFingers(const platform::Input& input) {
    std::erase_if(ActiveIgnoreTouches, [&input](int finger) { return !input.FindTouch(finger).has_value(); });
}

int kx_TouchHelper::GetUsableTouch() {
    int& followed = m_Touch();
    platform::Runtime& runtime = platform::Runtime::Current();
    const platform::Input& input = platform::Input::Of(runtime);
    kx_TouchHelper* hub = Instance();
    if (input.TouchCount() == 0) {
        // Finger ids are reused from 0, so a claim left behind would block the next finger.
        if (hub) hub->ActiveIgnoreTouches.clear();
        followed = -1;
        return -1;
    }
    if (hub) hub->DropClaimsOfLiftedFingers(input);
    std::vector<int>& ids = GetValuesFromTouches(input.Touches());
    if (hub) std::erase_if(ids, [hub](int id) { return hub->IsIgnored(id); });
    // The current finger is kept while it stays usable, so a new touch does not take over the
    // view. With touches 0, 1 and 2 and 0 claimed, ids is {1, 2}: a followed 2 stays 2, while -1
    // becomes 1.
    if (ids.empty()) {
        followed = -1;
    } else if (!Contains(ids, followed)) {
        followed = ids.front();
    }
    return followed;
}

// The next call overwrites the returned list, so callers must not hold on to it. Touch order is
// kept because GetUsableTouch takes the front entry as its new finger.
std::vector<int>& kx_TouchHelper::GetValuesFromTouches(const std::vector<platform::Touch>& touches) {
    std::vector<int>& ids = g_hub->touchIds;
    ids.clear();
    for (const platform::Touch& touch : touches) ids.push_back(touch.fingerId);
    return ids;
}

// Dividing by w makes x the tangent of half the pitch, so the pitch is read and written back
// through x alone. With a range of -45 to 45, an x of 0.577 gives 60 degrees, is clamped to 45 and
// becomes tan(22.5°), about 0.414. min must not exceed max, and the result keeps w at 1 rather
// than being scaled to unit length.
glm::quat kx_TouchHelper::ClampRotationAroundXAxis(glm::quat q, float min, float max) {
    if (q.w == 0.0f) return q;  // a half turn has no pitch to clamp
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    const float pitch = std::clamp(2.0f * glm::degrees(std::atan(q.x)), min, max);
    q.x = std::tan(0.5f * glm::radians(pitch));
    return q;
}

void kx_TouchHelper::Awake() {
    ActiveIgnoreTouches.clear();
    if (!m_Canvas) {
        // The parent's canvas is preferred; the hub's own object is tried only when that gives
        // none.
        if (platform::Transform* parent = GetTransform().Parent()) {
            m_Canvas.Reset(parent->Object().GetComponent<platform::Canvas>());
        }
        if (!m_Canvas) m_Canvas.Reset(Object().GetComponent<platform::Canvas>());
    }
    // Kept until destruction: the hub sits inside the canvas it hides.
    m_spawnSubscription =
        platform::Subscription<>(kx_EventHandler::OnLocalPlayerSpawn(), [this] { OnSpawn(); });
    ShowControls(false);
}

void kx_TouchHelper::OnDestroy() {
    m_spawnSubscription.Reset();
    TouchHubState& state = g_hub.Get(GetRuntime());
    // Another hub may be the kept one by now, so the entry is cleared only if it points here.
    if (state.instance.Get() == this) state.instance.Reset();
}

void kx_TouchHelper::ReadFields(platform::FieldReader& fields) {
    fields.Read("PushToTalkButton", PushToTalkButton);
    fields.Read("JumpLadderButton", JumpLadderButton);
    fields.Read("m_Canvas", m_Canvas);
    fields.Read("ChatInput", ChatInput);
    fields.Read("ChatPanel", ChatPanel);
}

}  // namespace skirmish
