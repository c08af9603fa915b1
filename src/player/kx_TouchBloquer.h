#pragma once
// Claims a finger for as long as it presses this control (a button or the stick), so that
// pressing a control never turns the view. It listens to the fingers after the UI has routed
// them, so it works beside whichever receiver the control has.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/Touch.h"

#include <vector>

namespace skirmish {

class kx_TouchBloquer : public platform::Component {
public:
    void OnEnable() override;
    // A hidden control never hears its finger lift, so its claims end here.
    void OnDisable() override;

    void OnPointerDown(int finger);
    void OnPointerUp(int finger);

    // Fingers this control claimed and has not released.
    const std::vector<int>& HeldFingers() const { return m_held; }

private:
    void OnPointer(const platform::PointerEvent& event);
    bool PressesThisControl(int finger) const;

    platform::Subscription<const platform::PointerEvent&> m_pointerSubscription;
    std::vector<int> m_held;
};

}  // namespace skirmish
