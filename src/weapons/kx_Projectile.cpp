/*
 * Launches a thrown projectile and ends it in one of two ways, chosen by OnHit: at its first valid
 * collision, or when a fuse of one-second ticks runs out. SetUp gives it its speed and starts the
 * fuse. Both endings go through Explode, which creates the explosion and arms a grenade's blast,
 * and then destroy the projectile. A bot's details must be set by AISetUp before that moment,
 * because they are read only then.
 */
#include "weapons/kx_Projectile.h"

#include "match/kx_GameManager.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/kx_Blast.h"
#include "weapons/kx_DamageArea.h"

#include <glm/gtx/quaternion.hpp>

namespace skirmish {

void kx_Projectile::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("m_Type", m_Type,
                    {{"Grenade", ProjectileType::Grenade},
                     {"Molotov", ProjectileType::Molotov},
                     {"Smoke", ProjectileType::Smoke}});
    fields.Read("OnHit", OnHit);
    fields.Read("TimeToExploit", TimeToExploit);
    fields.Read("explosion", explosion);
    fields.Read("speed", speed);
}

// OnHit must have its final value before this call, since it decides here whether a fuse is
// started. The speed read from the fields is replaced by the one in the bullet data.
void kx_Projectile::SetUp(const BulletData& s) {
    damage = s.Damage;
    impactForce = s.ImpactForce;
    speed = s.Speed;
    ID = s.WeaponID;
    mName = s.WeaponName;
    isNetwork = s.isNetwork;
    direction = GetTransform().Forward();
    velocity = speed * direction;
    // The body gets one forward vector on top of `velocity`: at speed 75 with a forward of length
    // 1 it leaves at 76, while the field keeps 75.
    if (auto* body = Object().GetComponent<platform::Rigidbody>()) body->SetVelocity(velocity + direction);
    if (!OnHit) Every(1.0f, 1.0f, [this] { Counter(); });
}

void kx_Projectile::AISetUp(int viewID, Team team, const std::string& botName) {
    AIFrom = true;
    AIViewID = viewID;
    AITeam = team;
    BotName = botName;
}

void kx_Projectile::FixedUpdate() {
    // Keeps spinning about the vertical while it flies.
    if (auto* body = Object().GetComponent<platform::Rigidbody>()) body->AddTorque(platform::kUp * 12.0f);
}

// Copies the values as they are at the burst, so without an earlier SetUp the damage would be 0.
void kx_Projectile::ArmBlast(kx_Blast& blast) const {
    blast.isNetwork = isNetwork;
    blast.WeaponID = ID;
    blast.explosionDamage = damage;
    blast.AIViewID = kx_GameManager::m_view.Get(GetRuntime());
    // A bot's grenade is the bot's, whether it burst on impact or on its fuse.
    if (AIFrom) blast.AISetUp(AIViewID, AITeam, BotName);
}

// Marks the projectile as exploded and stops the fuse first, so that no later tick or contact sets
// off a second explosion. Returns null when there is no template or its creation failed; the
// callers remove the projectile either way.
platform::SceneObject* kx_Projectile::Explode(const glm::vec3& at, const glm::quat& rotation) {
    m_exploded = true;
    StopAllSequences();
    // Everything the explosion needs is read before the projectile goes away.
    platform::SceneObject* made = nullptr;
    if (!explosion.empty()) {
        auto created = GetRuntime().Content().Instantiate(explosion, at, rotation);
        if (created)
            made = created.Value().Get();
        else
            platform::LogError("Projectile {}: {}", mName, created.Error().ToString());
    }
    if (made && m_Type == ProjectileType::Grenade) {
        if (auto* blast = made->GetComponent<kx_Blast>()) ArmBlast(*blast);
    }
    return made;
}

// With TimeToExploit 10, nine ticks only count down and the tenth reaches 0 and explodes.
void kx_Projectile::Counter() {
    if (m_exploded || --TimeToExploit > 0) return;
    Explode(GetTransform().Position(), glm::quat(1, 0, 0, 0));
    GetScene().Destroy(Object());
}

// Fuse projectiles ignore collisions altogether, and two projectiles touching in the air do not
// set each other off.
void kx_Projectile::OnCollisionEnter(const platform::Collision& collision) {
    if (!OnHit || m_exploded || !collision.collider || collision.collider->Object().CompareTag("Projectile"))
        return;
    const glm::vec3 forward = GetTransform().Forward();
    // Turns the projectile's pose so that its forward lies along the surface normal: on a level
    // floor the explosion faces straight up.
    const glm::quat turned = glm::rotation(forward, collision.contact.normal) * GetTransform().Rotation();
    platform::SceneObject* made = Explode(collision.contact.point, turned);
    if (made && m_Type == ProjectileType::Molotov) {
        if (auto* area = made->GetComponentInChildren<kx_DamageArea>()) {
            area->SetInfo(AIFrom ? BotName : LocalName(), isNetwork);
        }
    }
    // The push follows the flight direction, not the surface normal, and reaches only what has a
    // rigid body.
    if (platform::Rigidbody* body = collision.collider->AttachedRigidbody()) {
        body->AddForce(forward * impactForce, platform::ForceMode::Impulse);
    }
    GetScene().Destroy(Object());
}

}  // namespace skirmish
