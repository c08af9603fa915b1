/*
 * Turns the game manager's actor list into the enemies one simulated person could aim at.
 * EnemiesOf drops the dead, the inactive and, outside free for all, those not known to be on
 * another team, then gets each aim point from AimPointOf and sorts by distance. It does not test
 * sight: an enemy behind a wall is still listed, and ClearLine answers that separately. Nothing is
 * kept between calls.
 */
#include "match/SimulatedSenses.h"

#include "bots/BotAgent.h"
#include "match/MatchRoom.h"
#include "match/kx_GameManager.h"
#include "platform/core/Layers.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/kx_PlayerDamageManager.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {
namespace {

// Walls, props and the terrain: characters and their hit zones live on layers of their own.
constexpr std::uint32_t kSightBlockers =
    platform::LayerBit(platform::layers::Default) | platform::LayerBit(platform::layers::Terrain);
// A character's root sits at the middle of its capsule; the chest is a little above.
constexpr float kChestHeight = 0.3f;

// A bot's own team field wins over its network owner. Empty means no owner was found, so the side
// is unknown.
std::optional<Team> TeamOf(const platform::SceneObject& actor) {
    if (const auto* bot = actor.GetComponent<BotAgent>()) return bot->AITeam;
    const auto* view = actor.GetComponent<platform::NetworkView>();
    const platform::NetPlayer* owner = view ? view->Owner() : nullptr;
    if (!owner) return std::nullopt;
    return MatchRoom::PlayerTeam(*owner);
}

}  // namespace

bool IsDown(const platform::SceneObject& actor) {
    // The health sits on the character's root: no search of the whole body.
    if (const auto* bot = actor.GetComponent<BotAgent>()) return bot->death;
    if (const auto* player = actor.GetComponent<kx_PlayerDamageManager>()) return player->dead;
    // An actor with neither component counts as standing.
    return false;
}

glm::vec3 AimPointOf(const platform::SceneObject& actor) {
    if (const auto* bot = actor.GetComponent<BotAgent>()) return bot->AimTransform().Position();
    return actor.GetTransform().Position() + glm::vec3(0.0f, kChestHeight, 0.0f);
}

std::vector<SimulatedEnemy> EnemiesOf(Team team, GameMode mode, const glm::vec3& from) {
    std::vector<SimulatedEnemy> enemies;
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (!manager) return enemies;
    for (const SceneActors& record : manager->OthersActorsInScene) {
        platform::SceneObject* actor = record.Actor.Get();
        // The null test must stay first, since the later tests use the actor.
        if (!actor || !record.isAlive || !actor->ActiveInHierarchy() || BotAgent::TargetIsDead(*actor))
            continue;
        if (mode != GameMode::FFA) {
            const std::optional<Team> theirs = TeamOf(*actor);
            // An unknown side is skipped rather than treated as hostile.
            if (!theirs || *theirs == team || *theirs == Team::None) continue;
        }
        SimulatedEnemy enemy;
        enemy.actor.Reset(actor);
        enemy.aimPoint = AimPointOf(*actor);
        enemy.distance = glm::distance(from, enemy.aimPoint);
        enemies.push_back(enemy);
    }
    // Distances of 12, 5 and 8 come out as 5, 8, 12.
    std::sort(enemies.begin(), enemies.end(),
              [](const SimulatedEnemy& a, const SimulatedEnemy& b) { return a.distance < b.distance; });
    return enemies;
}

bool ClearLine(const glm::vec3& eye, const glm::vec3& point) {
    auto& physics = platform::PhysicsWorld::Current();
    // Characters are outside the mask, so the target's own body does not block a line ending in
    // its chest.
    return !physics.Linecast(eye, point, kSightBlockers, platform::QueryTriggers::Ignore);
}

}  // namespace skirmish
