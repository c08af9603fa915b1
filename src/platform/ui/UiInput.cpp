/*
 * Turns raw finger events into pointer callbacks on widgets. A down is offered first to an open
 * dropdown list, then hit-tested against the draw list, and the result is stored per finger id in
 * m_fingers; moves look that record up, while ups and cancels end in Release, which removes it.
 * Callbacks can change the scene or feed more fingers, so state is updated before they run and
 * widgets are held through handles. Focus and the open dropdown are single slots kept beside the
 * fingers.
 */
#include "platform/ui/UiInput.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiLayout.h"

namespace skirmish::platform {
namespace {

// A Graphic counts only through its receivesPointer flag, even if it is a receiver too; the
// receiver test applies to components that are not graphics. One matching component is enough.
bool IsHitTarget(const SceneObject& object) {
    for (const auto& component : object.Components()) {
        if (!component->IsActiveAndEnabled() || component->IsBeingDestroyed()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) {
            if (graphic->receivesPointer) return true;
        } else if (dynamic_cast<const PointerReceiver*>(component.get())) {
            return true;
        }
    }
    return false;
}

// The nearest live receiver at or above the hit object, up to its canvas.
PointerReceiver* ReceiverFor(const SceneObject& hit) {
    const Canvas* root = RootCanvasOf(hit);
    for (const Transform* t = &hit.GetTransform(); t; t = t->Parent()) {
        for (PointerReceiver* receiver : t->Object().GetComponents<PointerReceiver>()) {
            if (receiver->IsActiveAndEnabled()) return receiver;
        }
        // The canvas object itself has been searched by now, so a receiver on it still counts;
        // whatever lies above it does not.
        if (root && &t->Object() == &root->Object()) break;
    }
    return nullptr;
}

// Both the control's own flag and the opacity groups above it must allow operation.
bool CanOperate(const PointerReceiver& receiver) {
    return receiver.IsActiveAndEnabled() && receiver.IsInteractable() &&
           EffectiveInteractable(receiver.Object());
}

}  // namespace

UiInput::UiInput(Runtime& runtime) : m_runtime(runtime) {}

UiInput& UiInput::Of(Runtime& runtime) {
    return runtime.System<UiInput>();
}

SceneObject* UiInput::HitObject(glm::vec2 position, glm::vec2 screenSize) const {
    const std::vector<UiDrawItem> items = BuildDrawList(m_runtime.GetScene(), screenSize);
    // The list runs from back to front, so walking it in reverse meets the topmost widget first.
    // Items that do not block the pointer are passed over, and the finger reaches what lies
    // beneath them.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->blocksPointer || !it->rect.Contains(position)) continue;
        if (IsHitTarget(*it->object)) return it->object;
    }
    return nullptr;
}

PointerReceiver* UiInput::HitReceiver(glm::vec2 position, glm::vec2 screenSize) const {
    SceneObject* hit = HitObject(position, screenSize);
    return hit ? ReceiverFor(*hit) : nullptr;
}

PointerEventData UiInput::EventFor(int fingerId, const Finger& finger, glm::vec2 position) const {
    PointerEventData event;
    event.fingerId = fingerId;
    event.position = position;
    // Movement since the last recorded position: from x = 100 to x = 112 the delta is 12. For a
    // down or a cancel both positions are the same, so it is zero.
    event.delta = position - finger.lastPosition;
    event.pressPosition = finger.pressPosition;
    event.screenSize = finger.screenSize;
    return event;
}

bool UiInput::FingerDown(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    // A down for a finger we think is held means its up was lost: end it without a click.
    if (auto it = m_fingers.find(fingerId); it != m_fingers.end())
        Release(fingerId, it->second.lastPosition, false);

    if (RouteToOpenDropdown(fingerId, position, screenSize)) return true;

    SceneObject* hit = HitObject(position, screenSize);
    PointerReceiver* receiver = hit ? ReceiverFor(*hit) : nullptr;
    // A down on empty space has a null receiver, which differs from the focused field too and so
    // ends the editing.
    if (InputField* focused = m_focused.Get(); focused && receiver != focused) SetFocus(nullptr);

    Finger finger;
    finger.pressPosition = position;
    finger.lastPosition = position;
    finger.screenSize = screenSize;
    finger.overUi = hit != nullptr;
    // A control that cannot be operated still keeps the finger from the game, silently.
    if (receiver && CanOperate(*receiver)) finger.receiver.Reset(receiver);
    // Stored before the callback, so a handler that asks ClaimedBy or IsOverUi gets the right
    // answer. The code below uses the local copy, which stays valid if the handler alters the map.
    m_fingers[fingerId] = finger;
    if (PointerReceiver* target = finger.receiver.Get())
        target->OnPointerDown(EventFor(fingerId, finger, position));
    return finger.overUi;
}

void UiInput::FingerMove(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    Finger& finger = it->second;
    finger.screenSize = screenSize;
    // Built before lastPosition is overwritten; the other way round the delta would always be
    // zero.
    const PointerEventData event = EventFor(fingerId, finger, position);
    finger.lastPosition = position;
    PointerReceiver* target = finger.receiver.Get();
    // The map entry is not touched after this call, so the handler may add or remove fingers. A
    // finger on a dropdown row has no receiver and sends no drags.
    if (target && target->IsActiveAndEnabled()) target->OnPointerDrag(event);
}

void UiInput::FingerUp(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    it->second.screenSize = screenSize;
    Release(fingerId, position, true);
}

void UiInput::FingerCancel(int fingerId) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    Release(fingerId, it->second.lastPosition, false);
}

// Common end of a press for a normal up, a cancel and a lost up; allowClick is true only for the
// normal up. A finger that started on a dropdown row picks it only if it lifts over the same row,
// and that path sends no pointer events.
void UiInput::Release(int fingerId, glm::vec2 position, bool allowClick) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    // Forget the finger before any callback runs: a handler may feed new fingers.
    const Finger finger = it->second;
    m_fingers.erase(it);
    if (Dropdown* dropdown = finger.dropdown.Get()) {
        if (allowClick && dropdown->OptionAt(position, finger.screenSize) == finger.option)
            dropdown->Pick(finger.option);
        return;
    }
    PointerReceiver* target = finger.receiver.Get();
    // A receiver disabled during the press gets neither the up nor the click.
    if (!target || !target->IsActiveAndEnabled()) return;
    const PointerEventData event = EventFor(fingerId, finger, position);
    target->OnPointerUp(event);
    if (!allowClick) return;
    target = finger.receiver.Get();  // the up handler may have destroyed it
    // The hit test is repeated after the up handler, because that handler may have moved, covered
    // or disabled the control; in those cases no click follows.
    if (target && HitReceiver(position, finger.screenSize) == target && CanOperate(*target)) {
        target->OnPointerClick(event);
    }
}

// Null does not mean the finger is free: one on a control that cannot be operated, or on a
// dropdown row, has no receiver here although IsOverUi is true.
PointerReceiver* UiInput::ClaimedBy(int fingerId) const {
    auto it = m_fingers.find(fingerId);
    return it == m_fingers.end() ? nullptr : it->second.receiver.Get();
}

bool UiInput::IsOverUi(int fingerId) const {
    auto it = m_fingers.find(fingerId);
    return it != m_fingers.end() && it->second.overUi;
}

bool UiInput::RouteToOpenDropdown(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    Dropdown* open = m_openDropdown.Get();
    if (!open || !open->IsExpanded()) return false;
    // A negative result means the point is on no row of the list.
    const int option = open->OptionAt(position, screenSize);
    // A tap on the dropdown itself reaches it as usual (and closes the list).
    if (option < 0 && HitReceiver(position, screenSize) == open) return false;
    // This path returns before FingerDown's own focus check, so editing has to be ended here.
    SetFocus(nullptr);
    Finger finger;
    finger.pressPosition = position;
    finger.lastPosition = position;
    finger.screenSize = screenSize;
    finger.overUi = true;
    if (option >= 0) {
        finger.dropdown.Reset(open);
        finger.option = option;
    } else {
        open->Hide();  // a tap beside an open list only dismisses it
    }
    // The dismissing tap is recorded too, with overUi set and no receiver, so its later move and
    // up do nothing.
    m_fingers[fingerId] = finger;
    return true;
}

void UiInput::SetOpenDropdown(Dropdown* dropdown) {
    Dropdown* old = m_openDropdown.Get();
    // Replaced before Hide runs, so code called from Hide already sees the new dropdown as the
    // open one.
    m_openDropdown.Reset(dropdown);
    if (old && old != dropdown) old->Hide();
}

void UiInput::SetFocus(InputField* field) {
    InputField* old = m_focused.Get();
    // Focusing the same field again must not raise onEndEdit.
    if (old == field) return;
    // The new focus is in place before the old field's handlers run, so they can read Focused() or
    // move the focus again.
    m_focused.Reset(field);
    if (old) old->onEndEdit.Raise(old->GetText());
}

bool UiInput::WantsScreenKeyboard() const {
    const InputField* field = m_focused.Get();
    return field && field->WantsScreenKeyboard();
}

void UiInput::TypeText(std::string_view utf8) {
    if (InputField* field = m_focused.Get()) field->TypeText(utf8);
}

void UiInput::Backspace() {
    if (InputField* field = m_focused.Get()) field->Backspace();
}

void UiInput::Submit() {
    if (InputField* field = m_focused.Get()) field->Submit();
}

}  // namespace skirmish::platform
