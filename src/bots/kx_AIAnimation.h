#pragma once
// A bot's body: its movement becomes locomotion parameters, it looks at the target it
// knows, flinches when hit and falls as a ragdoll at death.
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish::platform {
class Animator;
class Ragdoll;
class Rigidbody;
}  // namespace skirmish::platform

namespace skirmish {

class kx_AIShooterAgent;
class kx_AIHitBox;

class kx_AIAnimation : public kx_Tickable {
public:
    float Weight = 1.0f;
    float Body = 0.3f;
    float Head = 0.8f;
    std::vector<platform::Handle<platform::Rigidbody>> mRigidBody;
    std::vector<platform::Handle<kx_AIHitBox>> HitBoxes;
    float TurnLerp = 0.0f;
    glm::vec3 headTarget{0.0f};
    float vertical = 0.0f;
    float horizontal = 0.0f;
    float turnSpeed = 0.0f;

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void OnUpdate() override;

    // A flinch on the hit layer, to the left or the right.
    void OnGetHit();
    // Animator off, the body falls pushed away from `from`.
    void Ragdolled(const glm::vec3& from);

private:
    void UpdateLocomotion(float delta);
    void UpdateLookAt(float delta);

    platform::Handle<platform::Animator> m_animator;
    platform::Handle<kx_AIShooterAgent> m_agent;
    float m_storedYaw = 0.0f;
    bool m_storeFrame = true;
    bool m_hasHeadTarget = false;
};

}  // namespace skirmish
