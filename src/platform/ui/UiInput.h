#pragma once
// Routes fingers to widgets. Each finger that goes down over a widget is claimed by the
// pointer receiver it hit until it lifts: drags and the up go there even when the finger
// leaves the widget, and a click follows the up when the finger lifts over it again. Fingers
// are independent, so two thumbs can hold two controls. It also owns the keyboard focus
// (one input field at a time) and knows which dropdown list is open (one at a time).
//
// Feed it from the touch layer with screen points (lower-left origin) and the screen size.
#include "platform/core/Handle.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/ui/PointerReceiver.h"

#include <glm/vec2.hpp>

#include <string_view>
#include <unordered_map>

namespace skirmish::platform {

class Dropdown;
class InputField;
class Runtime;
class SceneObject;

class UiInput : public RuntimeSystem {
public:
    explicit UiInput(Runtime& runtime);
    static UiInput& Of(Runtime& runtime);

    // True when the finger landed on the UI (the game should then leave it alone); a finger
    // already down is lifted first. A down that lands anywhere but the focused field ends
    // its editing.
    bool FingerDown(int fingerId, glm::vec2 position, glm::vec2 screenSize);
    void FingerMove(int fingerId, glm::vec2 position, glm::vec2 screenSize);
    void FingerUp(int fingerId, glm::vec2 position, glm::vec2 screenSize);
    // The finger was taken away by the system: an up is delivered, never a click.
    void FingerCancel(int fingerId);

    // The receiver that holds the finger; none when the finger is free or hit nothing.
    PointerReceiver* ClaimedBy(int fingerId) const;
    // The finger went down on the UI (on a receiver or on a graphic that blocks fingers).
    bool IsOverUi(int fingerId) const;
    // The topmost object a finger at this point would hit, and the receiver it would reach.
    SceneObject* HitObject(glm::vec2 position, glm::vec2 screenSize) const;
    PointerReceiver* HitReceiver(glm::vec2 position, glm::vec2 screenSize) const;

    // Keyboard focus.
    InputField* Focused() const { return m_focused.Get(); }
    void SetFocus(InputField* field);
    bool WantsScreenKeyboard() const;
    // Text and editing keys for the focused field.
    void TypeText(std::string_view utf8);
    void Backspace();
    void Submit();

    // The dropdown whose option list is open: it sees fingers before anything else.
    Dropdown* OpenDropdown() const { return m_openDropdown.Get(); }
    void SetOpenDropdown(Dropdown* dropdown);

    void OnStage(TickStage, float) override {}

private:
    struct Finger {
        Handle<PointerReceiver> receiver;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
        glm::vec2 screenSize{0.0f};
        bool overUi = false;
        Handle<Dropdown> dropdown;  // went down on a row of this open dropdown
        int option = -1;
    };
    PointerEventData EventFor(int fingerId, const Finger& finger, glm::vec2 position) const;
    void Release(int fingerId, glm::vec2 position, bool allowClick);
    // A down while a dropdown list is open; true when the list took the finger.
    bool RouteToOpenDropdown(int fingerId, glm::vec2 position, glm::vec2 screenSize);

    Runtime& m_runtime;
    std::unordered_map<int, Finger> m_fingers;
    Handle<InputField> m_focused;
    Handle<Dropdown> m_openDropdown;
};

}  // namespace skirmish::platform
