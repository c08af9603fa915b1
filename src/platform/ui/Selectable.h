#pragma once
// Base of the controls: buttons, toggles, sliders, input fields, dropdowns.
#include "platform/ui/PointerReceiver.h"

namespace skirmish::platform {

class Selectable : public PointerReceiver {
public:
    // The control's own switch; see IsInteractable for the effective one.
    bool interactable = true;

    // Its own switch, live, and every opacity group above it interactable.
    bool IsInteractable() const override;
    // True while at least one finger that went down on it is still held.
    bool IsPressed() const { return m_pressCount > 0; }

    void OnPointerDown(const PointerEventData&) override { ++m_pressCount; }
    void OnPointerUp(const PointerEventData&) override {
        if (m_pressCount > 0) --m_pressCount;
    }
    void OnDisable() override { m_pressCount = 0; }

    void ReadFields(FieldReader& fields) override;

private:
    int m_pressCount = 0;
};

}  // namespace skirmish::platform
