/*
 * Turns the finger chosen by kx_TouchHelper::GetUsableTouch into the Horizontal and Vertical
 * deltas that GetInput scales. GetInput only reads them, so it reports the movement found by the
 * last Update.
 */
#include "player/kx_TouchPad.h"

#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/input/Input.h"
#include "player/kx_TouchHelper.h"

namespace skirmish {
namespace {

platform::RuntimeLocal<platform::Handle<kx_TouchPad>> g_pad;

}  // namespace

kx_TouchPad* kx_TouchPad::Instance() {
    platform::Handle<kx_TouchPad>& kept = g_pad.Get();
    if (!kept) kept.Reset(platform::Runtime::Current().GetScene().FindObjectOfType<kx_TouchPad>(true));
    return kept.Get();
}

// A delta of 10 pixels at sensitivity 2 and a frame time of 0.02 gives 0.4.
glm::vec2 kx_TouchPad::GetInput(float sensitivity) const {
    const float dt = GetRuntime().DeltaTime();
    return {Horizontal * sensitivity * dt, Vertical * sensitivity * dt};
}

void kx_TouchPad::Update() {
    m_TouchID = kx_TouchHelper::GetUsableTouch();
    // No usable finger reads as no movement; keeping the last delta would spin the view.
    if (m_TouchID == -1) {
        Horizontal = Vertical = 0.0f;
        return;
    }
    const std::optional<platform::Touch> touch = platform::Input::Of(GetRuntime()).FindTouch(m_TouchID);
    if (!touch) {
        Horizontal = Vertical = 0.0f;
        return;
    }
    m_Touch = *touch;
    if (m_Touch.phase == platform::TouchPhase::Moved) {
        Horizontal = m_Touch.deltaPosition.x;
        Vertical = m_Touch.deltaPosition.y;
    } else {
        // A finger that rests or has just landed gives zero, so an old delta is not applied again.
        Horizontal = Vertical = 0.0f;
    }
}

void kx_TouchPad::OnDisable() {
    // Update does not run while the pad is disabled, so GetInput would otherwise keep returning
    // the last movement.
    Horizontal = Vertical = 0.0f;
    m_TouchID = -1;
}

void kx_TouchPad::OnDestroy() {
    platform::Handle<kx_TouchPad>& kept = g_pad.Get(GetRuntime());
    if (kept.Get() == this) kept.Reset();
}

}  // namespace skirmish
