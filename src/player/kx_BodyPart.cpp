/*
 * Routes hits on a character's body zones to its damage manager, and drops the body as a ragdoll
 * at death. AddScript has to run before hits count: it points each tagged zone at the health
 * component, and GetDamage does nothing while that handle is empty. SetLocalRagdoll stores the
 * velocity, calls Ragdolled and starts the respawn timers; Ragdolled with autoDestroy set
 * schedules the body's removal instead.
 */
#include "player/kx_BodyPart.h"

#include "match/MatchRoom.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "player/PlayerDamageHud.h"
#include "player/kx_PlayerDamageManager.h"

#include <algorithm>

namespace skirmish {

// The bonus is summed, so a weapon damage of 30 on a zone with multiplier 1 is recorded as 31.
// Nothing is applied here; GetDamage passes the record on.
DamageData kx_BodyPart::Hit(float damage, const std::string& t_from, DamageCause cause,
                            const glm::vec3& direction, int weapon_ID) const {
    DamageData e;
    e.Damage = multiplier + damage;
    e.Direction = direction;
    e.Cause = cause;
    e.isHeadShot = TakeHeatShot;
    e.GunID = weapon_ID;
    e.From = t_from;
    return e;
}

void kx_BodyPart::GetDamage(float damage, const std::string& t_from, DamageCause cause,
                            const glm::vec3& direction, int weapon_ID) {
    if (kx_PlayerDamageManager* health = HealtScript.Get())
        health->GetDamage(Hit(damage, t_from, cause, direction, weapon_ID));
}

void kx_BodyPart::ReadFields(platform::FieldReader& fields) {
    fields.Read("multiplier", multiplier);
    fields.Read("TakeHeatShot", TakeHeatShot);
}

void kx_BodyPartManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("ApplyVelocityToRagdoll", ApplyVelocityToRagdoll);
    fields.Read("HeadShotZones", HeadShotZones);
    fields.Read("RightHand", RightHand);
    fields.Read("PelvisBone", PelvisBone);
}

platform::Ragdoll* kx_BodyPartManager::Body() const {
    return Object().GetComponent<platform::Ragdoll>();
}

void kx_BodyPartManager::Awake() {
    // Kinematic from the start, so physics does not move the bones until Ragdolled activates the
    // body.
    if (platform::Ragdoll* body = Body()) body->SetKinematic(true);
}

void kx_BodyPartManager::AddScript(kx_PlayerDamageManager& health) {
    // Cleared first, so a second call rebuilds the list instead of doubling it.
    HitBoxs.clear();
    for (platform::Collider* collider : Object().GetComponentsInChildren<platform::Collider>(true)) {
        platform::SceneObject& zone = collider->Object();
        if (!zone.CompareTag(HitBoxTag)) continue;
        kx_BodyPart* part = zone.GetComponent<kx_BodyPart>();
        if (!part) {
            part = &zone.AddComponent<kx_BodyPart>();
            // HeadShotZones decides just for parts made here; a part already on the zone keeps its
            // own flag and bonus.
            part->TakeHeatShot = std::ranges::find(HeadShotZones, zone.Name()) != HeadShotZones.end();
        }
        part->HealtScript = health;
        // The bonus and headshot flag are copied: changing a kx_BodyPart later does not reach this
        // list, or LargestBonus, until AddScript runs again.
        HitBoxs.push_back({zone.Name(), *collider, part->multiplier, part->TakeHeatShot});
    }
    if (HitBoxs.empty()) platform::LogError("This transform no have colliders in children's");
}

namespace {

// Searches depth-first below root, which itself is not tested. With duplicate names the first
// branch in child order wins.
platform::SceneObject* FindBone(platform::Transform& root, std::string_view name) {
    for (platform::Transform* child : root.Children()) {
        if (child->Object().Name() == name) return &child->Object();
        if (platform::SceneObject* found = FindBone(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void kx_BodyPartManager::GetRequireBones() {
    if (!PelvisBone) PelvisBone = FindBone(GetTransform(), "Hips");
    if (!RightHand) RightHand = FindBone(GetTransform(), "Hand.R");
}

float kx_BodyPartManager::LargestBonus() const {
    // Starting from zero means that an empty list, or one with negative bonuses alone, gives 0.
    float largest = 0.0f;
    for (const Part& part : HitBoxs) largest = std::max(largest, part.m_Multipler);
    return largest;
}

void kx_BodyPartManager::SetKinematic(bool kinematic) {
    if (platform::Ragdoll* body = Body()) body->SetKinematic(kinematic);
}

bool kx_BodyPartManager::IsRagdolled() const {
    const platform::Ragdoll* body = Body();
    return body && body->IsRagdolled();
}

void kx_BodyPartManager::IgnorePlayerCollider(platform::Collider& playerCollider) {
    if (platform::Ragdoll* body = Body()) body->IgnoreCollisions(playerCollider);
}

void kx_BodyPartManager::SetLocalRagdoll(const glm::vec3& hitPos, platform::Transform* netRoot,
                                         const glm::vec3& velocity) {
    Object().SetActive(true);
    // Stored before Ragdolled, which reads it as the starting velocity when autoDestroy is false.
    Velocity = velocity;
    if (RightHand && netRoot) {
        // The local offset is read before the change of parent and written back after it, so
        // netRoot sits at the same offset from the hand as from its old parent.
        const glm::vec3 held = netRoot->LocalPosition();
        netRoot->SetParent(&RightHand->GetTransform(), false);
        netRoot->SetLocalPosition(held);
    }
    Ragdolled(hitPos, false);
    RespawnCountdown();
}

void kx_BodyPartManager::Ragdolled(const glm::vec3& /*hitPos*/, bool autoDestroy,
                                   const glm::vec3& syncedVelocity) {
    GetTransform().SetParent(nullptr, true);
    if (platform::Ragdoll* body = Body()) {
        const glm::vec3 start = !ApplyVelocityToRagdoll ? glm::vec3(0.0f)
                                : autoDestroy           ? syncedVelocity
                                                        : Velocity;
        body->Activate(start);
    }
    if (autoDestroy) After(10.0f, [this] { GetScene().Destroy(Object()); });
}

void kx_BodyPartManager::RespawnCountdown() {
    const kx_GameData* data = kx_GameData::Instance();
    // The countdown is timed in thirds. With the fallback of 5 s the fade comes at about 3.33 s,
    // unless the room menu reports isFinish, and the respawn at 5 s.
    const float third = (data ? data->PlayerRespawnTime : 5.0f) / 3.0f;
    After(2.0f * third, [this] {
        const kx_RoomMenu* menu = kx_RoomMenu::Instance();
        if (!menu || !menu->isFinish) PlayerDamageHud::Of(GetRuntime()).FinalFade(true, false, 1.0f);
    });
    After(3.0f * third, [this] {
        if (kx_GameManager* manager = kx_GameManager::Instance()) {
            const platform::NetPlayer* local = MatchRoom::Client().LocalPlayer();
            manager->SpawnPlayer(local ? MatchRoom::PlayerTeam(*local) : Team::All);
        }
        if (platform::SceneObject* camera = KillCameraCache.Get()) GetScene().Destroy(*camera);
        PlayerDamageHud::Of(GetRuntime()).OnKillCam(false, "", 0);
        // Last, because this component belongs to the object being destroyed.
        GetScene().Destroy(Object());
    });
}

}  // namespace skirmish
