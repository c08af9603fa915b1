#include "match/SimulatedTouches.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "player/kx_Joystick.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_WeaponMobileSwitcher.h"

#include <glm/common.hpp>

#include <array>

namespace skirmish {
namespace {

// Taps use fingers of their own, one per button, so a tap never disturbs a held finger.
constexpr std::int64_t kTapFinger = 1100;
constexpr std::int64_t kNextFinger = 1190;
constexpr std::int64_t kPreviousFinger = 1191;
// The look finger stays this far from the screen's edges; there it lifts and goes down again.
constexpr float kEdge = 40.0f;
// Pixels the stick finger may be off where it wants to be before it slides there.
constexpr float kThumbSlack = 1.5f;

}  // namespace

bool SimulatedTouches::Begin(platform::Runtime& runtime) {
    m_runtime = &runtime;
    m_screen = platform::Screen::Of(runtime).Size();
    const kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!hub || !hub->ControlsVisible()) {
        LiftAll();
        m_shown = false;
        return false;
    }
    // The controls may come back laid out anew (another screen, a panel moved aside).
    if (!m_stick || !m_shown) FindControls();
    m_shown = true;
    return static_cast<bool>(m_stick);
}

void SimulatedTouches::FindControls() {
    const platform::Scene& scene = m_runtime->GetScene();
    if (kx_Joystick* stick = scene.FindObjectOfType<kx_Joystick>(true)) m_stick.Reset(&stick->Object());
    m_stickRect = m_stick ? platform::ScreenRectOf(*m_stick, m_screen) : std::nullopt;
    m_buttons.clear();
    for (TouchButtonBinding* button : scene.FindObjectsOfType<TouchButtonBinding>(true))
        m_buttons[button->Action].Reset(&button->Object());
    if (const auto* switcher = scene.FindObjectOfType<kx_WeaponMobileSwitcher>(true)) {
        if (const platform::Button* next = switcher->NextButton.Get()) m_next.Reset(&next->Object());
        if (const platform::Button* previous = switcher->PreviousButton.Get())
            m_previous.Reset(&previous->Object());
    }
    m_lookAnchor.reset();
}

std::optional<glm::vec2> SimulatedTouches::CentreOf(const platform::SceneObject* widget) const {
    if (!widget || !widget->ActiveInHierarchy()) return std::nullopt;
    const auto rect = platform::ScreenRectOf(*widget, m_screen);
    if (!rect) return std::nullopt;
    return rect->Center();
}

glm::vec2 SimulatedTouches::LookAnchor() const {
    const platform::UiInput& ui = platform::UiInput::Of(*m_runtime);
    // Right of the middle, where a right thumb rests; the first point no control covers.
    constexpr std::array<glm::vec2, 6> kTries{
        {{0.62f, 0.55f}, {0.55f, 0.65f}, {0.7f, 0.7f}, {0.5f, 0.5f}, {0.45f, 0.75f}, {0.62f, 0.4f}}};
    for (const glm::vec2& share : kTries) {
        const glm::vec2 point = share * m_screen;
        if (!ui.HitObject(point, m_screen)) return point;
    }
    return kTries.front() * m_screen;
}

void SimulatedTouches::Down(Finger& finger, glm::vec2 at) {
    platform::Input::Of(*m_runtime).FingerDown(finger.device, at);
    finger.at = at;
    finger.down = true;
}

void SimulatedTouches::Move(Finger& finger, glm::vec2 at, float slack) {
    // A thumb does not twitch for every pixel.
    if (glm::distance(at, finger.at) <= slack) return;
    platform::Input::Of(*m_runtime).FingerMove(finger.device, at);
    finger.at = at;
}

void SimulatedTouches::Up(Finger& finger) {
    if (!finger.down) return;
    if (m_runtime) platform::Input::Of(*m_runtime).FingerUp(finger.device, finger.at);
    finger.down = false;
}

void SimulatedTouches::Stick(glm::vec2 value) {
    if (glm::length(value) > 1.0f) value = glm::normalize(value);
    const std::optional<platform::ScreenRect>& rect = m_stickRect;
    if (!m_stick || !rect || glm::length(value) < 0.05f) {
        Up(m_thumb);
        return;
    }
    // The stick reads the finger's place across its back image: the centre is rest, an edge is full.
    const glm::vec2 at = rect->Center() + value * rect->Size() * 0.5f;
    if (!m_thumb.down) {
        Down(m_thumb, rect->Center());
        // The press itself is the first reading; the slide follows in the next frame.
        return;
    }
    Move(m_thumb, at, kThumbSlack);
}

void SimulatedTouches::Look(glm::vec2 pixels) {
    if (!m_lookAnchor) m_lookAnchor = LookAnchor();
    if (!m_look.down) {
        Down(m_look, *m_lookAnchor);
        return;
    }
    const glm::vec2 to = m_look.at + pixels;
    if (to.x < kEdge || to.y < kEdge || to.x > m_screen.x - kEdge || to.y > m_screen.y - kEdge) {
        // Out of room: lift and put the finger down again where it started.
        Up(m_look);
        return;
    }
    Move(m_look, to, 0.0f);
}

void SimulatedTouches::HoldFire(bool held) {
    if (held == m_fire.down) return;
    if (!held) return Up(m_fire);
    const auto it = m_buttons.find(TouchAction::Fire);
    if (const auto at = CentreOf(it != m_buttons.end() ? it->second.Get() : nullptr)) Down(m_fire, *at);
}

void SimulatedTouches::TapAt(const platform::SceneObject* widget, std::int64_t device) {
    const auto at = CentreOf(widget);
    if (!at) return;
    // Down and up in one go: the input shows the press for a frame and the lift in the next.
    platform::Input& input = platform::Input::Of(*m_runtime);
    input.FingerDown(device, *at);
    input.FingerUp(device, *at);
}

void SimulatedTouches::Tap(TouchAction button) {
    const auto it = m_buttons.find(button);
    if (it == m_buttons.end()) return;
    TapAt(it->second.Get(), kTapFinger + static_cast<std::int64_t>(button));
}

void SimulatedTouches::TapWeapon(bool next) {
    TapAt(next ? m_next.Get() : m_previous.Get(), next ? kNextFinger : kPreviousFinger);
}

void SimulatedTouches::LiftAll() {
    Up(m_thumb);
    Up(m_look);
    Up(m_fire);
}

}  // namespace skirmish
