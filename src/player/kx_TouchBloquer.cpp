/*
 * Turns pointer events into claims on fingers: a press on this control adds the finger id to the
 * hub's ignore list and to its own list, and a lift or cancel removes it from both.
 * kx_TouchHelper::GetUsableTouch skips the hub's list when it picks the finger for the view. The
 * own list records which claims belong to this control, so that it ends only those.
 */
#include "player/kx_TouchBloquer.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/ui/UiInput.h"
#include "player/kx_TouchHelper.h"

#include <algorithm>

namespace skirmish {
namespace {

bool InSubtree(const platform::SceneObject& object, const platform::SceneObject& root) {
    return &object == &root || object.GetTransform().IsChildOf(root.GetTransform());
}

}  // namespace

void kx_TouchBloquer::OnEnable() {
    platform::Input& input = platform::Input::Of(GetRuntime());
    m_pointerSubscription = platform::Subscription<const platform::PointerEvent&>(
        input.PointerEvents, [this](const platform::PointerEvent& event) { OnPointer(event); });
}

void kx_TouchBloquer::OnDisable() {
    m_pointerSubscription.Reset();
    // A copy is walked because OnPointerUp erases from m_held, which would invalidate the loop.
    const std::vector<int> held = m_held;
    for (int finger : held) OnPointerUp(finger);
    m_held.clear();
}

void kx_TouchBloquer::OnPointer(const platform::PointerEvent& event) {
    switch (event.kind) {
        case platform::PointerKind::Down:
            if (PressesThisControl(event.fingerId)) OnPointerDown(event.fingerId);
            break;
        case platform::PointerKind::Up:
        case platform::PointerKind::Cancel:
            // Without this test, the lift of a finger held by another control would remove that
            // control's claim.
            if (std::find(m_held.begin(), m_held.end(), event.fingerId) != m_held.end())
                OnPointerUp(event.fingerId);
            break;
        case platform::PointerKind::Drag:
            break;
    }
}

bool kx_TouchBloquer::PressesThisControl(int finger) const {
    const platform::UiInput& ui = platform::UiInput::Of(GetRuntime());
    // A finger claimed by a receiver is decided by that receiver alone; the hit test below serves
    // only unclaimed ones.
    if (const platform::PointerReceiver* receiver = ui.ClaimedBy(finger)) {
        return InSubtree(receiver->Object(), Object());
    }
    // A control that cannot be operated now still holds the finger back from the view.
    if (!ui.IsOverUi(finger)) return false;
    const platform::Input& input = platform::Input::Of(GetRuntime());
    const std::optional<platform::Touch> touch = input.FindTouch(finger);
    if (!touch) return false;
    const platform::SceneObject* hit =
        ui.HitObject(touch->position, platform::Screen::Of(GetRuntime()).Size());
    return hit && InSubtree(*hit, Object());
}

void kx_TouchBloquer::OnPointerDown(int finger) {
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!hub) return;
    // A finger that is already listed is not added to m_held, so this control will not release a
    // claim it did not make.
    if (hub->IsIgnored(finger)) {
        platform::LogWarning("Touch {} is already in the list of active touches to ignore!", finger);
        return;
    }
    hub->ActiveIgnoreTouches.push_back(finger);
    m_held.push_back(finger);
}

void kx_TouchBloquer::OnPointerUp(int finger) {
    std::erase(m_held, finger);
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!hub) return;
    auto it = std::find(hub->ActiveIgnoreTouches.begin(), hub->ActiveIgnoreTouches.end(), finger);
    // The hub removes claims of lifted fingers itself in GetUsableTouch, so the entry may be gone
    // already.
    if (it == hub->ActiveIgnoreTouches.end()) {
        platform::LogWarning("Touch {} is not in the list of active touches to ignore!", finger);
        return;
    }
    hub->ActiveIgnoreTouches.erase(it);
}

}  // namespace skirmish
