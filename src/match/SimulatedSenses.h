#pragma once
// What a simulated person can know of the match from its screen: the enemies around (players
// of the other team and bots; everyone in free for all) and whether the map's walls and
// ground hide one of them.
#include "match/MatchTypes.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish {

struct SimulatedEnemy {
    platform::Handle<platform::SceneObject> actor;
    glm::vec3 aimPoint{0.0f};  // the chest, where a person aims
    float distance = 0.0f;
};

// The living enemies of a player of `team` in the current runtime's scene, nearest to `from`
// first. Team mates are never enemies, except in free for all where there are none.
std::vector<SimulatedEnemy> EnemiesOf(Team team, GameMode mode, const glm::vec3& from);

// The character has fallen: a bot or a player whose health has run out.
bool IsDown(const platform::SceneObject& actor);

// Where a person aims at this character: a bot's aim point, a player's chest.
glm::vec3 AimPointOf(const platform::SceneObject& actor);

// Nothing of the map's fixed geometry lies between the eye and the point.
bool ClearLine(const glm::vec3& eye, const glm::vec3& point);

}  // namespace skirmish
