/*
 * Flies a bullet by casting a ray along each step and acting on the first thing struck. SetUp
 * prepares a flight from the shot's data, Step advances it each frame, and OnHit sorts the target
 * by tag into player, body part, bot or surface. A hit or the flight timer deactivates the object
 * instead of destroying it, so the same bullet can be set up again. AIFrom holds the shooting
 * bot's name and is empty for a player's shot; isNetwork keeps the visible effects but drops
 * damage and pushes.
 */
#include "weapons/kx_Bullet.h"

#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIShooterHealth.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Decals.h"
#include "platform/render/TrailRenderer.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/kx_ObjectPooling.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include <array>
#include <utility>

namespace skirmish {
namespace {

// Layers a bullet never strikes: its own kind, the local first-person weapon and effects.
constexpr std::uint32_t kDefaultHittable =
    platform::kDefaultRaycastLayers & ~platform::LayerBit(platform::layers::Bullet) &
    ~platform::LayerBit(platform::layers::Weapon) & ~platform::LayerBit(platform::layers::TransparentFX);

// The pointer to member lets one helper read whichever bool is asked for, with the caller choosing
// the answer when there is no game data.
bool GameFlag(const kx_GameData* data, bool kx_GameData::*flag, bool fallback) {
    return data ? data->*flag : fallback;
}

}  // namespace

// The tag must match exactly, including case; any other surface gets the plain "decal" entry. The
// views point at string literals, so they stay valid after the call.
std::string_view kx_Bullet::MarkFor(std::string_view tag) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kMarks{{
        {"Wood", "decalw"},
        {"Concrete", "decalc"},
        {"Metal", "decalm"},
        {"Dirt", "decals"},
        {"Water", "decalwt"},
    }};
    for (const auto& [surface, mark] : kMarks) {
        if (surface == tag) return mark;
    }
    return "decal";
}

void kx_Bullet::ReadFields(platform::FieldReader& fields) {
    std::vector<std::string> layers;
    fields.Read("HittableLayers", layers);
    if (layers.empty()) return;
    // Named layers replace the default set instead of adding to it. An empty list returns earlier
    // and leaves the mask as it was.
    HittableLayers = 0;
    for (const std::string& name : layers) {
        if (auto layer = platform::LayerFromName(name))
            HittableLayers |= platform::LayerBit(*layer);
        else
            fields.Fail("HittableLayers", "unknown layer " + name);
    }
}

void kx_Bullet::Awake() {
    // Zero means that no layers were given, so a bullet cannot be configured to strike nothing.
    if (HittableLayers == 0) HittableLayers = kDefaultHittable;
    kx_Tickable::Awake();
}

// Resets whatever the previous flight left behind, so it must run for each use and after the
// object has been placed: start point, heading and spread all come from the transform.
void kx_Bullet::SetUp(const BulletData& info) {
    hasHit = false;
    AIFrom.clear();
    AITeam = Team::All;
    damage = info.Damage;
    impactForce = info.ImpactForce;
    maxInaccuracy = info.MaxSpread;
    variableInaccuracy = info.Spread;
    speed = info.Speed;
    GunName = info.WeaponName;
    OwnGunID = info.WeaponID;
    DirectionFrom = info.Position;
    isNetwork = info.isNetwork;
    // The default for a player's shot. AISetUp replaces it, and has to come after SetUp, which
    // also clears the bot's name and team.
    AIViewID = kx_GameManager::m_view.Get(GetRuntime());

    platform::Random& random = GetRuntime().Rand();
    const float r1 = random.Range(-maxInaccuracy, maxInaccuracy);
    const float r2 = random.Range(-maxInaccuracy, maxInaccuracy);
    const glm::quat rotation = GetTransform().Rotation();
    // Spread is a sideways velocity added to the flight, so it bends slow bullets more. With
    // MaxSpread 2 and Spread 0.5 each side offset lies within 1; at speed 100 the forward part is
    // 101, so the bullet strays at most about 0.6 degrees per axis.
    direction = rotation * glm::vec3(r1 * variableInaccuracy, r2 * variableInaccuracy, 1.0f);

    newPos = oldPos = GetTransform().Position();
    m_forward = GetTransform().Forward();
    velocity = speed * m_forward;

    // Tracers off, or no game data, removes the trail component for good; later flights of this
    // object simply find none.
    if (auto* trail = Object().GetComponent<platform::TrailRenderer>();
        trail && !GameFlag(kx_GameData::Instance(), &kx_GameData::BulletTracer, false)) {
        GetScene().Destroy(*trail);
    }
    // A bullet taken again before its previous flight ran out starts a flight of its own.
    m_flight.Cancel();
    m_flight = After(kFlightTime, [this] { Disable(); });
}

void kx_Bullet::AISetUp(const std::string& AIname, int viewID, Team aiTeam) {
    AIFrom = AIname;
    AIViewID = viewID;
    AITeam = aiTeam;
}

void kx_Bullet::Disable() {
    Object().SetActive(false);
}

void kx_Bullet::OnUpdate() {
    Step(GetRuntime().DeltaTime());
}

void kx_Bullet::Step(float dt) {
    // The flag holds until the next SetUp, so one flight cannot hit twice.
    if (hasHit) return;
    newPos += (velocity + direction) * dt;
    // The start point lags one step behind. At 2 units a step the rays cover 0 to 2, then 0 to 4,
    // then 2 to 6, which leaves no gap between them.
    dir = newPos - oldPos;
    const float distance = glm::length(dir);
    // A zero step, as with a zero dt on the first frame, has no direction and would divide by zero
    // below.
    if (distance > 0.0f) {
        // Found once: a bullet casts a ray every frame, and the world lives as long as the runtime.
        if (!m_physics) m_physics = &GetRuntime().System<platform::PhysicsWorld>();
        auto found = m_physics->Raycast(oldPos, dir / distance, distance, HittableLayers,
                                        platform::QueryTriggers::Ignore);
        if (found) {
            hit = *found;
            newPos = hit.point;
            hasHit = true;
            GetTransform().SetPosition(newPos);
            OnHit(hit);
            Disable();
            return;
        }
    }
    // The next ray starts from here, so it covers this step and the next.
    oldPos = GetTransform().Position();
    GetTransform().SetPosition(newPos);
}

// The push comes first and applies to whatever was struck. Targets tagged "Projectile" get nothing
// further, neither mark nor decal.
void kx_Bullet::OnHit(const platform::RaycastHit& at) {
    Push(at);
    const std::string& tag = at.Tag();
    const glm::quat fromUp = glm::rotation(platform::kUp, at.normal);
    if (tag == "Player") {
        HitLocalPlayer(at);
    } else if (tag == kx_BodyPartManager::HitBoxTag) {
        HitBodyPart(at);
        if (GameFlag(kx_GameData::Instance(), &kx_GameData::ShowBlood, true)) TakeEffect("blood", at, fromUp);
    } else if (tag == "AI") {
        HitBot(at);
    } else if (tag != "Projectile") {
        // Marks are turned so that their forward axis follows the surface normal, while blood has
        // its up axis turned on to it.
        TakeEffect(MarkFor(tag), at, platform::LookRotation(at.normal));
        platform::Decals::Of(GetRuntime()).Add(at.point, at.normal, 0.12f);
    }
}

void kx_Bullet::Push(const platform::RaycastHit& at) {
    if (isNetwork) return;
    platform::Rigidbody* body = at.AttachedRigidbody();
    if (!body || body->IsKinematic()) return;
    const float step = GetRuntime().FixedDeltaTime();
    // Dividing by the step keeps the push equal at any physics rate: for impactForce 100, a step
    // of 0.02 gives force 100 and a step of 0.01 gives 200, and force times step is 2 both times.
    body->AddForceAtPosition(m_forward * impactForce * 0.02f / step, at.point);
}

void kx_Bullet::HitLocalPlayer(const platform::RaycastHit& at) {
    if (auto* health = at.Object().GetComponent<kx_PlayerDamageManager>()) HitPlayerAsBot(*health);
}

// An empty AIFrom means a player fired, and then nothing happens here, so a shooter's own bullet
// cannot hurt the local player by this route.
void kx_Bullet::HitPlayerAsBot(kx_PlayerDamageManager& health) {
    if (isNetwork || AIFrom.empty()) return;
    const platform::NetworkView* view = health.photonView();
    // A target without an owning player is taken to be on the local team. The team test below
    // applies only outside one-team mode.
    const Team victim = view && view->Owner() ? GetTeamEnum(view->Owner()) : LocalTeam();
    if (!isOneTeamMode() && victim == AITeam) return;
    DamageData info;
    info.Damage = damage;
    info.Direction = DirectionFrom;
    info.From = AIFrom;
    info.Cause = DamageCause::Bot;
    info.GunID = OwnGunID;
    info.isHeadShot = false;
    health.GetBotDamage(info);
}

void kx_Bullet::HitBodyPart(const platform::RaycastHit& at) {
    if (isNetwork) return;
    auto* zone = at.Object().GetComponent<kx_BodyPart>();
    if (!zone) return;
    // Bots fire on the master client alone, so their bullets meet the other players' copies.
    if (!AIFrom.empty()) {
        if (kx_PlayerDamageManager* health = zone->HealtScript.Get()) HitPlayerAsBot(*health);
        return;
    }
    zone->GetDamage(damage, LocalName(), DamageCause::Player, DirectionFrom, OwnGunID);
}

void kx_Bullet::HitBot(const platform::RaycastHit& at) {
    const bool fromBot = !AIFrom.empty();
    // A bot is recognised as its own target by its root object's name, so that name must equal the
    // AIFrom given to AISetUp. Returning here skips the blood as well.
    if (fromBot && at.Object().GetTransform().Root().Object().Name() == AIFrom) return;
    const Team team = fromBot ? AITeam : LocalTeam();
    if (!isNetwork) {
        // Bots take whole points with the fraction cut off: 24.9 becomes 24.
        const int amount = static_cast<int>(damage);
        if (auto* health = at.Object().GetComponent<kx_AIShooterHealth>()) {
            health->DoDamage(amount, GunName, DirectionFrom, AIViewID, fromBot, team, false);
        } else if (auto* box = at.Object().GetComponent<kx_AIHitBox>()) {
            box->DoDamage(amount, GunName, DirectionFrom, AIViewID, fromBot, team);
        }
    }
    TakeEffect("blood", at, glm::rotation(platform::kUp, at.normal));
}

void kx_Bullet::TakeEffect(std::string_view entry, const platform::RaycastHit& at,
                           const glm::quat& rotation) {
    kx_ObjectPooling* pool = kx_ObjectPooling::Instance();
    if (!pool) return;
    if (platform::SceneObject* effect = pool->Instantiate(entry, at.point, rotation)) {
        // Attached to the struck object so that the effect moves with it. DecalDestroyer moves
        // pooled ones back under the pool when their time is up.
        effect->GetTransform().SetParent(&at.Object().GetTransform());
    }
}

Team kx_Bullet::LocalTeam() const {
    platform::NetworkClient* client = Client();
    return GetTeamEnum(client ? client->LocalPlayer() : nullptr);
}

}  // namespace skirmish
