#pragma once
// Moves the local player's body: joystick and touch buttons become motion of a capsule
// character controller at the fixed step. Walking, running, crouching, jumping, jump pads,
// falls with fall damage, ladders, footsteps and the view rotation. Inert on remote copies.
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "player/FootstepCadence.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

namespace platform {
class AudioSource;
class CharacterController;
}  // namespace platform

class kx_FootStepsLibrary;
class kx_Joystick;
class kx_Ladder;
class MouseLook;

class kx_FirstPersonController : public kx_Tickable, public platform::PhysicsListener {
public:
    // Tunables.
    float WalkSpeed = 4.5f;
    float m_RunSpeed = 8.0f;
    float m_CrouchSpeed = 2.5f;
    float m_ClimbSpeed = 1.0f;
    float m_JumpSpeed = 6.0f;
    float AirControlMultiplier = 0.8f;
    float m_StickToGroundForce = 10.0f;
    float m_GravityMultiplier = 2.0f;
    bool RunFovEffect = true;
    bool FallDamage = true;
    float SafeFallDistance = 3.0f;
    float DeathFallDistance = 15.0f;
    float FootStepVolume = 0.25f;
    float m_StepInterval = 5.0f;
    float m_RunStepInterval = 0.7f;
    platform::Handle<platform::SceneObject> HeatRoot;
    platform::Handle<platform::SceneObject> CameraRoot;
    platform::Handle<kx_FootStepsLibrary> FootStepLibrary;
    std::string m_JumpSound;
    std::string m_LandSound;
    std::string StandIcon;
    std::string CrouchIcon;
    // Footsteps follow this cadence until the weapon bob takes them over.
    bool OwnFootstepCadence = true;
    FootstepCadence Cadence;

    // Movement state read by the weapon, the network sync and the view effects.
    PlayerState State = PlayerState::Idle;
    bool m_Jump = false;
    glm::vec2 m_Input{0.0f};
    glm::vec3 m_MoveDir{0.0f};
    glm::vec3 desiredMove{0.0f};
    bool m_PreviouslyGrounded = false;
    bool m_Jumping = false;
    bool Crounching = false;
    glm::vec3 Velocity{0.0f};
    float VelocityMagnitude = 0.0f;
    bool Finish = false;
    glm::vec3 defaultCameraRPosition{0.0f};
    bool isClimbing = false;
    platform::Handle<kx_Ladder> m_Ladder;
    bool MoveToStarted = false;
    bool isFalling = false;
    float PostGroundVerticalPos = 0.0f;
    int JumpDirection = 0;
    float HigherPointOnJump = 0.0f;
    double fallingTime = 0.0;
    bool hasTouchGround = false;
    bool JumpInmune = false;
    int WeaponWeight = 1;
    bool hasPlatformJump = false;
    float PlatformJumpForce = 0.0f;
    float RunFov = 0.0f;
    float HorizontalInput = 0.0f;
    float VerticalInput = 0.0f;

    // Raised with the percent of each fall that hurts, after it is handed on.
    platform::Event<float> FallDamageTaken;

    float speed() const { return _speed; }
    // Subtracts the weapon's weight and keeps the result in [2, 10].
    void speed(float value);
    bool isGrounded() const;
    void PlatformJump(float force);
    void PlayFootStepAudio(bool b);
    // The crouch and jump buttons of the touch hub.
    void ToggleCrouch();
    void RequestJump();
    // The HUD's jump-off button while climbing.
    void JumpOffLadder() { m_JumpOffLadder = true; }
    bool IsInert() const { return m_inert; }
    platform::CharacterController* Controller() const { return m_controller.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    // Step 2 of the physics step: input, state, base speed.
    void ReadInput();
    void UpdateState();
    void MoveOnGround();
    // Per frame.
    void Land();
    void TrackFall();
    void CheckFallDamage();
    void UpdateCrouchPosture();
    void UpdateCameraHeight(float dt);
    // Ladders.
    void EnterLadderTrigger(kx_Ladder& ladder, platform::SceneObject& trigger);
    void ToggleClimbing();
    void LadderStep();
    void StartMoveTo(const glm::vec3& target, bool down);
    void StepMoveTo();
    void PlayOnce(const std::string& clip);
    void ShowJumpLadder(bool visible);
    float Height() const;

    bool m_inert = false;
    float _speed = 0.0f;
    bool m_JumpOffLadder = false;
    platform::Handle<platform::CharacterController> m_controller;
    platform::Handle<MouseLook> m_MouseLook;
    platform::Handle<kx_Joystick> m_Joystick;
    platform::Handle<platform::AudioSource> m_AudioSource;
    double m_nextJoystickSearch = 0.0;
    // Scripted move along a ladder.
    glm::vec3 m_moveTarget{0.0f};
    float m_moveT = 0.0f;
    bool m_moveDown = false;
    bool m_moveImpactDone = false;
    bool m_moveFirstStep = false;
    // Landing camera dip.
    float m_dipTime = -1.0f;
    float m_cameraBaseY = 0.0f;

    platform::Subscription<> m_roundEndSubscription;
    platform::Subscription<int> m_weaponSubscription;
    platform::Subscription<> m_crouchSubscription;
    platform::Subscription<> m_jumpSubscription;
    platform::Subscription<> m_jumpLadderSubscription;
};

}  // namespace skirmish
