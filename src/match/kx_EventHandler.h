#pragma once
// The local event bus: things that happen on this client. Each event lives once per runtime,
// so clients sharing a process never hear each other. Subscribe when enabled, unsubscribe
// when disabled; raising an event without subscribers does nothing.
#include "match/EventRecords.h"
#include "platform/core/Event.h"
#include "platform/core/Transform.h"

#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_EventHandler {
public:
    using FallEvent = platform::Event<float>;
    using KillFeedEvent = platform::Event<const std::string&, const std::string&, const std::string&,
                                          const std::string&, int, int>;
    using ItemsPickUp = platform::Event<int>;
    using KitAir = platform::Event<const glm::vec3&, int>;
    using AmmoKit = platform::Event<int, int, int>;
    using NewKill = platform::Event<const LocalKillInfo&>;
    using RoundEnd = platform::Event<>;
    using SmallImpact = platform::Event<>;
    using GetDamage = platform::Event<const DamageData&>;
    using LocalPlayerDeath = platform::Event<>;
    using LocalPlayerSpawn = platform::Event<>;
    using LocalPlayerShake = platform::Event<float, float, float, bool>;
    using EffectChange = platform::Event<bool, bool, bool, bool, bool>;
    using PickUpWeapon = platform::Event<const kx_OnPickUpInfo&>;
    using ChangeWeapon = platform::Event<int>;
    using RemoteActorsChangeEvent = platform::Event<platform::Transform*, bool, bool>;

    // The events of the current runtime.
    static FallEvent& OnFall();
    static KillFeedEvent& OnKillFeed();
    static ItemsPickUp& OnPickUp();
    static KitAir& OnKitAir();
    static AmmoKit& OnKitAmmo();
    static NewKill& OnKill();
    static RoundEnd& OnRoundEnd();
    static SmallImpact& OnSmallImpact();
    static GetDamage& OnDamage();
    static LocalPlayerDeath& OnLocalPlayerDeath();
    static LocalPlayerSpawn& OnLocalPlayerSpawn();
    static LocalPlayerShake& OnLocalPlayerShake();
    static EffectChange& OnEffectChange();
    static PickUpWeapon& OnPickUpGun();
    static ChangeWeapon& OnChangeWeapon();
    static RemoteActorsChangeEvent& RemoteActorsChange();

    // Raising operations, one per event.
    static void EventFall(float m_amount);
    // killer text, victim text, action text, team name, weapon id, headshot marker
    static void KillEvent(const std::string& kl, const std::string& kd, const std::string& hw,
                          const std::string& m_team, int gid, int hs);
    static void PickUpEvent(int Amount);
    static void KitAirEvent(const glm::vec3& m_position, int type);
    static void OnAmmo(int bullets, int Clips, int projectiles);
    static void OnKillEvent(const LocalKillInfo& localKill);
    static void OnRoundEndEvent();
    static void OnSmallImpactEvent();
    static void eDamage(const DamageData& e);
    static void PlayerLocalDeathEvent();
    static void PlayerLocalSpawnEvent();
    // The settings overload: announces the five camera effect switches.
    static void PlayerLocalSpawnEvent(bool chrab, bool anti, bool bloom, bool ssao, bool motionb);
    static void PlayerLocalShakeEvent(float amount, float duration, float intense, bool aim);
    static void SetEffectChange(bool chrab, bool anti, bool bloom, bool ssao, bool motionb);
    static void ePickUpGun(const kx_OnPickUpInfo& e);
    static void ChangeWeaponEvent(int GunID);
    static void OnRemoteActorChange(platform::Transform* actor, bool spawning, bool isRealPlayer);
};

}  // namespace skirmish
