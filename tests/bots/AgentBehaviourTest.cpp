// One bot of the real template on a small floor with a tower it cannot climb: what it does
// when there is no cover to take, when its target is lost or out of reach, and when it is hit.
#include "bots/kx_AIAnimation.h"
#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "bots/kx_AIShooterAgent.h"
#include "match/GameComponents.h"
#include "match/kx_UpdateManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Content.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PrimitiveColliders.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace skirmish::testing {
namespace {

// Builds a floor, a tower and the bot systems, then a navigation mesh over them. The tests put a
// bot into a state by hand, give it a target or a hit, and let time run. Markers are bare
// transforms that serve as targets.
class AgentBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        auto& systems = rt->GetScene().CreateObject("Systems");
        systems.AddComponent<kx_UpdateManager>();
        systems.AddComponent<kx_AICovertPointManager>();
        // Centred half a metre down and one metre thick, so the walking surface is at height 0 and
        // reaches 60 m each way.
        Box("Floor", {0, -0.5f, 0}, {120, 1, 120});
        // Stands on the floor from height 0 to 5 and covers 18 to 22 on both x and z.
        Box("Tower", {20, 2.5f, 20}, {4, 5, 4});
        // Has to follow the boxes, because the mesh is built from what the scene holds at this
        // moment.
        ASSERT_TRUE(
            rt->System<platform::Navigation>().BuildFromScene(platform::NavMeshSettings{}, "Agent").Ok());
    }
    void Box(const char* name, const glm::vec3& at, const glm::vec3& size) {
        auto& object = rt->GetScene().CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<platform::BoxCollider>().SetSize(size);
    }
    kx_AIShooterAgent& Spawn(const glm::vec3& at) {
        auto made = rt->Content().Instantiate("BotTeam1", at, glm::quat(1, 0, 0, 0));
        // ASSERT_TRUE needs a function that returns void, hence the expectation here.
        EXPECT_TRUE(made.Ok()) << made.Error().ToString();
        rt.Run(2);
        return *made.Value()->GetComponent<kx_AIShooterAgent>();
    }
    platform::Transform& Marker(const char* name, const glm::vec3& at) {
        auto& object = rt->GetScene().CreateObject(name);
        object.GetTransform().SetPosition(at);
        return object.GetTransform();
    }
    kx_AICoverPoint& Cover(const glm::vec3& at) {
        auto& object = rt->GetScene().CreateObject("Cover");
        object.GetTransform().SetPosition(at);
        return object.AddComponent<kx_AICoverPoint>();
    }
    // Drops the height so that only the heading is compared. The vector must have some horizontal
    // length, as a vertical one cannot be normalized.
    static glm::vec3 Flat(glm::vec3 v) { return glm::normalize(glm::vec3(v.x, 0, v.z)); }

    TestRuntime rt{AllComponentRegistrars()};
};

TEST_F(AgentBehaviour, AHitWithNoFreeCoverSendsTheBotOnPatrol) {
    struct Case {
        const char* what;
        bool takenCover;
    };
    // Both cases share one scene, so the one without cover must come first: the cover made by the
    // second stays.
    for (const Case& c :
         {Case{"a map without cover points", false}, Case{"its only cover held by another", true}}) {
        SCOPED_TRACE(c.what);
        kx_AIShooterAgent& bot = Spawn({0, 0, 0});
        if (c.takenCover) Cover({4, 0, 0}).Take(Spawn({-10, 0, -10}));
        bot.AgentState = AIAgentState::Looking;
        bot.OnGetHit({5, 0, 5});
        EXPECT_EQ(bot.AgentState, AIAgentState::Patroling);
        EXPECT_FALSE(bot.CoverPoint);
        const glm::vec3 from = bot.GetTransform().Position();
        rt.RunFor(3.0f);
        EXPECT_GT(glm::distance(from, bot.GetTransform().Position()), 2.0f)
            << "it walks off rather than wait";
    }
}

TEST_F(AgentBehaviour, ATargetLostWhilePatrollingIsDroppedAndThePatrolGoesOn) {
    kx_AIShooterAgent& bot = Spawn({-20, 0, -20});
    // 60 m off on both x and z, which makes about 85 m.
    bot.SetTargetTransform(&Marker("FarAway", {40, 0, 40}));
    bot.AgentState = AIAgentState::Patroling;
    // A single frame must be enough to drop the target and choose a new path.
    rt.Run(1);
    EXPECT_FALSE(bot.Target) << "85 m away: lost";
    EXPECT_EQ(bot.AgentState, AIAgentState::Patroling);
    EXPECT_TRUE(bot.Navigator().HasPath()) << "it set off to a new patrol point";
}

TEST_F(AgentBehaviour, AChaseTheMeshCannotFinishEndsAtTheFootOfTheTower) {
    kx_AIShooterAgent& bot = Spawn({5, 0, 5});
    // On the tower's roof, at height 5, where the mesh offers no way up from the floor.
    bot.SetTargetTransform(&Marker("OnTop", {20, 5, 20}));
    bot.AgentState = AIAgentState::Following;
    rt.RunFor(8.0f);
    const glm::vec3 at = bot.GetTransform().Position();
    EXPECT_LT(at.y, 1.0f);
    // The tower's corners are about 2.8 m from its centre, so 5 m allows for the bot stopping a
    // little short of the wall.
    EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(20, 20)), 5.0f)
        << "it got as near as the mesh goes";
    EXPECT_NE(bot.AgentState, AIAgentState::Following) << "at the end of the partial path it stops chasing";
}

TEST_F(AgentBehaviour, AHitInCoverFromOffItsForwardAxisTurnsTheBotToTheShooter) {
    kx_AIShooterAgent& bot = Spawn({0, 0, 0});
    Cover({0, 0, 6});
    Cover({3, 0, -4});
    bot.SetTargetTransform(&Marker("Beside", {15, 1, 0}));
    bot.AgentState = AIAgentState::Covering;
    bot.playerInFront = false;
    // Nearly opposite the target at +x, so a bot that turned to its target instead would fail the
    // check below.
    const glm::vec3 shooter(-12, 1, -6);
    bot.OnGetHit(shooter);
    EXPECT_TRUE(bot.lookToDirection);
    EXPECT_EQ(bot.AgentState, AIAgentState::Covering) << "it makes for another cover";
    ASSERT_TRUE(bot.CoverPoint);
    // Called directly with no frames run in between, so the bot turns without walking off towards
    // its cover.
    for (int i = 0; i < 60; ++i) bot.LookToHitDirection();
    const glm::vec3 toShooter = Flat(shooter - bot.GetTransform().Position());
    // A dot product of 0.95 allows about 18 degrees of error.
    EXPECT_GT(glm::dot(Flat(bot.GetTransform().Forward()), toShooter), 0.95f) << "it must face the shooter";
}

TEST_F(AgentBehaviour, ADeadBotFallsAwayFromWhereTheShotCameFrom) {
    kx_AIShooterAgent& bot = Spawn({0, 0, 0});
    auto* body = bot.Object().GetComponentInChildren<kx_AIAnimation>();
    ASSERT_NE(body, nullptr);
    auto* chest = bot.GetTransform().Find("Body/Hips/Spine/Chest");
    ASSERT_NE(chest, nullptr);
    const glm::vec3 before = chest->Position();
    // The shot comes from -z, so falling away from it means that the chest ends at a larger z.
    body->Ragdolled({0, 1, -6});
    rt.RunFor(1.5f);
    EXPECT_FALSE(bot.Object().GetComponentInChildren<platform::Animator>(true)->Enabled())
        << "still animated";
    EXPECT_LT(chest->Position().y, before.y - 0.3f) << "the body did not fall";
    EXPECT_GT(chest->Position().z, before.z) << "it fell towards the shooter, not away";
}

}  // namespace
}  // namespace skirmish::testing
