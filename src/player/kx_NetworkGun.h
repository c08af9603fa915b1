#pragma once
// A third-person weapon model on a player's body. On the other clients it replays the
// owner's shots and throws as harmless copies: a pooled bullet marked as a network copy, the
// muzzle flash and the fire sound. What it fires comes from the first-person gun it stands
// for when that is there, else from its own fields and the catalogue entry.
#include "match/MatchTypes.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "weapons/BulletData.h"

#include "platform/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

namespace platform {
class AudioSource;
}

class kx_Gun;
class kx_PlayerSync;
struct kx_GunInfo;

class kx_NetworkGun : public platform::Component {
public:
    platform::Handle<kx_Gun> LocalGun;
    std::string Bullet;  // projectile template of a thrown grenade
    std::string MuzzleFlash = "FX_MuzzleFlash";
    platform::Handle<platform::SceneObject> MuzzlePoint;
    platform::Handle<platform::SceneObject> DesactiveOnOffAmmo;
    platform::Handle<platform::SceneObject> LeftHandPosition;
    platform::Handle<platform::AudioSource> Source;
    int WeaponID = -1;
    // Used while no first-person gun stands behind the model.
    std::string BulletName = "bullet";
    float bulletSpeed = 200.0f;
    float maxSpread = 4.0f;
    std::string FireSound;

    BulletData m_BulletData;
    glm::vec3 bulletPosition{0.0f};
    glm::quat bulletRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Replays played, for the HUD's debug line and tests.
    int Replays = 0;

    void Fire(const glm::vec3& hitPoint);
    void GrenadeFire(float s, const glm::vec3& position, const glm::quat& rotation, const glm::vec3& angular);
    void KnifeFire();
    void DesactiveGrenade(bool active);
    void SetUpType();
    int GetWeaponID();
    // The catalogue entry of this model's weapon; entry 0 when the model names none.
    const kx_GunInfo* Info();

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void OnEnable() override;

private:
    kx_PlayerSync* m_PS();
    const std::string& FiredBullet() const;
    float FiredSpeed() const;
    glm::vec3 RootPosition() const;
    void PlayFireSound();

    platform::Handle<kx_PlayerSync> m_sync;
    platform::Handle<platform::SceneObject> m_flash;
    bool m_warned = false;
};

}  // namespace skirmish
