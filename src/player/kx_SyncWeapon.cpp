/*
 * Passes weapon events up the hierarchy to the WeaponSyncTarget found there, with the arguments
 * unchanged. It keeps no state, so the calls need no order among themselves.
 */
#include "player/kx_SyncWeapon.h"

#include "platform/core/SceneObject.h"

namespace skirmish {

// May return null, so each forwarding method tests the result and drops the event when there is no
// target.
WeaponSyncTarget* kx_SyncWeapon::Target() const {
    return Object().GetComponentInParent<WeaponSyncTarget>();
}

void kx_SyncWeapon::Firing(GunType type, const glm::vec3& hit) {
    if (WeaponSyncTarget* target = Target()) target->IsFire(type, hit);
}

void kx_SyncWeapon::FiringGrenade(float spread, const glm::vec3& position, const glm::quat& rotation,
                                  const glm::vec3& angular) {
    if (WeaponSyncTarget* target = Target()) target->IsFireGrenade(spread, position, rotation, angular);
}

void kx_SyncWeapon::SyncOffAmmoGrenade(bool active) {
    if (WeaponSyncTarget* target = Target()) target->SetActiveGrenade(active);
}

void kx_SyncWeapon::SetBlockWeapon(bool isBlock) {
    if (WeaponSyncTarget* target = Target()) target->SetWeaponBlocked(isBlock);
}

void kx_SyncWeapon::SetFPState(PlayerFPState state) {
    if (WeaponSyncTarget* target = Target()) target->SetFPState(state);
}

}  // namespace skirmish
