// A bot's hold on its navigation agent at the mesh's edges: a goal off the mesh, and a goal
// that can only be reached part of the way.
#include "bots/BotNavigator.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PrimitiveColliders.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace skirmish::testing {
namespace {

using namespace platform;

// A 30 x 30 floor with a tall block in one corner: mesh on its top, but no way up.
class BotNavigatorTest : public ::testing::Test {
protected:
    // The order matters: the mesh is built from the boxes, so they must exist first, and the agent
    // is added only when there is a mesh to stand on. The one frame at the end comes before any
    // goal is set.
    void SetUp() override {
        // Centred at -0.5 and 1 high, the floor has its top at y = 0. The tower reaches from y = 0
        // to 5 and covers 8 to 12 in both x and z.
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        Box("Tower", {10, 2.5f, 10}, {4, 5, 4});
        ASSERT_TRUE(rt->System<Navigation>().BuildFromScene(NavMeshSettings{}, "BotNav").Ok());
        auto& bot = rt->GetScene().CreateObject("Bot");
        bot.GetTransform().SetPosition({-8, 0, -8});
        agent = &bot.AddComponent<NavMeshAgent>();
        agent->SetSpeed(6.0f);
        nav.Attach(agent);
        rt.Run(1);
    }
    void Box(const char* name, const glm::vec3& at, const glm::vec3& size) {
        auto& object = rt->GetScene().CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<BoxCollider>().SetSize(size);
    }
    glm::vec3 BotPosition() const { return agent->GetTransform().Position(); }

    // Declared before nav, so that nav, which works on an agent owned by this scene, is destroyed
    // first.
    TestRuntime rt{{&RegisterPhysicsComponents, &RegisterNavComponents}};
    NavMeshAgent* agent = nullptr;
    BotNavigator nav;
};

TEST_F(BotNavigatorTest, AGoalOffTheMeshKeepsTheLastGoodOne) {
    const glm::vec3 good(8, 0, -8);
    ASSERT_TRUE(nav.SetDestination(good));
    // The floor ends 15 m from the centre, so no mesh lies near this point.
    EXPECT_FALSE(nav.SetDestination({200, 0, 200})) << "far off the mesh";
    ASSERT_TRUE(nav.LastGoodDestination());
    // An exact comparison: the navigator keeps the goal as it was asked for.
    EXPECT_EQ(*nav.LastGoodDestination(), good);
    EXPECT_TRUE(nav.HasPath()) << "the bot still has somewhere to go";
    // The goal is 16 m away and the speed is 6 m/s, so under 3 s of walking would do; the rest is
    // margin for speeding up and braking.
    rt.RunFor(6.0f);
    EXPECT_LT(glm::distance(BotPosition(), good), 0.6f) << "it walked on to the last good goal";
    EXPECT_TRUE(nav.PathComplete());
}

TEST_F(BotNavigatorTest, APartialPathIsCompleteAtItsEnd) {
    const glm::vec3 onTop(10, 5, 10);
    // The result is not checked here, because this test is about the path that follows and not
    // about whether the goal is accepted.
    nav.SetDestination(onTop);
    rt.Run(2);
    EXPECT_EQ(agent->PathStatus(), NavPathStatus::Partial);
    EXPECT_FALSE(nav.PathComplete()) << "still on the way to the foot of the tower";
    // From (-8, -8) to the near corner of the tower at (8, 8) is about 22.6 m, or nearly 4 s at
    // full speed.
    rt.RunFor(8.0f);
    EXPECT_TRUE(nav.PathComplete()) << "it stands where the reachable part ends";
    // Measured to the end of the reachable part. The goal itself is still more than 4 m above the
    // bot.
    EXPECT_LT(nav.RemainingDistance(), 0.5f);
    EXPECT_LT(BotPosition().y, 1.0f) << "it never got up there";
    EXPECT_LT(glm::distance(glm::vec2(BotPosition().x, BotPosition().z), glm::vec2(10, 10)), 4.5f)
        << "it stopped at the foot of the tower";
}

TEST_F(BotNavigatorTest, NoPathCountsAsComplete) {
    EXPECT_TRUE(nav.PathComplete()) << "a bot with nowhere to go is not on its way";
    // Never attached to an agent: it must refuse the goal and still answer that it is done.
    BotNavigator detached;
    EXPECT_FALSE(detached.SetDestination({0, 0, 0}));
    EXPECT_TRUE(detached.PathComplete());
}

}  // namespace
}  // namespace skirmish::testing
