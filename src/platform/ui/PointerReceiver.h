#pragma once
// Components that want fingers. A finger hits the topmost widget that receives pointers;
// the nearest live PointerReceiver on that object or above it (up to its canvas) gets the
// finger's down, then every drag and the up of that finger, even outside its rectangle,
// and a click when the finger lifts over it again.
#include "platform/core/Component.h"

#include <glm/vec2.hpp>

namespace skirmish::platform {

// What a receiver learns about one finger. Positions are screen points (lower-left origin).
struct PointerEventData {
    int fingerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};          // movement since the finger's previous event
    glm::vec2 pressPosition{0.0f};  // where the finger went down
    glm::vec2 screenSize{0.0f};     // the screen the positions belong to, for layout
};

class PointerReceiver : public Component {
public:
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerDrag(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    // A receiver that cannot be operated now still stops the finger, but hears nothing.
    virtual bool IsInteractable() const { return true; }
    // An object with a receiver is hit even without a graphic that receives pointers.
};

}  // namespace skirmish::platform
