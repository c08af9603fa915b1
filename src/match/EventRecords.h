#pragma once
// Plain records carried by the local event bus.
#include "match/MatchTypes.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace skirmish {

// One damage request, built by whoever causes damage.
struct DamageData {
    float Damage = 10.0f;
    std::string From;  // attacker: a player nickname or a bot name
    DamageCause Cause = DamageCause::Player;
    glm::vec3 Direction{0.0f};  // where the damage came from
    bool isHeadShot = false;
    int GunID = 0;   // catalogue id of the weapon; 103 marks fall damage
    int Actor = -1;  // actor number of the client on which the damage arose; never transmitted
};

// One tick of a repeating damage (a burn): the given record with this tick's amount, or a hazard
// of the map when there is none.
inline DamageData RepeatingDamageRecord(std::optional<DamageData>& info, int damage) {
    if (info) {
        info->Damage = static_cast<float>(damage);
        return *info;
    }
    DamageData e;
    e.Damage = static_cast<float>(damage);
    e.Cause = DamageCause::Map;
    return e;
}

// A weapon picked up from the world.
struct kx_OnPickUpInfo {
    int ID = 0;
    platform::Handle<platform::SceneObject> ItemObject;
    int Clips = 0;
    int Bullets = 0;
};

// A kill made by the local player, for the local notice.
struct LocalKillInfo {
    std::string Killed;
    std::string Weapon;
    bool HeadShot = false;
    int Score = 0;
};

}  // namespace skirmish
