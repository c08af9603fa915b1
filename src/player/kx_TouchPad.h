#pragma once
// The look pad: every frame it follows the first finger no control has claimed and reports
// that finger's movement since the last frame, in screen pixels.
#include "platform/core/Component.h"
#include "platform/input/Touch.h"

#include <glm/vec2.hpp>

namespace skirmish {

class kx_TouchPad : public platform::Component {
public:
    float Horizontal = 0.0f;
    float Vertical = 0.0f;
    platform::Touch m_Touch;
    int m_TouchID = -1;

    // The pad of the current scene, found once and kept.
    static kx_TouchPad* Instance();

    // (Horizontal, Vertical) × sensitivity × frame time.
    glm::vec2 GetInput(float sensitivity) const;

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace skirmish
