/*
 * Drives a bot's animator from its agent while it lives and hands the body to physics when it
 * dies. Awake gathers the rigid bodies and makes them kinematic, so that animation moves the
 * bones. Each update then smooths the agent's velocity and turning into animator parameters and
 * swings the look point towards the target. Ragdolled reverses the arrangement by releasing the
 * same bodies and pushing them.
 */
#include "bots/kx_AIAnimation.h"

#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIShooterAgent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace skirmish {
namespace {

// The hit layer of the character controller.
constexpr int kHitLayer = 2;
constexpr float kRagdollPush = 12.0f;

// Moves a share `t` of the remaining way, clamped so that a long frame lands on the goal and does
// not overshoot. At a rate of 10 and a frame of 0.02 s the share is 0.2: from 0 towards 5 it gives
// 1, then 1.8.
float Approach(float from, float to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void kx_AIAnimation::ReadFields(platform::FieldReader& fields) {
    fields.Read("Weight", Weight);
    fields.Read("Body", Body);
    fields.Read("Head", Head);
}

void kx_AIAnimation::Awake() {
    kx_Tickable::Awake();
    m_animator.Reset(Object().GetComponentInChildren<platform::Animator>(true));
    m_agent.Reset(Object().GetComponentInParent<kx_AIShooterAgent>());
    // Both lists are emptied first so that a repeated Awake does not enter a part twice.
    mRigidBody.clear();
    for (auto* body : Object().GetComponentsInChildren<platform::Rigidbody>(true)) {
        body->SetKinematic(true);
        mRigidBody.emplace_back(body);
    }
    HitBoxes.clear();
    for (auto* box : Object().GetComponentsInChildren<kx_AIHitBox>(true)) HitBoxes.emplace_back(box);
    m_storedYaw = GetTransform().EulerAngles().y;
}

void kx_AIAnimation::OnUpdate() {
    // The animator and agent are dereferenced unchecked in the two helpers, so this test must stay
    // ahead of them.
    if (!m_animator || !m_animator->Enabled() || !m_agent) return;
    const float delta = GetRuntime().DeltaTime();
    UpdateLocomotion(delta);
    UpdateLookAt(delta);
}

void kx_AIAnimation::UpdateLocomotion(float delta) {
    // World velocity is brought into the bot's own axes: local z feeds "Vertical" and local x
    // feeds "Horizontal", so walking backwards gives a negative "Vertical".
    glm::vec3 local = GetTransform().InverseTransformDirection(m_agent->vel);
    local.y = 0.0f;
    vertical = Approach(vertical, local.z, delta * 10.0f);
    horizontal = Approach(horizontal, local.x, delta * 10.0f);
    // Turning is measured over pairs of frames: the yaw is stored on one and compared on the next.
    const float yaw = GetTransform().EulerAngles().y;
    if (m_storeFrame) {
        m_storedYaw = yaw;
        turnSpeed = 0.0f;
    } else {
        // DeltaAngle is used because yaw wraps at 360: going from 350 to 10 is a turn of 20
        // degrees, not -340.
        turnSpeed = platform::DeltaAngle(m_storedYaw, yaw);
    }
    m_storeFrame = !m_storeFrame;
    // turnSpeed drops to 0 on each storing frame, and this smoothing keeps those zeros from
    // showing as jerks in "Turn".
    TurnLerp = Approach(TurnLerp, turnSpeed, delta * 7.0f);

    platform::Animator& animator = *m_animator;
    animator.SetFloat("Vertical", vertical);
    animator.SetFloat("Horizontal", horizontal);
    animator.SetFloat("Speed", glm::length(m_agent->vel));
    animator.SetFloat("Turn", TurnLerp);
    animator.SetBool("isGround", true);
}

void kx_AIAnimation::UpdateLookAt(float delta) {
    platform::Animator& animator = *m_animator;
    platform::Transform* target = m_agent->TargetTransform();
    if (!target) {
        animator.SetLookAtWeight(0.0f);
        // Forgetting the old look point makes the next target start at its own position, with no
        // swing from where the last one stood.
        m_hasHeadTarget = false;
        return;
    }
    const glm::vec3 goal = target->Position();
    if (!m_hasHeadTarget) {
        headTarget = goal;
        m_hasHeadTarget = true;
    }
    // The look point swings towards the target rather than jumping to it.
    const glm::vec3 eye = GetTransform().Position();
    const glm::vec3 from = headTarget - eye, to = goal - eye;
    const float fromLength = glm::length(from), toLength = glm::length(to);
    const float t = std::clamp(delta * 7.0f, 0.0f, 1.0f);
    // Both lengths are divisors below, so a point practically at the eye takes the direct
    // assignment.
    if (fromLength > 1e-4f && toLength > 1e-4f) {
        const glm::quat turned =
            glm::slerp(platform::LookRotation(from / fromLength), platform::LookRotation(to / toLength), t);
        // Direction and distance are blended separately, which carries the point around the bot on
        // an arc; a straight blend between opposite sides would pass through the eye. With t =
        // 0.14, distances of 10 and 20 give 11.4.
        headTarget = eye + turned * platform::kForward * Approach(fromLength, toLength, t);
    } else {
        headTarget = goal;
    }
    animator.SetLookAtWeight(Weight, Body, Head, 1.0f, 0.5f);
    animator.SetLookAtPosition(headTarget);
}

void kx_AIAnimation::OnGetHit() {
    if (!m_animator || !m_animator->Enabled()) return;
    const bool left = GetRuntime().Rand().Range(0, 2) == 0;
    // Starting at time 0 restarts the flinch, so a quick second hit shows even while the first
    // still plays.
    m_animator->Play(left ? "Left Hit" : "Right Hit", kHitLayer, 0.0f);
}

void kx_AIAnimation::Ragdolled(const glm::vec3& from) {
    if (auto* ragdoll = Object().GetComponentInChildren<platform::Ragdoll>(true)) {
        ragdoll->Activate();
    } else if (m_animator) {
        m_animator->SetEnabled(false);
    }
    for (const auto& held : mRigidBody) {
        platform::Rigidbody* body = held.Get();
        if (!body) continue;
        // A kinematic body ignores forces, so this has to come before the push.
        body->SetKinematic(false);
        if (auto* collider = body->Object().GetComponent<platform::Collider>()) collider->SetEnabled(true);
        // Pushed through its own centre: a push applied at a point far off the bone would only
        // spin it.
        const glm::vec3 at = body->GetTransform().Position();
        body->AddForceAtPosition((at - from) * kRagdollPush, at);
    }
}

}  // namespace skirmish
