#pragma once
// Development aid for desktops: keys stand in for the touch controls (the mouse is already one
// finger). W/A/S/D or the arrows move the stick, Left Shift runs, and single keys press the
// buttons. It sits inside the touch canvas, so it acts only while the controls are shown, and
// it stays silent while a text field has focus, so typing never moves the player.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

namespace skirmish {

class kx_Joystick;
class kx_TouchHelper;

class DesktopKeys : public platform::Component {
public:
    // Stick values from the keys: walking stays under the controller's run threshold (0.8
    // forward), Left Shift with forward goes past it.
    static constexpr float kWalkLength = 0.7f;
    static constexpr float kRunForward = 0.9f;

    platform::Handle<kx_Joystick> Stick;

    // The stick value for the held direction keys (-1, 0 or 1 each) and the run key.
    static glm::vec3 StickValue(int right, int forward, bool run);

    void Update() override;
    // Hidden or typing: held fire and talk end, the stick returns to rest.
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void PressButtons(kx_TouchHelper& hub);
    void SetFireHeld(kx_TouchHelper* hub, bool held);
    void SetTalkHeld(kx_TouchHelper* hub, bool held);
    void ReleaseAll();

    bool m_fireHeld = false;
    bool m_talkHeld = false;
};

}  // namespace skirmish
