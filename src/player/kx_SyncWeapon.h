#pragma once
// Sits on the first-person weapon holder and hands every weapon event to the player's
// network side, which sends it to the other clients. Without that side (a practice scene
// offline) the events go nowhere.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace skirmish {

// What the player's network side takes from the weapons; the player sync implements it.
class WeaponSyncTarget {
public:
    virtual ~WeaponSyncTarget() = default;
    virtual void IsFire(GunType type, const glm::vec3& hitPosition) = 0;
    virtual void IsFireGrenade(float spread, const glm::vec3& position, const glm::quat& rotation,
                               const glm::vec3& angular) = 0;
    virtual void SetActiveGrenade(bool active) = 0;
    virtual void SetWeaponBlocked(bool isBlocked) = 0;
    // Written by the weapon in hand every frame.
    virtual void SetFPState(PlayerFPState state) = 0;
};

class kx_SyncWeapon : public platform::Component {
public:
    void Firing(GunType type, const glm::vec3& hit);
    void FiringGrenade(float spread, const glm::vec3& position, const glm::quat& rotation,
                       const glm::vec3& angular);
    void SyncOffAmmoGrenade(bool active);
    void SetBlockWeapon(bool isBlock);
    void SetFPState(PlayerFPState state);

    bool HasTarget() const { return Target() != nullptr; }

private:
    // Looked up on every call: the network side may come and go with the player's copy.
    WeaponSyncTarget* Target() const;
};

}  // namespace skirmish
