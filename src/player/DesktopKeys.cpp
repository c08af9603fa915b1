/*
 * Polls the keyboard on each update and passes it on as stick values and touch hub calls. Fire and
 * talk are held keys: their last state is remembered, so the hub hears only the changes, while the
 * other buttons act once on key down. Focus in a UI field and disabling the component both lead to
 * ReleaseAll, which lets go of whatever is still held.
 */
#include "player/DesktopKeys.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/UiInput.h"
#include "player/kx_Joystick.h"
#include "player/kx_TouchHelper.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace skirmish {
namespace {

bool Held(const platform::Input& input, SDL_Keycode a, SDL_Keycode b) {
    return input.GetKey(a) || input.GetKey(b);
}

// Opposite directions cancel out, so D and A together give 0, and holding both keys of one
// direction still counts once.
int Axis(const platform::Input& input, SDL_Keycode plusA, SDL_Keycode plusB, SDL_Keycode minusA,
         SDL_Keycode minusB) {
    return (Held(input, plusA, plusB) ? 1 : 0) - (Held(input, minusA, minusB) ? 1 : 0);
}

}  // namespace

glm::vec3 DesktopKeys::StickValue(int right, int forward, bool run) {
    if (right == 0 && forward == 0) return glm::vec3(0.0f);
    // Only forward runs, as on the stick; a sideways part keeps the value at length 1.
    if (run && forward > 0) {
        // With kRunForward at 0.9 the sideways part is sqrt(1 - 0.81), about 0.436, so a diagonal
        // run has length 1; straight ahead the length is 0.9.
        const float side = std::sqrt(1.0f - kRunForward * kRunForward);
        return glm::vec3(static_cast<float>(right) * side, 0.0f, kRunForward);
    }
    // Normalizing keeps diagonals at walking length: (1, 1) becomes about (0.495, 0, 0.495). The
    // early return for no keys is needed because a zero vector cannot be normalized.
    return glm::normalize(glm::vec3(static_cast<float>(right), 0.0f, static_cast<float>(forward))) *
           kWalkLength;
}

void DesktopKeys::Update() {
    platform::Runtime& runtime = GetRuntime();
    // Tested before any key is read, so a key that is down when a field takes focus is released
    // here and not left held.
    if (platform::UiInput::Of(runtime).Focused() != nullptr) {
        ReleaseAll();
        return;
    }
    const platform::Input& input = platform::Input::Of(runtime);
    if (kx_Joystick* stick = Stick.Get()) {
        const int right = Axis(input, SDLK_d, SDLK_RIGHT, SDLK_a, SDLK_LEFT);
        const int forward = Axis(input, SDLK_w, SDLK_UP, SDLK_s, SDLK_DOWN);
        stick->SetKeyVector(StickValue(right, forward, input.GetKey(SDLK_LSHIFT)));
    }
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    // The stick above works without a hub; everything from here on needs one.
    if (!hub) return;
    SetFireHeld(hub, Held(input, SDLK_f, SDLK_LCTRL));
    SetTalkHeld(hub, input.GetKey(SDLK_v));
    PressButtons(*hub);
}

void DesktopKeys::PressButtons(kx_TouchHelper& hub) {
    const platform::Input& input = platform::Input::Of(GetRuntime());
    if (input.GetKeyDown(SDLK_SPACE)) {
        // While climbing the jump button gives way to the jump-off button.
        const platform::SceneObject* jumpOff = hub.JumpLadderButton.Get();
        if (jumpOff && jumpOff->ActiveInHierarchy()) {
            hub.OnJumpLadderClicked();
        } else {
            hub.OnJumpClicked();
        }
    }
    if (input.GetKeyDown(SDLK_c)) hub.OnCrouchClicked();
    if (input.GetKeyDown(SDLK_r)) hub.OnReloadClicked();
    if (input.GetKeyDown(SDLK_q)) hub.SetAim();
    if (input.GetKeyDown(SDLK_g)) hub.OnKitClicked();
    // Escape is the room menu's own pause key: pressing the touch pause as well would toggle twice.
    // Last: opening the chat focuses its field, and from then on the keys are the field's.
    if (input.GetKeyDown(SDLK_t)) hub.OnChat();
}

// The flag is updated even when the hub is null, so it keeps matching the key. A press sets
// FireDown and sends one click; a release only clears FireDown.
void DesktopKeys::SetFireHeld(kx_TouchHelper* hub, bool held) {
    if (held == m_fireHeld) return;
    m_fireHeld = held;
    if (!hub) return;
    hub->FireDown = held;
    if (held) hub->OnFireClicked();
}

void DesktopKeys::SetTalkHeld(kx_TouchHelper* hub, bool held) {
    if (held == m_talkHeld) return;
    m_talkHeld = held;
    if (hub) hub->EnableMicro(held);
}

void DesktopKeys::ReleaseAll() {
    if (kx_Joystick* stick = Stick.Get()) stick->SetKeyVector(glm::vec3(0.0f));
    // The stick is reset on each call, but the hub is looked up only when something is held. It
    // may be null, in which case the setters just clear their flags.
    if (!m_fireHeld && !m_talkHeld) return;
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    SetFireHeld(hub, false);
    SetTalkHeld(hub, false);
}

void DesktopKeys::OnDisable() {
    ReleaseAll();
}

void DesktopKeys::ReadFields(platform::FieldReader& fields) {
    fields.Read("Stick", Stick);
}

}  // namespace skirmish
