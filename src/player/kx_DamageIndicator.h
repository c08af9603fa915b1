#pragma once
// The arrow on the HUD that points to where the last hit came from, turning with the view
// and fading out over three seconds.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

namespace skirmish::platform {
class OpacityGroup;
class SceneObject;
}  // namespace skirmish::platform

namespace skirmish {

class kx_DamageIndicator : public platform::Component {
public:
    glm::vec3 attackDirection{0.0f};
    float alpha = 0.0f;
    platform::Handle<platform::SceneObject> target;  // the avatar; this object when unset
    float rotationOffset = 0.0f;                     // degrees: 0 ahead, ±90 aside, ±180 behind
    platform::Handle<platform::OpacityGroup> IndicatorImage;
    platform::Handle<platform::SceneObject> IndicatorPivot;

    void AttackFrom(const glm::vec3& p);
    // The arrow's turn for an attacker at `from`, seen by `forward` from `at`.
    static float RotationFor(const glm::vec3& from, const glm::vec3& at, const glm::vec3& forward);

    void Awake() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
