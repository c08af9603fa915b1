#pragma once
// The view rotation of the local player: yaw on the body, pitch on the head, fed by the look
// pad. Driven every frame by the movement controller; no smoothing.
#include "platform/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

namespace skirmish {

namespace platform {
class Transform;
}

class MouseLook : public platform::Component {
public:
    float XSensitivity = 2.0f;
    float YSensitivity = 2.0f;
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    bool InvertVertical = false;
    bool InvertHorizontal = false;
    glm::quat m_CharacterTargetRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat m_CameraTargetRot{1.0f, 0.0f, 0.0f, 0.0f};

    // Starts both targets at the current local rotations.
    void Init(const platform::Transform& character, const platform::Transform& camera, float sensitivity);
    // Turns by a look delta already scaled by sensitivity and frame time (x yaw, y pitch).
    void LookRotation(platform::Transform& character, platform::Transform& camera, glm::vec2 look);
    // Reads the scene's look pad and turns.
    void LookRotation(platform::Transform& character, platform::Transform& camera);

    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
