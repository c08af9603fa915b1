#pragma once
// What a bot's behaviour asks of the bot's other parts: its weapon, its health and the bot
// manager's list of other bots. Found once on the bot's object.
#include "bots/kx_AIShooterWeapon.h"
#include "match/MatchTypes.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish::platform {
class SceneObject;
class Transform;
}  // namespace skirmish::platform

namespace skirmish {

class kx_AIShooterHealth;

using FireReason = kx_AIShooterWeapon::FireReason;

class BotParts {
public:
    void Find(platform::SceneObject& bot);

    void Fire(FireReason reason);
    bool IsFiring() const;
    void ClearFiring();
    // Where line-of-fire tests start: the muzzle, or the bot itself before a weapon is chosen.
    glm::vec3 FirePoint(const platform::Transform& bot) const;
    int Health() const;
    // The aim points of the bots `bot` may fight.
    std::vector<platform::Transform*> OtherBots(const platform::SceneObject& bot, Team team) const;

private:
    platform::Handle<kx_AIShooterWeapon> m_weapon;
    platform::Handle<kx_AIShooterHealth> m_health;
};

}  // namespace skirmish
