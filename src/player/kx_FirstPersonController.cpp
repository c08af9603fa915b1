/*
 * Moves the owning player's body each fixed step. OnFixedUpdate runs a scripted move if one has
 * started; otherwise ReadInput turns the stick into m_Input, State and _speed, and a ladder step
 * or MoveOnGround uses them. Jump and pad requests arrive between steps and wait in flags until a
 * grounded step takes them up. m_MoveDir persists from step to step, since its y holds the falling
 * speed. On a copy owned by another client Awake sets m_inert, and no step runs.
 */
#include "player/kx_FirstPersonController.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/MouseLook.h"
#include "player/kx_FootStepsLibrary.h"
#include "player/kx_Joystick.h"
#include "player/kx_TouchHelper.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {
namespace {

// How often a controller looks again for a stick that is not in the scene yet.
constexpr double kJoystickSearchPeriod = 0.5;

bool IsChatting() {
    const kx_GameData* data = kx_GameData::Instance();
    return data && data->isChating;
}

// Removes the part of v that lies along the normal; dividing by the squared length means the
// normal need not be unit length. A near-zero normal returns v unchanged, which avoids a division
// by zero.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal) {
    const float len2 = glm::dot(normal, normal);
    if (len2 < 1e-8f) return v;
    return v - normal * (glm::dot(v, normal) / len2);
}

}  // namespace

// The weapon's weight comes off before the clamp, so a heavy gun slows the player to 2 at worst: 4
// with a weight of 3 gives 2, not 1.
void kx_FirstPersonController::speed(float value) {
    _speed = std::clamp(value - static_cast<float>(WeaponWeight), 2.0f, 10.0f);
}

bool kx_FirstPersonController::isGrounded() const {
    const platform::CharacterController* cc = m_controller.Get();
    return cc && cc->IsGrounded();
}

// Held until the next grounded step of MoveOnGround, which uses this force in place of m_JumpSpeed
// and clears hasPlatformJump.
void kx_FirstPersonController::PlatformJump(float force) {
    PlatformJumpForce = force;
    hasPlatformJump = true;
    JumpInmune = true;
}

void kx_FirstPersonController::ToggleCrouch() {
    Crounching = !Crounching;
    State = Crounching ? PlayerState::Crouching : PlayerState::Idle;
}

void kx_FirstPersonController::RequestJump() {
    // A request already waiting is not doubled, and a crouching player has to stand up first.
    if (m_Jump || State == PlayerState::Crouching) return;
    m_Jump = true;
}

void kx_FirstPersonController::Awake() {
    // Only the owning client moves its body; remote copies are moved by their stream.
    if (const auto* view = Object().GetComponentInParent<platform::NetworkView>(); view && !view->IsMine()) {
        // Set before the base Awake is reached; OnEnable, OnDisable and OnDestroy test it, so the
        // base class gets no such calls for a copy it never set up.
        m_inert = true;
        return;
    }
    kx_Tickable::Awake();
    m_controller.Reset(Object().GetComponent<platform::CharacterController>());
    m_MouseLook.Reset(Object().GetComponent<MouseLook>());
    if (!FootStepLibrary) FootStepLibrary.Reset(Object().GetComponentInChildren<kx_FootStepsLibrary>(true));
    if (platform::SceneObject* camera = CameraRoot.Get())
        defaultCameraRPosition = camera->GetTransform().LocalPosition();
    m_cameraBaseY = defaultCameraRPosition.y;
    m_Jumping = false;

    platform::AudioSource& source = Object().AddComponent<platform::AudioSource>();
    source.volume = FootStepVolume;
    source.spatialBlend = 0.0f;  // the player's own steps sound in both ears
    m_AudioSource.Reset(&source);

    if (MouseLook* look = m_MouseLook.Get(); look && HeatRoot) {
        const kx_GameData* data = kx_GameData::Instance();
        const float sensitivity = data ? data->DefaultSettings.DefaultSensitivity : look->XSensitivity;
        look->Init(GetTransform(), HeatRoot->GetTransform(), sensitivity);
    }
    RunFov = 0.0f;
}

void kx_FirstPersonController::OnEnable() {
    if (m_inert) return;
    kx_Tickable::OnEnable();
    m_roundEndSubscription =
        platform::Subscription<>(kx_EventHandler::OnRoundEnd(), [this] { Finish = true; });
    m_weaponSubscription = platform::Subscription<int>(kx_EventHandler::OnChangeWeapon(), [this](int id) {
        const kx_GameData* data = kx_GameData::Instance();
        // Just the weight is stored; it counts from the next ReadInput, which calls speed again.
        // An unknown weapon id keeps the previous weight.
        if (const kx_GunInfo* gun = data ? data->GetWeapon(id) : nullptr) WeaponWeight = gun->Weight;
    });
    m_crouchSubscription = platform::Subscription<>(kx_TouchHelper::OnCrouch(), [this] { ToggleCrouch(); });
    m_jumpSubscription = platform::Subscription<>(kx_TouchHelper::OnJump(), [this] { RequestJump(); });
    m_jumpLadderSubscription =
        platform::Subscription<>(kx_TouchHelper::OnJumpLadder(), [this] { JumpOffLadder(); });
}

void kx_FirstPersonController::OnDisable() {
    // The callbacks capture this, so they must not outlive the enabled controller.
    m_roundEndSubscription.Reset();
    m_weaponSubscription.Reset();
    m_crouchSubscription.Reset();
    m_jumpSubscription.Reset();
    m_jumpLadderSubscription.Reset();
    if (!m_inert) kx_Tickable::OnDisable();
}

void kx_FirstPersonController::OnDestroy() {
    if (!m_inert) kx_Tickable::OnDestroy();
}

void kx_FirstPersonController::OnFixedUpdate() {
    if (m_inert || Finish) return;
    platform::CharacterController* cc = m_controller.Get();
    if (!cc || !cc->IsActiveAndEnabled()) return;
    if (MoveToStarted) {
        StepMoveTo();
        return;
    }
    if (IsChatting()) {
        // Input is zeroed but the step still runs, so gravity goes on acting while the player
        // types.
        m_Input = glm::vec2(0.0f);
    } else {
        ReadInput();
    }
    if (OwnFootstepCadence && Cadence.Advance(State, _speed, VelocityMagnitude)) PlayFootStepAudio(false);
    if (isClimbing && m_Ladder) {
        LadderStep();
        return;
    }
    m_JumpOffLadder = false;
    MoveOnGround();
}

void kx_FirstPersonController::ReadInput() {
    platform::Runtime& runtime = GetRuntime();
    // Searching the scene on every step would be wasteful, so a missing stick is looked for at
    // most once in 0.5 s; until it is found both axes read 0.
    if (!m_Joystick && runtime.Time() >= m_nextJoystickSearch) {
        m_Joystick.Reset(runtime.GetScene().FindObjectOfType<kx_Joystick>(true));
        m_nextJoystickSearch = runtime.Time() + kJoystickSearchPeriod;
    }
    const kx_Joystick* stick = m_Joystick.Get();
    HorizontalInput = stick ? stick->Horizontal() : 0.0f;
    // Past 0.8 forward on the stick the value exceeds 1, which is what running means.
    VerticalInput = stick ? stick->Vertical() * 1.25f : 0.0f;
    m_Input = glm::vec2(HorizontalInput, VerticalInput);
    // Runs before m_Input is normalized and before the speed is chosen: UpdateState compares the
    // raw VerticalInput with 1, and the base speed depends on State.
    UpdateState();
    float base = WalkSpeed;
    if (Crounching) {
        base = m_CrouchSpeed;
    } else if (State == PlayerState::Running) {
        base = m_RunSpeed;
    }
    speed(base);
    // Caps the length at 1 so diagonals are no faster: (0.75, 1.0) has length 1.25 and becomes
    // (0.6, 0.8). Shorter pushes stay proportional.
    if (glm::dot(m_Input, m_Input) > 1.0f) m_Input = glm::normalize(m_Input);
    if (RunFovEffect) {
        const float target = State == PlayerState::Running ? 8.0f : 0.0f;
        RunFov = glm::mix(RunFov, target, runtime.DeltaTime() * 6.0f);
    }
}

// Climbing returns at once and Crouching is kept, so both last until other code, such as
// ToggleCrouch, changes them. Pulling the stick back gives a negative VerticalInput, which cannot
// exceed 1, so moving backward walks and does not run.
void kx_FirstPersonController::UpdateState() {
    if (State == PlayerState::Climbing) return;
    const bool crouching = State == PlayerState::Crouching;
    const bool jumping = State == PlayerState::Jumping;
    if (m_Input == glm::vec2(0.0f)) {
        if (isGrounded() && !crouching && !jumping) State = PlayerState::Idle;
    } else if (VerticalInput > 1.0f) {
        if (!crouching) State = PlayerState::Running;
    } else if (VerticalInput == 0.0f) {
        if (!crouching && !jumping) State = PlayerState::Idle;
    } else if (!crouching) {
        State = PlayerState::Walking;
    }
}

void kx_FirstPersonController::MoveOnGround() {
    platform::CharacterController& cc = *m_controller.Get();
    platform::Transform& body = GetTransform();
    platform::PhysicsWorld& world = GetRuntime().System<platform::PhysicsWorld>();
    const float dt = GetRuntime().FixedDeltaTime();

    desiredMove = body.Forward() * m_Input.y + body.Right() * m_Input.x;
    // Follow the slope underfoot; the player's own layer is left out so the capsule never
    // reports itself, and other bodies' hit zones too: a leg is no slope, and its side would
    // take all the motion away from anyone walking into (or through) another player.
    const std::uint32_t mask = platform::kAllLayers & ~platform::LayerBit(Object().Layer()) &
                               ~platform::LayerBit(platform::layers::Ragdoll);
    if (auto hit = world.SphereCast(body.Position(), cc.Radius() * 0.5f, glm::vec3(0.0f, -1.0f, 0.0f),
                                    cc.Height() * 0.5f, mask, platform::QueryTriggers::Ignore)) {
        // On a 45-degree rise a forward push of 1 becomes 0.5 forward and 0.5 up. Just x and z are
        // used below, so the horizontal speed halves there.
        desiredMove = ProjectOnPlane(desiredMove, hit->normal);
    }
    m_MoveDir.x = desiredMove.x * _speed;
    m_MoveDir.z = desiredMove.z * _speed;

    if (cc.IsGrounded()) {
        // A constant downward speed keeps the body in contact with the ground on the way down a
        // slope; it also replaces the falling speed left from the air.
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump || hasPlatformJump) {
            // The pad wins when both are pending, and both flags are cleared together, so one
            // landing gives one jump.
            m_MoveDir.y = hasPlatformJump ? PlatformJumpForce : m_JumpSpeed;
            PlayOnce(m_JumpSound);
            m_Jumping = true;
            m_Jump = false;
            hasPlatformJump = false;
            State = PlayerState::Jumping;
        }
    } else {
        // Falling speed builds up over the steps: with gravity -10, multiplier 2 and dt 0.02, y
        // loses 0.4 each time. The x and z set below are fresh values, so letting go of the stick
        // in the air stops horizontal motion.
        m_MoveDir.y += world.Gravity().y * m_GravityMultiplier * dt;
        m_MoveDir.x = AirControlMultiplier * desiredMove.x * _speed;
        m_MoveDir.z = AirControlMultiplier * desiredMove.z * _speed;
    }
    cc.Move(m_MoveDir * dt);
}

void kx_FirstPersonController::PlayOnce(const std::string& clip) {
    if (clip.empty()) return;
    if (platform::AudioSource* source = m_AudioSource.Get()) source->PlayOneShot(clip);
}

float kx_FirstPersonController::Height() const {
    return GetTransform().Position().y;
}

void kx_FirstPersonController::ReadFields(platform::FieldReader& fields) {
    fields.Read("WalkSpeed", WalkSpeed);
    fields.Read("m_RunSpeed", m_RunSpeed);
    fields.Read("m_CrouchSpeed", m_CrouchSpeed);
    fields.Read("m_ClimbSpeed", m_ClimbSpeed);
    fields.Read("m_JumpSpeed", m_JumpSpeed);
    fields.Read("AirControlMultiplier", AirControlMultiplier);
    fields.Read("m_StickToGroundForce", m_StickToGroundForce);
    fields.Read("m_GravityMultiplier", m_GravityMultiplier);
    fields.Read("RunFovEffect", RunFovEffect);
    fields.Read("FallDamage", FallDamage);
    fields.Read("SafeFallDistance", SafeFallDistance);
    fields.Read("DeathFallDistance", DeathFallDistance);
    fields.Read("FootStepVolume", FootStepVolume);
    fields.Read("m_StepInterval", m_StepInterval);
    fields.Read("m_RunStepInterval", m_RunStepInterval);
    fields.Read("HeatRoot", HeatRoot);
    fields.Read("CameraRoot", CameraRoot);
    fields.Read("FootStepLibrary", FootStepLibrary);
    fields.Read("m_JumpSound", m_JumpSound);
    fields.Read("m_LandSound", m_LandSound);
    fields.Read("StandIcon", StandIcon);
    fields.Read("CrouchIcon", CrouchIcon);
    fields.Read("OwnFootstepCadence", OwnFootstepCadence);
    // These three fill the Cadence member, so their field names differ from the members they set.
    fields.Read("WalkBobMultiplier", Cadence.walkMultiplier);
    fields.Read("RunBobMultiplier", Cadence.runMultiplier);
    fields.Read("IdleBobRate", Cadence.idleRate);
}

}  // namespace skirmish
