#pragma once
// The remote body's animation from the synchronised values: locomotion blend, turning,
// crouch and climb, the upper-body state and weapon type, the look-at towards the aim, the
// hit reactions, and footsteps heard from other players.
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

namespace skirmish {

namespace platform {
class Animator;
class AudioSource;
}  // namespace platform

class kx_FootStepsLibrary;

class kx_PlayerAnimations : public kx_Tickable {
public:
    bool m_Update = true;
    platform::Handle<platform::Animator> m_animator;
    platform::Handle<kx_FootStepsLibrary> FootStepLibrary;
    // Where the owner aims; the body's look-at follows it.
    platform::Handle<platform::SceneObject> HeadTarget;
    bool grounded = true;
    int state = 0;
    glm::vec3 velocity{0.0f};
    glm::vec3 localVelocity{0.0f};
    float movementSpeed = 0.0f;
    float lastYRotation = 0.0f;
    PlayerFPState FPState = PlayerFPState::Idle;
    bool HitType = false;
    GunType cacheWeaponType = GunType::Machinegun;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    platform::Handle<platform::SceneObject> PlayerRoot;
    float turnSpeed = 0.0f;
    bool parent = false;
    float TurnLerp = 0.0f;
    platform::Handle<platform::AudioSource> StepSource;
    float m_StepCycle = 0.0f;
    float m_NextStep = 0.0f;
    float m_StepInterval = 5.0f;
    float m_RunStepInterval = 0.7f;
    bool useFootSteps = false;
    bool isWeaponsBlocked = false;
    // Footsteps played, for tests and the HUD's debug line.
    int StepsPlayed = 0;

    void OnGetHit();
    void PlayFireAnimation(GunType type);
    void SetNetworkWeapon(GunType type);
    void OnWeaponBlock(bool blocked);
    void HitPlayer();
    GunType GetCurretWeaponType() const { return cacheWeaponType; }

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void OnUpdate() override;

private:
    void Locomotion(float dt);
    void FootSteps(float dt);
    void PlayStep();
};

}  // namespace skirmish
