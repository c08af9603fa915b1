// Aiming, spread and the upper-body state the other clients see.
#include "weapons/kx_Gun.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_SyncWeapon.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {

namespace {

constexpr float kSniperAimSpread = 0.01f;

// Linear step for guns without smoothing: a remaining distance within maxStep returns the target
// itself, so the weapon lands on it exactly and does not overshoot. The zero-distance test keeps
// the division below defined even for a negative step.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    if (distance <= maxStep || distance <= 0.0f) return to;
    return from + delta / distance * maxStep;
}

}  // namespace

void kx_Gun::Aim(float dt) {
    // A reload takes the weapon out of aim although isAimed stays set, so it moves back into aim
    // by itself once the reload ends.
    const bool aimed = isAimed && !isReloading;
    if (aimed) {
        CurrentPos = AimPosition;
        CurrentFog = AimFog;
        const bool sniper = Info.Type == GunType::Sniper;
        // Halves the authored defaults, not the current values: halving baseSpread itself would
        // shrink it further on each call.
        baseSpread = sniper ? kSniperAimSpread : DefaultSpreat * 0.5f;
        maxSpread = sniper ? kSniperAimSpread : DefaultMaxSpread * 0.5f;
    } else {
        CurrentPos = DefaultPos;
        CurrentFog = DefaultFog;
        baseSpread = DefaultSpreat;
        maxSpread = DefaultMaxSpread;
    }
    platform::Transform& self = GetTransform();
    // At the default AimSmooth of 8, a 0.02 s frame covers 0.16 of the remaining way; the clamp
    // stops a 0.2 s frame, which gives 1.6, from swinging past the target.
    const float step = std::clamp(dt * AimSmooth, 0.0f, 1.0f);
    self.SetLocalPosition(useSmooth ? glm::mix(self.LocalPosition(), CurrentPos, step)
                                    : MoveTowards(self.LocalPosition(), CurrentPos, dt * AimSmooth));
    if (BlockAimFoV) return;
    platform::Camera* eye = m_playerCamera.Get();
    if (!eye) return;
    const kx_FirstPersonController* controller = Controller();
    const float target = CurrentFog + (controller ? controller->RunFov : 0.0f);
    const float factor = std::clamp(useSmooth ? dt * AimSmooth * 3.0f : dt * AimSmooth, 0.0f, 1.0f);
    eye->fieldOfView = glm::mix(eye->fieldOfView, target, factor);
}

void kx_Gun::UpdateSpread() {
    // Steps per frame, as the weapons were tuned.
    const bool crouching = IsCrouching();
    if (isFiring) {
        spread += crouching ? spreadPerSecond * 0.5f : spreadPerSecond;
    } else {
        spread -= decreaseSpreadPerSec;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    spread = std::clamp(spread, BaseSpread(), std::max(BaseSpread(), maxSpread));
}

PlayerFPState kx_Gun::CurrentFPState() const {
    // The order of the tests is the priority: firing outranks aiming, a reload masks both, and
    // running shows only when none of them applies.
    if (isFiring && !isReloading) return isAimed ? PlayerFPState::FireAiming : PlayerFPState::Firing;
    if (isAimed && !isReloading) return PlayerFPState::Aiming;
    if (isReloading) return PlayerFPState::Reloading;
    const kx_FirstPersonController* controller = Controller();
    if (controller && controller->State == PlayerState::Running) return PlayerFPState::Running;
    return PlayerFPState::Idle;
}

void kx_Gun::SyncState() {
    FPState = CurrentFPState();
    if (kx_SyncWeapon* sync = m_sync.Get()) sync->SetFPState(FPState);
}

void kx_Gun::SetToAim() {
    GetTransform().SetLocalPosition(AimPosition);
}

}  // namespace skirmish
