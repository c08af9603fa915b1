// The per-frame part of the movement controller: view rotation, landing and fall damage,
// crouch posture and the camera height.
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CharacterController.h"
#include "player/FallDamage.h"
#include "player/MouseLook.h"
#include "player/kx_FirstPersonController.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {
namespace {

constexpr float kStandingHeight = 2.0f;
constexpr float kCrouchedHeight = 1.4f;
constexpr glm::vec3 kCrouchedCentre{0.0f, -0.3f, 0.0f};
constexpr float kCrouchedCameraHeight = 0.2f;
constexpr float kCameraRate = 8.0f;
// The landing dip: how deep the camera sinks and how long it takes to come back.
constexpr float kDipDepth = 0.08f;
constexpr float kDipSeconds = 0.25f;
// Falls that end this soon after leaving the ground never hurt.
constexpr double kMinFallSeconds = 0.4;

}  // namespace

void kx_FirstPersonController::OnUpdate() {
    if (m_inert) return;
    if (const platform::CharacterController* cc = m_controller.Get()) {
        Velocity = cc->Velocity();
        VelocityMagnitude = glm::length(Velocity);
    }
    // The view still turns after the round has ended.
    if (MouseLook* look = m_MouseLook.Get(); look && HeatRoot)
        look->LookRotation(GetTransform(), HeatRoot->GetTransform());
    const kx_GameData* data = kx_GameData::Instance();
    if (Finish || (data && data->isChating)) return;

    const bool grounded = isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        Land();
    } else if (m_PreviouslyGrounded && !grounded && !isFalling) {
        isFalling = true;
        PostGroundVerticalPos = Height();
        // A new fall starts without the peak of the last one.
        HigherPointOnJump = PostGroundVerticalPos;
        JumpDirection = 0;
        fallingTime = GetRuntime().Time();
    }
    if (isFalling) TrackFall();
    // Walked off an edge: fall from rest rather than with the stick-to-ground speed.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0.0f;
    UpdateCrouchPosture();
    UpdateCameraHeight(GetRuntime().DeltaTime());
    m_PreviouslyGrounded = grounded;
}

void kx_FirstPersonController::Land() {
    m_dipTime = 0.0f;
    PlayOnce(m_LandSound);
    isFalling = false;
    if (FallDamage && hasTouchGround) CheckFallDamage();
    // The body has been on the ground from here on; the first landing after creation is free.
    hasTouchGround = true;
    m_MoveDir.y = 0.0f;
    JumpDirection = 0;
    State = PlayerState::Idle;
    m_Jumping = false;
    kx_EventHandler::OnSmallImpactEvent();
}

void kx_FirstPersonController::TrackFall() {
    const float height = Height();
    if (height == PostGroundVerticalPos) return;
    if (JumpDirection == 1) {
        if (height > PostGroundVerticalPos) {
            PostGroundVerticalPos = height;
        } else {
            HigherPointOnJump = PostGroundVerticalPos;
        }
    } else if (JumpDirection == 0) {
        JumpDirection = height > PostGroundVerticalPos ? 1 : -1;
    }
}

void kx_FirstPersonController::CheckFallDamage() {
    // The landing after a jump pad never hurts.
    if (JumpInmune) {
        JumpInmune = false;
        return;
    }
    if (GetRuntime().Time() - fallingTime <= kMinFallSeconds) return;
    // PostGroundVerticalPos holds the peak of a rising arc too, so landing on a ledge while
    // still rising measures from the real top and not from an older jump.
    const float top =
        JumpDirection == -1 ? PostGroundVerticalPos : std::max(HigherPointOnJump, PostGroundVerticalPos);
    const float percent = FallDamagePercent(top - Height(), SafeFallDistance, DeathFallDistance);
    if (percent <= 0.0f) return;
    ApplyFallDamage(Object(), percent);
    FallDamageTaken.Raise(percent);
}

void kx_FirstPersonController::UpdateCrouchPosture() {
    platform::CharacterController* cc = m_controller.Get();
    if (!cc) return;
    const float height = Crounching ? kCrouchedHeight : kStandingHeight;
    const glm::vec3 centre = Crounching ? kCrouchedCentre : glm::vec3(0.0f);
    // Only on change: a new shape rebuilds the body.
    if (cc->Height() != height) cc->SetHeight(height);
    if (cc->Center() != centre) cc->SetCenter(centre);
}

void kx_FirstPersonController::UpdateCameraHeight(float dt) {
    platform::SceneObject* holder = CameraRoot.Get();
    if (!holder) return;
    const float target = Crounching ? kCrouchedCameraHeight : defaultCameraRPosition.y;
    m_cameraBaseY = glm::mix(m_cameraBaseY, target, std::min(1.0f, dt * kCameraRate));
    if (std::abs(m_cameraBaseY - target) < 1e-3f) m_cameraBaseY = target;
    float dip = 0.0f;
    if (m_dipTime >= 0.0f) {
        m_dipTime += dt;
        const float t = std::min(m_dipTime / kDipSeconds, 1.0f);
        dip = -kDipDepth * std::sin(glm::pi<float>() * t);
        if (t >= 1.0f) m_dipTime = -1.0f;
    }
    glm::vec3 local = holder->GetTransform().LocalPosition();
    local.y = m_cameraBaseY + dip;
    holder->GetTransform().SetLocalPosition(local);
}

}  // namespace skirmish
