#pragma once
// One shot as the shooter describes it; bullets and projectiles copy what they need.
#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

struct BulletData {
    std::string WeaponName;
    float Damage = 0.0f;
    glm::vec3 Position{0.0f};  // the shooter's position: where the damage comes from
    float ImpactForce = 0.0f;
    float MaxSpread = 0.0f;
    float Spread = 0.0f;
    float Speed = 0.0f;
    float LifeTime = 0.0f;  // the weapon's range; not used once fired
    int WeaponID = 0;
    bool isNetwork = false;  // a replay of another client's shot: effects only
};

}  // namespace skirmish
