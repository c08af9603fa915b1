/*
 * Replays another player's shots, throws and knife attacks on a third-person weapon model. Awake
 * pairs the model with the first-person gun of the same id, and the replays then take their sound,
 * speed and templates from that gun, or from the model's own fields when there is none. Enabling
 * the object passes the catalogue's weapon type to the kx_PlayerSync on the root. Fire borrows its
 * bullet from the pool while GrenadeFire instantiates a new object, and both hand over a
 * BulletData marked isNetwork.
 */
#include "player/kx_NetworkGun.h"

#include "match/kx_GameData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Effects.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerSync.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_Projectile.h"

#include <glm/geometric.hpp>

namespace skirmish {

void kx_NetworkGun::ReadFields(platform::FieldReader& fields) {
    fields.Read("LocalGun", LocalGun);
    fields.Read("Bullet", Bullet);
    fields.Read("MuzzleFlash", MuzzleFlash);
    fields.Read("MuzzlePoint", MuzzlePoint);
    fields.Read("DesactiveOnOffAmmo", DesactiveOnOffAmmo);
    fields.Read("LeftHandPosition", LeftHandPosition);
    fields.Read("Source", Source);
    fields.Read("WeaponID", WeaponID);
    fields.Read("BulletName", BulletName);
    fields.Read("bulletSpeed", bulletSpeed);
    fields.Read("maxSpread", maxSpread);
    fields.Read("FireSound", FireSound);
}

void kx_NetworkGun::Awake() {
    if (!LocalGun) {
        // The first-person gun of the same weapon on this player, when the player has one.
        for (kx_Gun* gun : GetTransform().Root().Object().GetComponentsInChildren<kx_Gun>(true)) {
            // The id test keeps a model without an id from pairing with a gun that has none
            // either. The loop runs to its end, so among guns with an equal id the last one wins.
            if (WeaponID >= 0 && gun->GunID == WeaponID) LocalGun.Reset(gun);
        }
    }
    if (!LocalGun && WeaponID < 0)
        platform::LogError("This tpv weapon: {} has not been defined!", Object().Name());
}

void kx_NetworkGun::OnEnable() {
    SetUpType();
}

kx_PlayerSync* kx_NetworkGun::m_PS() {
    // The lookup repeats while the handle is empty, so a sync component that appears later is
    // still found.
    if (!m_sync) m_sync.Reset(GetTransform().Root().Object().GetComponent<kx_PlayerSync>());
    return m_sync.Get();
}

int kx_NetworkGun::GetWeaponID() {
    // The id is stored, so it stays known even if the gun handle empties later.
    if (WeaponID == -1 && LocalGun) WeaponID = LocalGun->GunID;
    return WeaponID;
}

const kx_GunInfo* kx_NetworkGun::Info() {
    const kx_GameData* data = kx_GameData::Instance();
    if (!data) return nullptr;
    const int id = GetWeaponID();
    return data->GetWeapon(id < 0 ? 0 : id);
}

void kx_NetworkGun::SetUpType() {
    kx_PlayerSync* sync = m_PS();
    const kx_GunInfo* info = Info();
    if (!sync || !info) return;
    sync->SetNetworkWeapon(info->Type);
}

// Returns a reference into the gun or into this component, so use it before either can go away.
const std::string& kx_NetworkGun::FiredBullet() const {
    return LocalGun ? LocalGun->BulletName : BulletName;
}

float kx_NetworkGun::FiredSpeed() const {
    return LocalGun ? LocalGun->bulletSpeed : bulletSpeed;
}

glm::vec3 kx_NetworkGun::RootPosition() const {
    return GetTransform().Root().Position();
}

void kx_NetworkGun::Fire(const glm::vec3& hitPoint) {
    if (GetWeaponID() < 0) return;
    platform::Runtime& runtime = GetRuntime();
    platform::Transform& from = MuzzlePoint ? MuzzlePoint->GetTransform() : GetTransform();
    const glm::vec3 start = from.Position();
    const std::string& flash =
        LocalGun && !LocalGun->muzzleFlash.empty() ? LocalGun->muzzleFlash : MuzzleFlash;
    if (!flash.empty()) platform::ReplayEffect(runtime, m_flash, flash, from);
    const glm::vec3 along = hitPoint - start;
    bulletPosition = start;
    // Normalising a zero vector gives NaN. A hit point within 0.0001 units of the muzzle (1e-8
    // squared) therefore takes the muzzle's own rotation.
    bulletRotation =
        glm::dot(along, along) > 1e-8f ? platform::LookRotation(glm::normalize(along)) : from.Rotation();
    // Counted before the pool is asked, so a shot that gets no bullet still counts and still
    // sounds.
    ++Replays;
    kx_ObjectPooling* pool = kx_ObjectPooling::Instance();
    platform::SceneObject* bullet =
        pool ? pool->Instantiate(FiredBullet(), bulletPosition, bulletRotation) : nullptr;
    if (kx_Bullet* shot = bullet ? bullet->GetComponent<kx_Bullet>() : nullptr) {
        // The record is a member reused for each shot; the reset stops values of the previous shot
        // from carrying over.
        m_BulletData = BulletData{};
        m_BulletData.Speed = FiredSpeed();
        // The bullet starts at the muzzle, but its data carries the position of the player's root.
        m_BulletData.Position = RootPosition();
        m_BulletData.WeaponID = GetWeaponID();
        m_BulletData.isNetwork = true;
        shot->SetUp(m_BulletData);
    }
    PlayFireSound();
}

void kx_NetworkGun::GrenadeFire(float s, const glm::vec3& position, const glm::quat& rotation,
                                const glm::vec3& angular) {
    const std::string& projectile = LocalGun && !LocalGun->grenade.empty() ? LocalGun->grenade : Bullet;
    if (projectile.empty() || GetWeaponID() < 0) return;
    auto made = GetRuntime().Content().Instantiate(projectile, position, rotation);
    if (!made)
        return platform::LogWarning("No grenade to throw for {}: {}", Object().Name(),
                                    made.Error().ToString());
    ++Replays;
    platform::SceneObject* thrown = made.Value().Get();
    BulletData data;
    data.MaxSpread = LocalGun ? LocalGun->maxSpread : maxSpread;
    data.Spread = s;
    data.Speed = FiredSpeed();
    data.Position = RootPosition();
    data.WeaponID = GetWeaponID();
    data.isNetwork = true;
    // An object without a Rigidbody or a kx_Projectile skips that step, and the throw still
    // sounds.
    if (platform::Rigidbody* body = thrown ? thrown->GetComponent<platform::Rigidbody>() : nullptr)
        body->SetAngularVelocity(angular);
    if (kx_Projectile* grenade = thrown ? thrown->GetComponent<kx_Projectile>() : nullptr)
        grenade->SetUp(data);
    PlayFireSound();
}

void kx_NetworkGun::KnifeFire() {
    ++Replays;
    PlayFireSound();
}

// The flag goes straight to the mesh: true shows it and false hides it.
void kx_NetworkGun::DesactiveGrenade(bool active) {
    if (platform::SceneObject* mesh = DesactiveOnOffAmmo.Get()) mesh->SetActive(active);
}

void kx_NetworkGun::PlayFireSound() {
    platform::AudioSource* source = Source.Get();
    // A paired gun's clip is used even when it is empty, so a silent gun stays silent. The muzzle
    // flash differs: an empty name there falls back to the model's own.
    const std::string& clip = LocalGun ? LocalGun->FireSound : FireSound;
    if (!source || clip.empty()) return;
    source->PlayOneShot(clip);
}

}  // namespace skirmish
