// How hard an explosion hurts with distance, whom it spares, and that a bot is hurt once.
#include "support/TestRuntime.h"
#include "weapons/RecordingBotHealth.h"

#include "match/GameComponents.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PrimitiveColliders.h"
#include "weapons/BlastRules.h"
#include "weapons/kx_Blast.h"

#include <gtest/gtest.h>

#include <vector>

namespace skirmish {
namespace {

// The expected values follow damage * (1 - distance / radius), cut to a whole number. 50 over 50
// at 33.9 gives 16.1, so 16; 100 over 10 at 9.99 gives 0.1, so 0. A zero or negative radius and a
// negative damage all give 0 instead of dividing by zero or healing.
TEST(BlastFalloff, FallsLinearlyToNothingAtTheRadius) {
    struct Case {
        float damage, radius, distance;
        int expected;
    };
    const std::vector<Case> cases{
        {50, 50, 0, 50}, {50, 50, 25, 25}, {50, 50, 33.9f, 16}, {50, 50, 50, 0}, {50, 50, 50.01f, 0},
        {50, 0, 0, 0},   {50, -5, 0, 0},   {50.7f, 10, 0, 50},  {-20, 10, 0, 0}, {100, 10, 9.99f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlastFalloff(c.damage, c.radius, c.distance), c.expected)
            << c.damage << " over " << c.radius << " at " << c.distance;
    }
}

// Checks the rule on plain values, with no scene. In a player's blast the self damage flag alone
// decides for the thrower, even in team modes where the thrower shares the spared side.
TEST(BlastHurts, SparesTheThrowersSideAndTheThrowerOnlyWithoutSelfDamage) {
    struct Case {
        const char* what;
        BlastSource source;
        BlastVictim victim;
        bool hurt;
    };
    // As the cases show, the fields are in order: free-for-all, thrown by a bot, the bot's team,
    // the player's team, self damage.
    const BlastSource ffa{true, false, Team::All, Team::All, true};
    const BlastSource ffaNoSelf{true, false, Team::All, Team::All, false};
    const BlastSource teams{false, false, Team::All, Team::Delta, true};
    const BlastSource teamsNoSelf{false, false, Team::All, Team::Delta, false};
    // Different teams and self damage off, yet the local player must be hurt: in free-for-all the
    // teams do not count, and the flag covers only the player's own blasts.
    const BlastSource botFfa{true, true, Team::Recon, Team::Delta, false};
    const BlastSource botTeams{false, true, Team::Recon, Team::Delta, false};
    const std::vector<Case> cases{
        {"ffa: thrower with self damage", ffa, {true, Team::All}, true},
        {"ffa: thrower without", ffaNoSelf, {true, Team::All}, false},
        {"ffa: anyone else", ffaNoSelf, {false, Team::All}, true},
        {"teams: team-mate", teams, {false, Team::Delta}, false},
        {"teams: enemy", teams, {false, Team::Recon}, true},
        {"teams: thrower with self damage", teams, {true, Team::Delta}, true},
        {"teams: thrower without", teamsNoSelf, {true, Team::Delta}, false},
        {"bot in ffa: the local player whatever self damage says", botFfa, {true, Team::All}, true},
        {"bot in teams: the bot's side", botTeams, {false, Team::Recon}, false},
        {"bot in teams: the other side, local player included", botTeams, {true, Team::Delta}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(BlastHurts(c.source, c.victim), c.hurt) << c.what;
}

using testing::RecordingBotHealth;

// Builds one bot with three tagged colliders inside the radius and a second bot outside it, sets
// off a blast at the origin and counts the hits recorded on all of them.
TEST(BlastOnBots, EachBotIsHurtOnceByItsRootsDistanceHoweverManyCollidersAreInside) {
    testing::TestRuntime rt(AllComponentRegistrars());
    platform::Scene& scene = rt->GetScene();
    platform::SceneObject& bot = scene.CreateObject("Bot Ada");
    bot.GetTransform().SetPosition({0, 0, 25});
    std::vector<RecordingBotHealth*> parts;
    for (float up : {0.5f, 1.0f, 1.5f}) {
        platform::SceneObject& part = scene.CreateObject("Zone");
        // The tag, collider and health recorder sit on the zones and not on the root, so the blast
        // meets this bot three times and has to work out that they belong together.
        part.SetTag("AI");
        part.GetTransform().SetParent(&bot.GetTransform(), false);
        // The zones sit one unit nearer than the root. A blast measured to the nearest zone's
        // front face, about 23.8 away, would do 26 damage, while the root at 25 gives 50 * (1 - 25
        // / 50) = 25.
        part.GetTransform().SetLocalPosition({0, up, -1});
        part.AddComponent<platform::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        parts.push_back(&part.AddComponent<RecordingBotHealth>());
    }
    platform::SceneObject& far = scene.CreateObject("Bot Bea");
    far.SetTag("AI");
    // Ten units past the radius of 50, so this bot must record nothing.
    far.GetTransform().SetPosition({0, 0, 60});
    far.AddComponent<platform::BoxCollider>();
    auto& outside = far.AddComponent<RecordingBotHealth>();
    rt.Run(1);

    {
        // Damage and radius are set before the scope closes, so the blast does not start with its
        // default values.
        platform::Scene::BuildScope build(scene);
        auto& blast = scene.CreateObject("Explosion").AddComponent<kx_Blast>();
        blast.explosionDamage = 50;
        blast.explosionRadius = 50;
    }
    rt.Run(1);
    int hurt = 0;
    for (RecordingBotHealth* part : parts) {
        // Adds up the hits over all zones, so the test does not care which of the three takes the
        // damage, only that the total is one.
        hurt += static_cast<int>(part->hits.size());
        if (!part->hits.empty()) {
            EXPECT_EQ(part->hits[0].damage, 25) << "measured to the bot, not to the nearest zone";
            EXPECT_EQ(part->hits[0].weapon, "[Explode]");
        }
    }
    EXPECT_EQ(hurt, 1);
    EXPECT_TRUE(outside.hits.empty());
}

}  // namespace
}  // namespace skirmish
