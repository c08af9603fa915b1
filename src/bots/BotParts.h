#pragma once
// What a bot's behaviour asks of the bot's other parts: its weapon, its health and the bot
// manager's list of other bots. Found once on the bot's object.
#include "match/MatchTypes.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish::platform {
class SceneObject;
class Transform;
}  // namespace skirmish::platform

namespace skirmish {

// Why the behaviour asks for a shot: a plain one (only with the target in front), one while
// moving (a longer pause after it), or one whatever the facing.
enum class BotFireReason { Normal = 0, OnMove = 1, Forced = 2 };

class BotParts {
public:
    void Find(platform::SceneObject& bot);

    void Fire(BotFireReason reason);
    bool IsFiring() const;
    void ClearFiring();
    // Where line-of-fire tests start: the muzzle, or the bot itself before a weapon is chosen.
    glm::vec3 FirePoint(const platform::Transform& bot) const;
    int Health() const;
    // The aim points of the bots `aimTarget`'s bot may fight.
    std::vector<platform::Transform*> OtherBots(platform::Transform& aimTarget, Team team) const;

private:
    platform::SceneObject* m_bot = nullptr;
    bool m_firing = false;
};

}  // namespace skirmish
