#pragma once
// A bot's gun. Each bot carries several weapons; the master client picks one and tells every
// client ("SyncAIWeapon"). Only the master client fires real bullets and grenades for a bot;
// the other clients replay each shot, reload and throw as a harmless copy ("RpcFire",
// "RpcReload", "FireGrenadeRPC"), so a shot hurts its victim once, not once per client.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "weapons/BulletData.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace skirmish::platform {
class NetworkView;
class Transform;
struct RpcInfo;
}  // namespace skirmish::platform

namespace skirmish {

class BotAgent;
struct kx_GunInfo;

class kx_AIShooterWeapon : public kx_TovoHelper {
public:
    enum class FireReason { Normal = 0, OnMove = 1, Forced = 2 };

    struct AIWeapon {
        std::string Name;
        int GunID = 0;
        int Bullets = 30;
        float AttackRate = 3.0f;
        float Damage = 20.0f;
        std::string BulletName = "Bullet";
        platform::Handle<platform::SceneObject> WeaponObject;  // the model in the bot's hands
        platform::Handle<platform::SceneObject> FirePoint;     // the muzzle
        std::string MuzzleFlash;                               // pool entry, "" for none
        std::string FireAudio;
        std::vector<std::string> ReloadAudio;
        // The catalogue entry of GunID; entry 0 for an id outside the catalogue.
        const kx_GunInfo* Info() const;
    };

    static constexpr float kGrenadeThrowSpeed = 15.0f;

    int Grenades = 3;
    float GrenadeSpeed = 50.0f;
    std::vector<AIWeapon> m_AIWeapons;
    std::string Grenade = "Weapon_FragGrenade";  // template of the thrown grenade
    platform::Handle<platform::SceneObject> GrenadeFirePoint;
    int bullets = 0;
    bool canFire = true;
    double attackTime = 0.0;
    int FollowingShoots = 0;
    bool isFiring = false;
    int WeaponID = -1;
    BulletData m_BulletData;

    // The weapon in use; none until one is chosen.
    const AIWeapon* Weapon() const;
    // The muzzle, or the bot itself while no weapon is chosen.
    platform::Transform& FirePoint() const;
    void Fire(FireReason reason);
    // Choose weapon `ID` of the list; an index outside it is ignored with a warning.
    bool SyncAIWeapon(int ID);

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs(platform::NetworkView& view);
    void OnPlayerEntered(const platform::NetPlayer& player);
    void ReadWeapons(platform::FieldReader& fields);
    void ShowWeaponModel();
    void ShootBullet(const glm::vec3& from, const glm::vec3& at, bool network);
    void PlayShot();
    void Reload();
    void PlayReload(std::function<void()> done);
    void RpcFire(const glm::vec3& pos, const glm::vec3& look);
    void RpcReload();
    void ThrowGrenade(bool network, glm::vec3 velocity, glm::vec3 forward);
    void SetUpperState(int state);
    bool OnMaster() const;

    platform::Handle<BotAgent> m_agent;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    std::vector<platform::SequenceHandle> m_running;
};

// The launch velocity that lands a throw of `speed` from `from` at `target` under `gravity`,
// on the higher arc; a flat throw towards it when the target is out of reach.
glm::vec3 LaunchVelocity(const glm::vec3& from, const glm::vec3& target, const glm::vec3& gravity,
                         float speed);

}  // namespace skirmish
