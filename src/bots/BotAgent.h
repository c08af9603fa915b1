#pragma once
// What the bot's weapon, health and the bot manager need of the bot's behaviour: its name and
// team, its aim point, what it is shooting at, and the reactions to hits and kills. The
// behaviour component of a bot template derives from this.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class BotAgent : public kx_TovoHelper {
public:
    std::string AIName;
    Team AITeam = Team::None;
    // Dead: the health has taken its last hit; the behaviour stops.
    bool death = false;
    // The current target hurt this bot itself (kept until another attacker hits it).
    bool personal = false;
    // The point other bots and players aim at; the child "AimTarget", else the root.
    platform::Handle<platform::SceneObject> AimTarget;

    // What the weapon reads before each shot.
    platform::Handle<platform::SceneObject> Target;
    glm::vec3 TargetPosition{0.0f};
    float TargetDistance = 0.0f;
    bool playerInFront = false;
    bool ObstacleBetweenTarget = false;

    platform::Transform& AimTransform() const;

    // Made by the bot manager on the master client, name and team set.
    virtual void Init() {}
    // Drop a target that has died (another bot, or a player whose character is gone).
    virtual void CheckTargets();
    // The current target was killed by this bot.
    virtual void KillTheTarget();
    // Hit from `direction` (where the damage came from); master client only.
    virtual void OnGetHit(const glm::vec3& direction) { (void)direction; }
    // The attacker becomes the target.
    virtual void SetTarget(platform::SceneObject& target, bool isPersonal);
    // The health has dropped to nothing on this client: stop moving and thinking.
    virtual void OnDeath();

    void Awake() override;
};

}  // namespace skirmish
