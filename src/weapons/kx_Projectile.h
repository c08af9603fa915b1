#pragma once
// A thrown grenade, molotov or smoke: spins in flight and explodes on its first collision or
// when its fuse runs out, leaving its explosion (a blast or a fire area) in its place.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/physics/PhysicsTypes.h"
#include "weapons/BulletData.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_Blast;

enum class ProjectileType { Grenade = 0, Molotov = 1, Smoke = 2 };

class kx_Projectile : public kx_TovoHelper, public platform::PhysicsListener {
public:
    ProjectileType m_Type = ProjectileType::Grenade;
    bool OnHit = false;
    int TimeToExploit = 10;
    std::string explosion;  // template created where it explodes

    float damage = 0.0f;
    float impactForce = 0.0f;
    float speed = 75.0f;
    int ID = 0;
    std::string mName;
    bool isNetwork = false;

    bool AIFrom = false;
    int AIViewID = -1;
    Team AITeam = Team::All;
    std::string BotName;

    glm::vec3 velocity{0.0f};
    glm::vec3 direction{0.0f};

    void SetUp(const BulletData& s);
    void AISetUp(int viewID, Team team, const std::string& botName);
    void Counter();
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::SceneObject* Explode(const glm::vec3& at, const glm::quat& rotation);
    void ArmBlast(kx_Blast& blast) const;
    bool m_exploded = false;
};

}  // namespace skirmish
