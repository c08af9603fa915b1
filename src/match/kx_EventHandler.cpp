/*
 * Keeps one set of event objects per runtime and hands them out by reference. Raisers and
 * subscribers go through the same accessors, so both meet at the same object. The runtime that is
 * current at the moment of the call decides which set is used, so both sides have to run under the
 * same one.
 */
#include "match/kx_EventHandler.h"

#include "platform/core/RuntimeLocal.h"

namespace skirmish {
namespace {

// One struct, so a single runtime-local slot covers the whole bus. A new event needs a member
// here, an accessor and a raising function.
struct BusEvents {
    kx_EventHandler::FallEvent fall;
    kx_EventHandler::KillFeedEvent killFeed;
    kx_EventHandler::ItemsPickUp pickUp;
    kx_EventHandler::KitAir kitAir;
    kx_EventHandler::AmmoKit kitAmmo;
    kx_EventHandler::NewKill kill;
    kx_EventHandler::RoundEnd roundEnd;
    kx_EventHandler::SmallImpact smallImpact;
    kx_EventHandler::GetDamage damage;
    kx_EventHandler::LocalPlayerDeath localPlayerDeath;
    kx_EventHandler::LocalPlayerSpawn localPlayerSpawn;
    kx_EventHandler::LocalPlayerShake localPlayerShake;
    kx_EventHandler::EffectChange effectChange;
    kx_EventHandler::PickUpWeapon pickUpGun;
    kx_EventHandler::ChangeWeapon changeWeapon;
    kx_EventHandler::RemoteActorsChangeEvent remoteActorsChange;
};

const platform::RuntimeLocal<BusEvents> g_events;

// Looked up again on each call. Keeping the reference in a static would tie later callers to the
// first runtime.
BusEvents& Events() {
    return g_events.Get();
}

}  // namespace

// Returned by reference because a subscription has to attach to the very object that is raised
// later; the same holds for the accessors below.
kx_EventHandler::FallEvent& kx_EventHandler::OnFall() {
    return Events().fall;
}
kx_EventHandler::KillFeedEvent& kx_EventHandler::OnKillFeed() {
    return Events().killFeed;
}
kx_EventHandler::ItemsPickUp& kx_EventHandler::OnPickUp() {
    return Events().pickUp;
}
kx_EventHandler::KitAir& kx_EventHandler::OnKitAir() {
    return Events().kitAir;
}
kx_EventHandler::AmmoKit& kx_EventHandler::OnKitAmmo() {
    return Events().kitAmmo;
}
kx_EventHandler::NewKill& kx_EventHandler::OnKill() {
    return Events().kill;
}
kx_EventHandler::RoundEnd& kx_EventHandler::OnRoundEnd() {
    return Events().roundEnd;
}
kx_EventHandler::SmallImpact& kx_EventHandler::OnSmallImpact() {
    return Events().smallImpact;
}
kx_EventHandler::GetDamage& kx_EventHandler::OnDamage() {
    return Events().damage;
}
kx_EventHandler::LocalPlayerDeath& kx_EventHandler::OnLocalPlayerDeath() {
    return Events().localPlayerDeath;
}
kx_EventHandler::LocalPlayerSpawn& kx_EventHandler::OnLocalPlayerSpawn() {
    return Events().localPlayerSpawn;
}
kx_EventHandler::LocalPlayerShake& kx_EventHandler::OnLocalPlayerShake() {
    return Events().localPlayerShake;
}
kx_EventHandler::EffectChange& kx_EventHandler::OnEffectChange() {
    return Events().effectChange;
}
kx_EventHandler::PickUpWeapon& kx_EventHandler::OnPickUpGun() {
    return Events().pickUpGun;
}
kx_EventHandler::ChangeWeapon& kx_EventHandler::OnChangeWeapon() {
    return Events().changeWeapon;
}
kx_EventHandler::RemoteActorsChangeEvent& kx_EventHandler::RemoteActorsChange() {
    return Events().remoteActorsChange;
}

void kx_EventHandler::EventFall(float m_amount) {
    OnFall().Raise(m_amount);
}

// The first four arguments share one type, so the compiler cannot catch a swapped order. Keep it
// the same here, in KillFeedEvent and in the handlers.
void kx_EventHandler::KillEvent(const std::string& kl, const std::string& kd, const std::string& hw,
                                const std::string& m_team, int gid, int hs) {
    OnKillFeed().Raise(kl, kd, hw, m_team, gid, hs);
}

void kx_EventHandler::PickUpEvent(int Amount) {
    OnPickUp().Raise(Amount);
}
void kx_EventHandler::KitAirEvent(const glm::vec3& m_position, int type) {
    OnKitAir().Raise(m_position, type);
}
// Raises the event despite the "On" prefix; subscribers use OnKitAmmo.
void kx_EventHandler::OnAmmo(int bullets, int Clips, int projectiles) {
    OnKitAmmo().Raise(bullets, Clips, projectiles);
}
void kx_EventHandler::OnKillEvent(const LocalKillInfo& localKill) {
    OnKill().Raise(localKill);
}
void kx_EventHandler::OnRoundEndEvent() {
    OnRoundEnd().Raise();
}
void kx_EventHandler::OnSmallImpactEvent() {
    OnSmallImpact().Raise();
}
void kx_EventHandler::eDamage(const DamageData& e) {
    OnDamage().Raise(e);
}
void kx_EventHandler::PlayerLocalDeathEvent() {
    OnLocalPlayerDeath().Raise();
}
// kx_GameManager raises this after it has stored the new character, so handlers can already look
// it up.
void kx_EventHandler::PlayerLocalSpawnEvent() {
    OnLocalPlayerSpawn().Raise();
}
// Reaches OnEffectChange, not the spawn event, so spawn handlers do not hear this overload.
void kx_EventHandler::PlayerLocalSpawnEvent(bool chrab, bool anti, bool bloom, bool ssao, bool motionb) {
    OnEffectChange().Raise(chrab, anti, bloom, ssao, motionb);
}
void kx_EventHandler::PlayerLocalShakeEvent(float amount, float duration, float intense, bool aim) {
    OnLocalPlayerShake().Raise(amount, duration, intense, aim);
}
void kx_EventHandler::SetEffectChange(bool chrab, bool anti, bool bloom, bool ssao, bool motionb) {
    OnEffectChange().Raise(chrab, anti, bloom, ssao, motionb);
}
void kx_EventHandler::ePickUpGun(const kx_OnPickUpInfo& e) {
    OnPickUpGun().Raise(e);
}
void kx_EventHandler::ChangeWeaponEvent(int GunID) {
    OnChangeWeapon().Raise(GunID);
}
// kx_GameManager listens to this to keep its actor list: spawning adds or revives an entry,
// otherwise the entry is marked dead.
void kx_EventHandler::OnRemoteActorChange(platform::Transform* actor, bool spawning, bool isRealPlayer) {
    RemoteActorsChange().Raise(actor, spawning, isRealPlayer);
}

}  // namespace skirmish
