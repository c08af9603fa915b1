#pragma once
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace skirmish::platform {

class Button : public Selectable {
public:
    Event<> onClick;

    // A tap: raises onClick when the button can be operated.
    void Press();

    void OnPointerClick(const PointerEventData&) override { Press(); }
};

}  // namespace skirmish::platform
