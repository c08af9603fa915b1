/*
 * Arms a bot, fires its bullets and grenades and plays its reloads. The master picks a weapon and
 * "SyncAIWeapon" sets it on every copy; after that Fire is the single entry, and it does nothing
 * except on the master. Each shot, reload and throw is repeated to the other clients by a call
 * that shows it there, bullets without damage. WeaponID, bullets, canFire and attackTime hold the
 * state between shots: a spent magazine clears canFire, and the end of the reload sets it again.
 * Delayed steps are kept in m_running so that disabling the bot stops them.
 */
#include "bots/kx_AIShooterWeapon.h"

#include "bots/BotAgent.h"
#include "match/kx_GameData.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "view/WeaponModels.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_Projectile.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {

using platform::RpcSender;
using platform::RpcTarget;

namespace {

// Below this distance to the target the bot does not consider a grenade.
constexpr float kGrenadeRange = 12.0f;
// Shots that must have been counted in FollowingShoots before a throw is considered.
constexpr int kGrenadeBurst = 6;
// Seconds between the start of the throwing animation and the grenade leaving the hand.
constexpr float kGrenadeWindUp = 0.7f;
// Pause after a throw, in seconds. It is longer than the wind-up, so the count of grenades is
// already lowered when the next throw is weighed.
constexpr float kAfterGrenade = 3.3f;
constexpr float kReloadStart = 0.25f;
constexpr float kReloadClipGap = 0.5f;
constexpr float kGrenadeTorque = -5500.0f;

// Searches depth first and tests the starting transform itself, so the first match in child order
// wins; null if no name fits.
platform::Transform* FindBone(platform::Transform& from, std::string_view name) {
    if (from.Object().Name() == name) return &from;
    for (platform::Transform* child : from.Children()) {
        if (platform::Transform* found = FindBone(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Finds the velocity of the given speed that carries a body from `from` to `target` under constant
// gravity. Putting v = d/t - g*t/2 into |v| = speed gives a quadratic in t squared, with b and the
// discriminant below as its parts. If it has no solution, the target is out of reach and a plain
// lob is returned.
glm::vec3 LaunchVelocity(const glm::vec3& from, const glm::vec3& target, const glm::vec3& gravity,
                         float speed) {
    const glm::vec3 d = target - from;
    const float speed2 = speed * speed;
    const float g2 = glm::dot(gravity, gravity);
    const float b = speed2 + glm::dot(d, gravity);
    const float discriminant = b * b - g2 * glm::dot(d, d);
    if (discriminant >= 0.0f && g2 > 0.0f) {
        // The plus sign picks the longer flight, the high arc. With speed 25, gravity 10 down and
        // a target 60 away on the level, b is 625 and the root 175, so t is 4 and the result is 15
        // across and 20 up; the minus sign would give the flatter 3 second throw.
        const float t = std::sqrt(2.0f * (b + std::sqrt(discriminant)) / g2);
        return d / t - gravity * t / 2.0f;
    }
    // Out of reach or without gravity: throw towards the target with a fixed upward share. A level
    // target at speed 10 gives 10 across and 7 up. The length test avoids normalizing a zero
    // vector.
    glm::vec3 flat = glm::length(d) > 0.0f ? glm::normalize(d) : platform::kUp;
    flat.y = 0.7f;
    return flat * speed;
}

// Null without game data, so the callers fall back to the weapon's own name or skip what needs the
// catalogue.
const kx_GunInfo* kx_AIShooterWeapon::AIWeapon::Info() const {
    const kx_GameData* data = kx_GameData::Instance();
    return data ? data->GetWeapon(GunID) : nullptr;
}

void kx_AIShooterWeapon::ReadFields(platform::FieldReader& fields) {
    fields.Read("Grenades", Grenades);
    fields.Read("GrenadeSpeed", GrenadeSpeed);
    fields.Read("Grenade", Grenade);
    fields.Read("GrenadeFirePoint", GrenadeFirePoint);
    ReadWeapons(fields);
}

// Reads the weapon list by hand because its entries are objects. Each entry has its own reader,
// whose errors are passed on to `fields` so that they are reported with the rest. A missing list
// leaves the bot unarmed, which Start and Weapon() allow for.
void kx_AIShooterWeapon::ReadWeapons(platform::FieldReader& fields) {
    const nlohmann::json* list = fields.Raw("m_AIWeapons");
    if (!list) return;
    if (!list->is_array()) return fields.Fail("m_AIWeapons", "expected a list of weapons");
    for (const nlohmann::json& entry : *list) {
        platform::FieldReader weapon(entry, fields.File(), fields.PathOf("m_AIWeapons"));
        AIWeapon w;
        weapon.Read("Name", w.Name);
        weapon.Read("GunID", w.GunID);
        weapon.Read("Bullets", w.Bullets);
        weapon.Read("AttackRate", w.AttackRate);
        weapon.Read("Damage", w.Damage);
        weapon.Read("BulletName", w.BulletName);
        weapon.Read("MuzzleFlash", w.MuzzleFlash);
        weapon.Read("FireAudio", w.FireAudio);
        weapon.Read("ReloadAudio", w.ReloadAudio);
        weapon.CheckUnknownFields();
        for (const platform::AssetError& error : weapon.Errors()) fields.Fail("m_AIWeapons", error.message);
        // Fire takes one bullet off before it tests for an empty magazine, so a weapon has to
        // start with at least one.
        if (w.Bullets < 1) fields.Fail("m_AIWeapons", "a weapon needs at least one bullet");
        m_AIWeapons.push_back(std::move(w));
    }
}

void kx_AIShooterWeapon::Awake() {
    m_agent = Object().GetComponent<BotAgent>();
    if (platform::NetworkView* view = photonView()) RegisterRpcs(*view);
    if (platform::NetworkClient* client = Client()) {
        m_playerEntered = {client->OnPlayerEnteredRoom,
                           [this](const platform::NetPlayer& player) { OnPlayerEntered(player); }};
    }
    platform::Transform* hand = FindBone(GetTransform(), "Hand.R");
    for (AIWeapon& weapon : m_AIWeapons) {
        // A model that is already assigned is kept, and a rig without the hand bone goes without
        // models; FirePoint() then falls back to the bot's own transform.
        if (weapon.WeaponObject || !hand) continue;
        const kx_GunInfo* info = weapon.Info();
        weapon.WeaponObject = AttachThirdPersonWeapon(*hand, info ? info->Name : weapon.Name);
        if (platform::SceneObject* model = weapon.WeaponObject.Get()) {
            if (platform::Transform* muzzle = model->GetTransform().Find("Muzzle"))
                weapon.FirePoint = muzzle->Object();
            // All models start hidden; ShowWeaponModel reveals the chosen one once SyncAIWeapon
            // has set WeaponID.
            model->SetActive(false);
        }
    }
}

void kx_AIShooterWeapon::RegisterRpcs(platform::NetworkView& view) {
    view.RegisterRpc(*this, "SyncAIWeapon", RpcSender::MasterClient,
                     [this](std::int32_t id) { SyncAIWeapon(id); });
    view.RegisterRpc(*this, "RpcFire", RpcSender::MasterClient,
                     [this](glm::vec3 pos, glm::vec3 look) { RpcFire(pos, look); });
    view.RegisterRpc(*this, "RpcReload", RpcSender::MasterClient, [this] { RpcReload(); });
    view.RegisterRpc(
        *this, "FireGrenadeRPC", RpcSender::MasterClient,
        [this](glm::vec3 velocity, glm::vec3 forward) { ThrowGrenade(true, velocity, forward); });
}

// Setting attackTime to the present lets the first shot go at once. The master sends its pick to
// itself as well, because SyncAIWeapon is what fills the magazine and shows the model.
void kx_AIShooterWeapon::Start() {
    attackTime = GetRuntime().Time();
    if (!OnMaster() || m_AIWeapons.empty()) return;
    WeaponID = GetRuntime().Rand().Range(0, static_cast<int>(m_AIWeapons.size()));
    if (platform::NetworkView* view = photonView()) view->Rpc("SyncAIWeapon", RpcTarget::All, {WeaponID});
}

// Stops pending reload steps, sounds and grenade wind-ups, whose callbacks would otherwise still
// run for a disabled bot.
void kx_AIShooterWeapon::OnDisable() {
    for (platform::SequenceHandle& running : m_running) running.Cancel();
    m_running.clear();
}

bool kx_AIShooterWeapon::OnMaster() const {
    const platform::NetworkClient* client = Client();
    return client && client->InRoom() && client->IsMasterClient();
}

// "SyncAIWeapon" is not buffered, so a newcomer gets the choice from the master directly. A
// negative WeaponID means that none has been made yet.
void kx_AIShooterWeapon::OnPlayerEntered(const platform::NetPlayer& player) {
    if (WeaponID < 0 || player.IsLocal || !OnMaster()) return;
    if (platform::NetworkView* view = photonView())
        view->RpcTo("SyncAIWeapon", player.ActorNumber, {WeaponID});
}

// Null until a valid weapon is chosen; methods here test for it rather than index the list
// themselves.
const kx_AIShooterWeapon::AIWeapon* kx_AIShooterWeapon::Weapon() const {
    if (WeaponID < 0 || WeaponID >= static_cast<int>(m_AIWeapons.size())) return nullptr;
    return &m_AIWeapons[static_cast<std::size_t>(WeaponID)];
}

platform::Transform& kx_AIShooterWeapon::FirePoint() const {
    const AIWeapon* weapon = Weapon();
    return weapon && weapon->FirePoint ? weapon->FirePoint->GetTransform() : GetTransform();
}

// An index outside the list is refused and the present weapon stays. A valid one also fills the
// magazine, so sending the same index again acts as an instant refill.
bool kx_AIShooterWeapon::SyncAIWeapon(int ID) {
    if (ID < 0 || ID >= static_cast<int>(m_AIWeapons.size())) {
        platform::LogWarning("\"SyncAIWeapon\" on {}: weapon {} is not one of its {}", Object().Name(), ID,
                             m_AIWeapons.size());
        return false;
    }
    WeaponID = ID;
    bullets = m_AIWeapons[static_cast<std::size_t>(ID)].Bullets;
    ShowWeaponModel();
    if (const kx_GunInfo* info = m_AIWeapons[static_cast<std::size_t>(ID)].Info()) {
        if (auto* animator = Object().GetComponentInChildren<platform::Animator>())
            animator->SetInteger("GunType", static_cast<int>(info->Type));
    }
    return true;
}

void kx_AIShooterWeapon::ShowWeaponModel() {
    for (std::size_t i = 0; i < m_AIWeapons.size(); ++i) {
        if (platform::SceneObject* model = m_AIWeapons[i].WeaponObject.Get())
            model->SetActive(static_cast<int>(i) == WeaponID);
    }
}

// The code here passes 1 for a shot, 2 for a reload or throw, and 0 when a reload has ended.
void kx_AIShooterWeapon::SetUpperState(int state) {
    if (auto* animator = Object().GetComponentInChildren<platform::Animator>())
        animator->SetInteger("UpperState", state);
}

// One attempt to shoot, which may end in a grenade, a bullet or nothing. The guards come first,
// then the grenade chance, then the shot with its pause, and last the choice between reloading and
// a random rest.
void kx_AIShooterWeapon::Fire(FireReason reason) {
    // Only the master's bullets are real; a copy that fired too would hurt the victim again.
    const BotAgent* agent = m_agent.Get();
    const AIWeapon* weapon = Weapon();
    if (!OnMaster() || !canFire || !agent || !weapon || agent->death || agent->ObstacleBetweenTarget) return;
    // A normal shot needs the target in front; the other reasons may fire without that.
    if (reason == FireReason::Normal && !agent->playerInFront) return;
    platform::Runtime& runtime = GetRuntime();
    const double now = runtime.Time();
    if (now < attackTime) return;
    // The random test comes last, so it is drawn only when a throw is possible, and it succeeds
    // about 7 times in 100.
    if (Grenades >= 1 && agent->TargetDistance >= kGrenadeRange && FollowingShoots >= kGrenadeBurst &&
        runtime.Rand().Range(0, 200) >= 186) {
        ThrowGrenade(false, {}, {});
        // Must follow ThrowGrenade, which sets attackTime to the much shorter pause of the weapon.
        attackTime = now + kAfterGrenade;
        return;
    }
    SetUpperState(1);
    float pause = weapon->AttackRate;
    // Firing on the move is slower: an AttackRate of 0.2 gives a pause between 0.4 and 1 second.
    if (reason == FireReason::OnMove)
        pause = runtime.Rand().Range(2.0f * weapon->AttackRate, 5.0f * weapon->AttackRate);
    attackTime = now + pause;
    const glm::vec3 muzzle = FirePoint().Position();
    // The same muzzle and aim point go to the local bullet and to "RpcFire", so the other clients
    // draw the shot along the same line.
    ShootBullet(muzzle, agent->TargetPosition, false);
    bullets -= 1;
    FollowingShoots += 1;
    if (platform::NetworkView* view = photonView())
        view->Rpc("RpcFire", RpcTarget::Others, {muzzle, agent->TargetPosition});
    if (bullets < 1) {
        // Blocks every further shot until the end of Reload sets it back, so only one reload can
        // run at a time.
        canFire = false;
        Reload();
    } else if (FollowingShoots > 5 && runtime.Rand().Range(0, 15) > 12) {
        // After at least six counted shots the bot now and then rests: the count starts again and
        // up to 5 seconds are added on top of the normal pause. This also puts off the next
        // grenade, which needs the same count.
        FollowingShoots = 0;
        attackTime += runtime.Rand().Range(0.01f, 5.0f);
    }
    isFiring = true;
}

// Serves both the real bullet and its picture on other clients. With `network` set the pool entry
// is the common "bullet", the damage is 0 and no shooter is attached. Without a weapon, a pool or
// a usable pooled object nothing is fired, nor is the sound played.
void kx_AIShooterWeapon::ShootBullet(const glm::vec3& from, const glm::vec3& at, bool network) {
    const AIWeapon* weapon = Weapon();
    kx_ObjectPooling* pool = kx_ObjectPooling::Instance();
    if (!weapon || !pool) return;
    const std::string entry = network ? std::string("bullet") : weapon->BulletName;
    platform::SceneObject* shot = pool->Instantiate(entry, from, GetTransform().Root().Rotation());
    kx_Bullet* bullet = shot ? shot->GetComponent<kx_Bullet>() : nullptr;
    if (!bullet) return;
    // A shot with equal start and aim has no direction to look along, so it keeps the rotation of
    // the bot's root.
    if (glm::length(at - from) > 0.0f) shot->GetTransform().SetRotation(platform::LookRotation(at - from));
    const kx_GunInfo* info = weapon->Info();
    // The record is a member used again for every shot; clearing it keeps values of the last shot
    // out of this one.
    m_BulletData = {};
    m_BulletData.WeaponName = info ? info->Name : weapon->Name;
    m_BulletData.Damage = network ? 0.0f : weapon->Damage;
    m_BulletData.Position = GetTransform().Position();
    m_BulletData.MaxSpread = 3.0f;
    m_BulletData.Spread = 2.0f;
    m_BulletData.Speed = 200.0f;
    m_BulletData.LifeTime = 10.0f;
    m_BulletData.WeaponID = weapon->GunID;
    m_BulletData.isNetwork = network;
    bullet->SetUp(m_BulletData);
    if (!network) {
        const BotAgent* agent = m_agent.Get();
        const platform::NetworkView* view = photonView();
        // Names the shooter's view and team so that a hit can be credited to the bot; -1 stands
        // for no view.
        bullet->AISetUp(agent ? agent->AIName : Object().Name(), view ? view->ViewID() : -1,
                        agent ? agent->AITeam : Team::None);
    }
    PlayShot();
}

// Plays on the master and on the copies alike, as both go through ShootBullet. A weapon with no
// clip or no flash skips that part.
void kx_AIShooterWeapon::PlayShot() {
    const AIWeapon* weapon = Weapon();
    if (!weapon) return;
    if (!weapon->FireAudio.empty())
        platform::Audio::Of(GetRuntime()).PlayClipAtPoint(weapon->FireAudio, FirePoint().Position(), 1.0f);
    if (!weapon->MuzzleFlash.empty()) {
        if (kx_ObjectPooling* pool = kx_ObjectPooling::Instance())
            pool->Instantiate(weapon->MuzzleFlash, FirePoint().Position(), FirePoint().Rotation());
    }
}

// A copy that has not yet been told its weapon drops the shot, since there is no model or muzzle
// to show it from.
void kx_AIShooterWeapon::RpcFire(const glm::vec3& pos, const glm::vec3& look) {
    if (!Weapon()) return;
    SetUpperState(1);
    ShootBullet(pos, look, true);
}

// The other clients are told at once, while the master waits kReloadStart before its own
// animation. Only the master's callback restores canFire and the bullets, as only the master
// fires.
void kx_AIShooterWeapon::Reload() {
    if (platform::NetworkView* view = photonView()) view->Rpc("RpcReload", RpcTarget::Others);
    m_running.push_back(After(kReloadStart, [this] {
        SetUpperState(2);
        PlayReload([this] {
            SetUpperState(0);
            canFire = true;
            // The weapon is looked up when the reload ends, so the magazine matches the weapon
            // held at that moment.
            if (const AIWeapon* weapon = Weapon()) bullets = weapon->Bullets;
        });
    }));
}

void kx_AIShooterWeapon::RpcReload() {
    SetUpperState(2);
    PlayReload([this] { SetUpperState(0); });
}

// Spaces the clips kReloadClipGap apart and calls `done` one gap after the last begins: three
// clips start at 0, 0.5 and 1 second and `done` runs at 1.5. With no weapon `done` runs at once,
// so a caller waiting for it is not left hanging.
void kx_AIShooterWeapon::PlayReload(std::function<void()> done) {
    const AIWeapon* weapon = Weapon();
    if (!weapon) return done();
    const std::vector<std::string> clips = weapon->ReloadAudio;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        m_running.push_back(After(kReloadClipGap * static_cast<float>(i), [this, clip = clips[i]] {
            platform::Audio::Of(GetRuntime()).PlayClipAtPoint(clip, GetTransform().Position(), 1.0f);
        }));
    }
    // Without sounds of its own the reload lasts as long as the weapon's in the catalogue.
    const kx_GunInfo* info = weapon->Info();
    // With neither clips nor a catalogue entry the reload takes 2.5 seconds.
    const float length =
        clips.empty() ? (info ? info->ReloadTime : 2.5f) : kReloadClipGap * static_cast<float>(clips.size());
    m_running.push_back(After(length, std::move(done)));
}

// Used by the master with `network` false and by the copies through "FireGrenadeRPC". The master
// ignores the two vectors and works them out at release; a copy uses those it was sent, so both
// launch alike.
void kx_AIShooterWeapon::ThrowGrenade(bool network, glm::vec3 velocity, glm::vec3 forward) {
    SetUpperState(2);
    if (auto* animator = Object().GetComponentInChildren<platform::Animator>())
        animator->SetTrigger("Grenade");
    if (const AIWeapon* weapon = Weapon()) attackTime = GetRuntime().Time() + weapon->AttackRate;
    // The arguments are captured by value because the throw happens after this call has returned.
    // Aim and position are read inside, at the moment of release.
    m_running.push_back(After(kGrenadeWindUp, [this, network, velocity, forward] {
        const platform::Transform& from =
            GrenadeFirePoint ? GrenadeFirePoint->GetTransform() : GetTransform();
        auto made =
            GetRuntime().Content().Instantiate(Grenade, from.Position(), GetTransform().Root().Rotation());
        // A grenade that can't be made ends the throw here, before the count is lowered and before
        // the other clients are told.
        if (!made) return platform::LogError("Bot grenade \"{}\": {}", Grenade, made.Error().ToString());
        platform::SceneObject& grenade = *made.Value();
        const BotAgent* agent = m_agent.Get();
        BulletData record;
        record.Damage = 100.0f;
        record.Position = GetTransform().Position();
        // The catalogue's grenade, so receivers check the blast against what a grenade can do.
        const kx_GameData* data = kx_GameData::Instance();
        // A negative id, for a name the catalogue does not have, is raised to 0 to stay a valid
        // index.
        record.WeaponID = std::max(data ? data->GetWeaponID("Frag Grenade") : 0, 0);
        record.Spread = 2.0f;
        record.MaxSpread = 3.0f;
        record.Speed = GrenadeSpeed;
        record.LifeTime = 5.0f;
        record.WeaponName = "Grenade";
        record.isNetwork = network;
        if (auto* projectile = grenade.GetComponent<kx_Projectile>()) {
            projectile->SetUp(record);
            const platform::NetworkView* view = photonView();
            projectile->AISetUp(view ? view->ViewID() : -1, agent ? agent->AITeam : Team::None,
                                agent ? agent->AIName : Object().Name());
        }
        glm::vec3 launch = velocity;
        glm::vec3 facing = forward;
        // Only the master aims, spends a grenade and sends the result; doing so on a copy would
        // send the throw round again.
        if (!network) {
            const glm::vec3 target = agent ? agent->TargetPosition : from.Position();
            launch = LaunchVelocity(GetTransform().Position(), target,
                                    platform::PhysicsWorld::Current().Gravity(), kGrenadeThrowSpeed);
            facing = target - grenade.GetTransform().Position();
            Grenades -= 1;
            if (platform::NetworkView* view = photonView())
                view->Rpc("FireGrenadeRPC", RpcTarget::Others, {launch, facing});
        }
        if (auto* body = grenade.GetComponent<platform::Rigidbody>()) {
            body->SetVelocity(launch);
            body->AddRelativeTorque(platform::kRight * kGrenadeTorque);
        }
        // With the target exactly at the grenade there is no facing to turn to, so the rotation it
        // was made with stays.
        if (glm::length(facing) > 0.0f) grenade.GetTransform().SetRotation(platform::LookRotation(facing));
    }));
}

}  // namespace skirmish
