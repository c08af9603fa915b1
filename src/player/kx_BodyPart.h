#pragma once
// The hit zones of a character's third-person body. Each zone collider carries a kx_BodyPart
// that adds its bonus to a hit and hands it to the avatar's damage manager; the body's
// kx_BodyPartManager collects the zones and turns the body into a ragdoll at death.
#include "match/EventRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {
class Collider;
class Ragdoll;
}  // namespace skirmish::platform

namespace skirmish {

class kx_PlayerDamageManager;

class kx_BodyPart : public platform::Component {
public:
    float multiplier = 1.0f;  // added to a hit, not multiplied
    platform::Handle<kx_PlayerDamageManager> HealtScript;
    bool TakeHeatShot = false;

    // A hit of the local player's bullet or knife on this zone.
    void GetDamage(float damage, const std::string& t_from, DamageCause cause, const glm::vec3& direction,
                   int weapon_ID);
    // The record a hit of `damage` on this zone becomes.
    DamageData Hit(float damage, const std::string& t_from, DamageCause cause, const glm::vec3& direction,
                   int weapon_ID) const;

    void ReadFields(platform::FieldReader& fields) override;
};

class kx_BodyPartManager : public platform::Component {
public:
    static constexpr std::string_view HitBoxTag = "BodyPart";

    struct Part {
        std::string name;
        platform::Handle<platform::Collider> m_Collider;
        float m_Multipler = 1.0f;
        bool m_HeatShot = false;
    };
    std::vector<Part> HitBoxs;
    bool ApplyVelocityToRagdoll = true;
    platform::Handle<platform::SceneObject> RightHand;
    platform::Handle<platform::SceneObject> PelvisBone;
    platform::Handle<platform::SceneObject> KillCameraCache;
    glm::vec3 Velocity{0.0f};
    // Names of the zones that count as headshots, for zones without their own kx_BodyPart.
    std::vector<std::string> HeadShotZones{"Head"};

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

    // Every zone carries a kx_BodyPart pointing at `health`; zones made here get a bonus of 1.
    void AddScript(kx_PlayerDamageManager& health);
    // The pelvis ("Hips") and right hand ("Hand.R") of the rig, when they are not set.
    void GetRequireBones();
    // The largest bonus any zone adds: the most a hit on this body can exceed a weapon's damage.
    float LargestBonus() const;

    // The owning client's own body: shown, holding `netRoot`, falling, and counting down to
    // the respawn.
    void SetLocalRagdoll(const glm::vec3& hitPos, platform::Transform* netRoot, const glm::vec3& velocity);
    // Leaves the avatar and falls under physics; a remote copy's body goes 10 s later.
    void Ragdolled(const glm::vec3& hitPos, bool autoDestroy,
                   const glm::vec3& syncedVelocity = glm::vec3(0.0f));
    void SetKinematic(bool kinematic);
    // A team-mate's body stops blocking the local player.
    void IgnorePlayerCollider(platform::Collider& playerCollider);
    bool IsRagdolled() const;

private:
    platform::Ragdoll* Body() const;
    void RespawnCountdown();
};

}  // namespace skirmish
