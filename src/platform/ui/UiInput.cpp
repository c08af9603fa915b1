#include "platform/ui/UiInput.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiLayout.h"

namespace skirmish::platform {
namespace {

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
        if (root && &t->Object() == &root->Object()) break;
    }
    return nullptr;
}

bool CanOperate(const PointerReceiver& receiver) {
    return receiver.IsActiveAndEnabled() && receiver.IsInteractable() && EffectiveInteractable(receiver.Object());
}

}  // namespace

UiInput::UiInput(Runtime& runtime) : m_runtime(runtime) {}

UiInput& UiInput::Of(Runtime& runtime) { return runtime.System<UiInput>(); }

SceneObject* UiInput::HitObject(glm::vec2 position, glm::vec2 screenSize) const {
    const std::vector<UiDrawItem> items = BuildDrawList(m_runtime.GetScene(), screenSize);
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
    event.delta = position - finger.lastPosition;
    event.pressPosition = finger.pressPosition;
    event.screenSize = finger.screenSize;
    return event;
}

bool UiInput::FingerDown(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    // A down for a finger we think is held means its up was lost: end it without a click.
    if (auto it = m_fingers.find(fingerId); it != m_fingers.end()) Release(fingerId, it->second.lastPosition, false);

    SceneObject* hit = HitObject(position, screenSize);
    PointerReceiver* receiver = hit ? ReceiverFor(*hit) : nullptr;
    if (InputField* focused = m_focused.Get(); focused && receiver != focused) SetFocus(nullptr);

    Finger finger;
    finger.pressPosition = position;
    finger.lastPosition = position;
    finger.screenSize = screenSize;
    finger.overUi = hit != nullptr;
    // A control that cannot be operated still keeps the finger from the game, silently.
    if (receiver && CanOperate(*receiver)) finger.receiver.Reset(receiver);
    m_fingers[fingerId] = finger;
    if (PointerReceiver* target = finger.receiver.Get()) target->OnPointerDown(EventFor(fingerId, finger, position));
    return finger.overUi;
}

void UiInput::FingerMove(int fingerId, glm::vec2 position, glm::vec2 screenSize) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    Finger& finger = it->second;
    finger.screenSize = screenSize;
    const PointerEventData event = EventFor(fingerId, finger, position);
    finger.lastPosition = position;
    PointerReceiver* target = finger.receiver.Get();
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

void UiInput::Release(int fingerId, glm::vec2 position, bool allowClick) {
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end()) return;
    // Forget the finger before any callback runs: a handler may feed new fingers.
    const Finger finger = it->second;
    m_fingers.erase(it);
    PointerReceiver* target = finger.receiver.Get();
    if (!target || !target->IsActiveAndEnabled()) return;
    const PointerEventData event = EventFor(fingerId, finger, position);
    target->OnPointerUp(event);
    if (!allowClick) return;
    target = finger.receiver.Get();  // the up handler may have destroyed it
    if (target && HitReceiver(position, finger.screenSize) == target && CanOperate(*target)) {
        target->OnPointerClick(event);
    }
}

PointerReceiver* UiInput::ClaimedBy(int fingerId) const {
    auto it = m_fingers.find(fingerId);
    return it == m_fingers.end() ? nullptr : it->second.receiver.Get();
}

bool UiInput::IsOverUi(int fingerId) const {
    auto it = m_fingers.find(fingerId);
    return it != m_fingers.end() && it->second.overUi;
}

void UiInput::SetFocus(InputField* field) {
    InputField* old = m_focused.Get();
    if (old == field) return;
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
