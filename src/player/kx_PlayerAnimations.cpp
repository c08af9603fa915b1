/*
 * Animates the body of a remote player and plays its footsteps. OnUpdate works only on a copy
 * whose network view belongs to someone else, and reads velocity, state, grounded and FPState as
 * other code last set them. Locomotion smooths these into animator parameters and has to run
 * before FootSteps, which uses its movementSpeed. The hit, fire and weapon calls go to the
 * animator directly, without that ownership test.
 */
#include "player/kx_PlayerAnimations.h"

#include "match/kx_GameData.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_FootStepsLibrary.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace skirmish {

namespace {

constexpr float kStepRayLength = 10.0f;
constexpr int kUpperBodyLayer = 1;
constexpr int kHitLayer = 2;

float Lerp(float a, float b, float t) {
    // The clamp makes a long frame land on the target instead of passing it: dt 0.15 at rate 10
    // gives 1.5, which counts as 1.
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Yaw in degrees of a rotation, about the world's up axis.
float Yaw(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // With x first, a body facing +Z has yaw 0 and one facing +X has yaw 90.
    return glm::degrees(std::atan2(forward.x, forward.z));
}

float SignedAngle(float from, float to) {
    // Gives the short way round, from -180 to 180: from 350 to 10 the difference is -340, which
    // becomes 20.
    return std::remainder(to - from, 360.0f);
}

}  // namespace

void kx_PlayerAnimations::ReadFields(platform::FieldReader& fields) {
    fields.Read("m_animator", m_animator);
    fields.Read("FootStepLibrary", FootStepLibrary);
    fields.Read("HeadTarget", HeadTarget);
    fields.Read("PlayerRoot", PlayerRoot);
}

void kx_PlayerAnimations::Awake() {
    kx_Tickable::Awake();
    // Must be filled before the lines below and the update methods, which dereference PlayerRoot
    // without a test.
    if (!PlayerRoot) PlayerRoot.Reset(&GetTransform().Root().Object());
    const kx_GameData* data = kx_GameData::Instance();
    useFootSteps = data && data->CalculateNetworkFootSteps;
    // Leaving here keeps StepSource empty, and OnUpdate then skips FootSteps.
    if (!useFootSteps) return;
    // Taking the controller's intervals gives remote steps the same spacing settings; without a
    // controller the header's defaults stay.
    if (const auto* controller = PlayerRoot->GetComponent<kx_FirstPersonController>()) {
        m_StepInterval = controller->m_StepInterval;
        m_RunStepInterval = controller->m_RunStepInterval;
    }
    auto& source = Object().AddComponent<platform::AudioSource>();
    source.spatialBlend = 1.0f;
    source.maxDistance = 15.0f;
    StepSource.Reset(&source);
}

void kx_PlayerAnimations::OnUpdate() {
    const auto* view = Object().GetComponentInParent<platform::NetworkView>();
    if (!m_Update || !view || view->IsMine()) return;
    const float dt = GetRuntime().DeltaTime();
    Locomotion(dt);
    if (useFootSteps) FootSteps(GetRuntime().FixedDeltaTime());
}

void kx_PlayerAnimations::Locomotion(float dt) {
    const platform::Transform& root = PlayerRoot->GetTransform();
    // The inverse rotation turns world velocity into the body's frame, with z forward and x
    // sideways. A body facing +X and moving along +X at 5 gets z = 5.
    localVelocity = glm::inverse(root.Rotation()) * velocity;
    localVelocity.y = 0.0f;
    vertical = Lerp(vertical, localVelocity.z, dt * 10.0f);
    horizontal = Lerp(horizontal, localVelocity.x, dt * 10.0f);
    const float yaw = Yaw(root.Rotation());
    // The flag flips on each call. One call stores the yaw and yields a turn of 0, the next yields
    // the change since then, and TurnLerp smooths the two.
    if (!parent) lastYRotation = yaw;
    parent = !parent;
    turnSpeed = SignedAngle(lastYRotation, yaw);
    TurnLerp = Lerp(TurnLerp, turnSpeed, dt * 7.0f);
    movementSpeed = glm::length(velocity);

    platform::Animator* animator = m_animator.Get();
    // The values above are updated even without an animator, because the footsteps depend on
    // movementSpeed.
    if (!animator) return;
    animator->SetFloat("Vertical", vertical);
    animator->SetFloat("Horizontal", horizontal);
    animator->SetFloat("Speed", movementSpeed);
    animator->SetFloat("Turn", TurnLerp);
    animator->SetBool("isGround", grounded);
    animator->SetBool("Crouch", state == static_cast<int>(PlayerState::Crouching));
    animator->SetBool("isClimbing", state == static_cast<int>(PlayerState::Climbing));
    // Firing while aiming shares the animator state of plain firing.
    const PlayerFPState upper = FPState == PlayerFPState::FireAiming ? PlayerFPState::Firing : FPState;
    animator->SetInteger("UpperState", static_cast<int>(upper));
    if (const platform::SceneObject* head = HeadTarget.Get()) {
        // The head and chest turn towards where the owner looks.
        const platform::Transform& t = head->GetTransform();
        // The weights are set only while the total is still 0, so later changes to them are kept.
        if (animator->LookAtWeight() == 0.0f) animator->SetLookAtWeight(1.0f, 0.3f, 1.0f, 0.0f, 0.5f);
        animator->SetLookAtPosition(t.Position() + t.Forward() * 10.0f);
    }
}

void kx_PlayerAnimations::FootSteps(float fixedStep) {
    const float speed = glm::length(velocity);
    // At a speed of 1 or less the cycle stands still and keeps its progress towards the next step.
    if (speed * speed <= 1.0f) return;
    const float k = state == static_cast<int>(PlayerState::Walking) ? 0.33f : 0.38f;
    // movementSpeed equals speed here, so the cycle grows by step * speed * (1 + k). Walking at 3
    // with a step of 0.02 adds 0.0798, and an interval of 5 is passed after 63 updates.
    m_StepCycle += fixedStep * (speed + k * movementSpeed);
    if (m_StepCycle <= m_NextStep) return;
    m_NextStep =
        m_StepCycle + (state == static_cast<int>(PlayerState::Running) ? m_RunStepInterval : m_StepInterval);
    PlayStep();
}

void kx_PlayerAnimations::PlayStep() {
    const bool climbing = state == static_cast<int>(PlayerState::Climbing);
    // A body in the air makes no sound, but a climbing one does although it is not grounded. The
    // cycle has already moved on, so the step is dropped and not postponed.
    if (!grounded && !climbing) return;
    kx_FootStepsLibrary* library = FootStepLibrary.Get();
    if (!library) library = PlayerRoot->GetComponent<kx_FootStepsLibrary>();
    platform::AudioSource* source = StepSource.Get();
    if (!library || !source) return;
    // The ray leaves out the body's own layers.
    const std::uint32_t mask = platform::kDefaultRaycastLayers &
                               ~platform::LayerBit(platform::layers::Ragdoll) &
                               ~platform::LayerBit(PlayerRoot->Layer());
    std::vector<std::string>& clips = library->ClipsFor(
        climbing, GetRuntime(), PlayerRoot->GetTransform().Position(), kStepRayLength, mask);
    const std::string clip = kx_FootStepsLibrary::PickNext(clips, GetRuntime().Rand());
    if (clip.empty()) return;
    ++StepsPlayed;
    source->PlayOneShot(clip);
}

void kx_PlayerAnimations::OnGetHit() {
    if (platform::Animator* animator = m_animator.Get())
        animator->Play(GetRuntime().Rand().Value() < 0.5f ? "Left Hit" : "Right Hit", kHitLayer, 0.0f);
}

void kx_PlayerAnimations::HitPlayer() {
    // Flipping the type makes successive hits alternate. It is set before the trigger so that the
    // transition sees the new value.
    HitType = !HitType;
    if (platform::Animator* animator = m_animator.Get()) {
        animator->SetInteger("HitType", HitType ? 1 : 0);
        animator->SetTrigger("Hit");
    }
}

void kx_PlayerAnimations::PlayFireAnimation(GunType type) {
    platform::Animator* animator = m_animator.Get();
    if (!animator) return;
    switch (type) {
        case GunType::Machinegun:
            animator->Play("RifleFire", kUpperBodyLayer, 0.0f);
            break;
        case GunType::Pistol:
            animator->Play("PistolFire", kUpperBodyLayer, 0.0f);
            break;
        case GunType::Knife:
            animator->Play("FireKnife", kUpperBodyLayer, 0.0f);
            break;
        // Other weapon types play no fire animation on the body.
        default:
            break;
    }
}

void kx_PlayerAnimations::SetNetworkWeapon(GunType type) {
    // Remembered even while weapons are blocked, so that OnWeaponBlock(false) brings back the
    // latest weapon and not the one held when the block began.
    cacheWeaponType = type;
    if (platform::Animator* animator = m_animator.Get(); animator && !isWeaponsBlocked)
        animator->SetInteger("GunType", static_cast<int>(type));
}

void kx_PlayerAnimations::OnWeaponBlock(bool blocked) {
    isWeaponsBlocked = blocked;
    // While blocked the animator gets -1, which stands for no weapon type; the cached type is left
    // alone.
    if (platform::Animator* animator = m_animator.Get())
        animator->SetInteger("GunType", blocked ? -1 : static_cast<int>(cacheWeaponType));
}

}  // namespace skirmish
