/*
 * Turns shots into a pitch of a pivot placed above this object. Kick raises the wanted angle
 * Recoil; each frame Update looks up the held gun, and Step moves m_shown towards that angle or
 * back to zero and writes it to the pivot. Start has to create the pivot before anything can be
 * seen to move.
 */
#include "weapons/kx_Recoil.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "weapons/kx_Gun.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>

namespace skirmish {

void kx_Recoil::ReadFields(platform::FieldReader& fields) {
    fields.Read("MaxRecoil", MaxRecoil);
    fields.Read("RecoilSpeed", RecoilSpeed);
}

// The pivot takes over this object's parent and local pose before the object moves below it with a
// zero pose, so the picture does not change.
void kx_Recoil::Start() {
    platform::Transform& self = GetTransform();
    platform::SceneObject& pivot = GetScene().CreateObject("Recoil", self.Parent());
    pivot.SetLayer(Object().Layer());
    platform::Transform& pivotTransform = pivot.GetTransform();
    pivotTransform.SetLocalPosition(self.LocalPosition());
    pivotTransform.SetLocalRotation(self.LocalRotation());
    self.SetParent(&pivotTransform, false);
    self.SetLocalPosition(glm::vec3(0.0f));
    self.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    RecoilRot = pivotTransform.LocalRotation();
    m_Transform = pivot;
}

void kx_Recoil::Kick(float amount, float speed) {
    Recoil = std::clamp(Recoil + amount, 0.0f, MaxRecoil);
    RecoilSpeed = speed;
}

void kx_Recoil::Step(float dt, bool firing) {
    // Capped at 1 so that a long frame lands on the target instead of overshooting: at speed 2,
    // 0.02 s gives 0.04, and 0.8 s gives 1 rather than 1.6.
    const float factor = std::clamp(dt * RecoilSpeed, 0.0f, 1.0f);
    if (firing) {
        m_shown += (Recoil - m_shown) * factor;
    } else {
        // At rest the kick settles with what the pivot shows.
        m_shown -= m_shown * factor;
        // Drops the part not yet shown: with 4 wanted, 1 shown and a factor of 0.04, both become
        // 0.96, and the next kick adds to that.
        Recoil = m_shown;
    }
    if (platform::SceneObject* pivot = m_Transform.Get()) {
        const glm::quat kick = glm::angleAxis(glm::radians(-m_shown), glm::vec3(1.0f, 0.0f, 0.0f));
        pivot->GetTransform().SetLocalRotation(RecoilRot * kick);
    }
}

kx_Gun* kx_Recoil::CurrentGun() const {
    // The held weapon is the one active gun below the pivot.
    return Object().GetComponentInChildren<kx_Gun>();
}

void kx_Recoil::Update() {
    const kx_Gun* gun = CurrentGun();
    // Without a gun the pivot stays at its last angle.
    if (!gun) return;
    Step(GetRuntime().DeltaTime(), gun->isFiring);
}

}  // namespace skirmish
