/*
 * Bakes a navigation mesh from a small scene of box colliders and checks paths, mesh queries,
 * moving agents and the cache file against it. The fixture places the boxes before each test, but
 * there is no mesh until the test calls Build, so a test can also look at the state before.
 * Queries go straight to the Navigation system, while agents need frames to run before they move.
 * Builds under the same name share a cache file, and the cache tests change the geometry, the
 * settings or the file itself between builds.
 */
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <fstream>

namespace skirmish::testing {
namespace {

using namespace platform;

// A 30 x 30 floor split by a wall along x = 0 that leaves a gap near z = +13.
class NavTest : public ::testing::Test {
protected:
    // Positions are box centres and sizes are full lengths. The floor's top is at y = 0 and
    // reaches 15 each way; the wall covers z = -15 to 11, which leaves the gap from 11 to 15; the
    // tower's top is at y = 5.
    void SetUp() override {
        Box("Floor", {0, -0.5f, 0}, {30, 1, 30});
        wall = &Box("Wall", {0, 1.5f, -2}, {1, 3, 26});
        // Up on a tall block: mesh, but no way there.
        Box("Tower", {10, 2.5f, -10}, {4, 5, 4});
    }
    // A collider without a Rigidbody counts as static geometry, which is what the mesh is built
    // from.
    BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size) {
        auto& object = rt->GetScene().CreateObject(name);
        object.GetTransform().SetPosition(position);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    Navigation& Nav() { return rt->System<Navigation>(); }
    // The settings and the name stay the same from call to call, so a repeated Build can be
    // answered from the cache.
    void Build() { ASSERT_TRUE(Nav().BuildFromScene(NavMeshSettings{}, "Test").Ok()); }
    // Works before a build too: such an agent waits without a mesh until one is there.
    NavMeshAgent& Agent(const glm::vec3& at) {
        auto& object = rt->GetScene().CreateObject("Bot");
        object.GetTransform().SetPosition(at);
        return object.AddComponent<NavMeshAgent>();
    }

    TestRuntime rt{{&RegisterPhysicsComponents, &RegisterNavComponents}};
    BoxCollider* wall = nullptr;
};

TEST_F(NavTest, PathGoesAroundTheWall) {
    Build();
    // The straight line is 10 long but crosses the wall. The way round its end at z = 11 is about
    // 16.6 + 1 + 16.6 = 34, hence the limit of 30 below.
    const glm::vec3 from(-5, 0, -5), to(5, 0, -5);
    NavPath path = Nav().FindPath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "a straight path would cross the wall";
    EXPECT_NEAR(path.corners.front().x, from.x, 0.3f);
    EXPECT_NEAR(path.corners.back().x, to.x, 0.3f);
    bool throughGap = false;
    // The gap begins at z = 11; half a unit is allowed for the mesh's coarser outline.
    for (const glm::vec3& c : path.corners) throughGap |= c.z > 10.5f;
    EXPECT_TRUE(throughGap) << "the path must use the gap at the wall's end";
    EXPECT_GT(path.Length(), 30.0f);
}

TEST_F(NavTest, UnreachableGoalGivesAPartialPathAndOffMeshGivesNone) {
    Build();
    // The tower's top has mesh of its own, so the goal is found, but nothing joins it to the floor
    // and the path ends where the floor gives out. A goal with no mesh near it gives no path at
    // all.
    NavPath toTower = Nav().FindPath({-5, 0, -5}, {10, 5, -10});
    EXPECT_EQ(toTower.status, NavPathStatus::Partial);
    EXPECT_FALSE(toTower.corners.empty());
    NavPath nowhere = Nav().FindPath({-5, 0, -5}, {200, 0, 200});
    EXPECT_EQ(nowhere.status, NavPathStatus::Invalid);
    EXPECT_TRUE(nowhere.corners.empty());
}

TEST_F(NavTest, SamplePositionAndMeshRaycast) {
    EXPECT_FALSE(Nav().SamplePosition({5, 0, 5}, 1.0f)) << "no mesh before a build";
    Build();
    // The point is 0.8 above the floor and the search reaches 1.0, so it lands on the floor; from
    // 6.0 up it cannot.
    auto onFloor = Nav().SamplePosition({5, 0.8f, 5}, 1.0f);
    ASSERT_TRUE(onFloor);
    EXPECT_NEAR(onFloor->y, 0.0f, 0.25f);
    EXPECT_FALSE(Nav().SamplePosition({5, 6.0f, 5}, 1.0f)) << "too far above the floor";
    // The wall is 1 thick, so its middle is at least 0.5 from any floor, beyond a search of 0.2.
    EXPECT_FALSE(Nav().SamplePosition({0, 0, 0}, 0.2f)) << "inside the wall";

    // A raycast gives a hit when a mesh edge is in the way and nothing when the line is clear. The
    // wall's near face is at x = -0.5, so the hit must lie at negative x.
    auto blocked = Nav().Raycast({-5, 0, -5}, {5, 0, -5});
    ASSERT_TRUE(blocked);
    EXPECT_LT(blocked->position.x, 0.0f);
    EXPECT_LT(blocked->normal.x, -0.5f) << "the edge faces back towards the start";
    EXPECT_FALSE(Nav().Raycast({-5, 0, -5}, {-5, 0, 5})) << "open floor along the wall";
}

TEST_F(NavTest, AgentReachesADestinationAroundTheWall) {
    Build();
    auto& agent = Agent({-5, 0, -5});
    // The route of about 34 takes some six seconds at this speed; the test runs 14.1 seconds in
    // all, which leaves time for starting, turning and braking.
    agent.SetSpeed(6.0f);
    agent.SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent.SetDestination({5, 0, -5}));
    EXPECT_TRUE(agent.HasPath());
    rt.RunFor(0.1f);
    const float early = agent.RemainingDistance();
    EXPECT_GT(early, 30.0f) << "remaining distance follows the path, not the straight line";
    rt.RunFor(2.0f);
    const float later = agent.RemainingDistance();
    EXPECT_LT(later, early - 5.0f);
    EXPECT_GT(glm::length(agent.Velocity()), 1.0f);
    rt.RunFor(12.0f);
    const glm::vec3 end = agent.GetTransform().Position();
    // Height is left out, since the agent's own y need not be 0. The limit of 1.0 is the stopping
    // distance of 0.5 plus some slack.
    EXPECT_LT(glm::distance(glm::vec3(end.x, 0, end.z), glm::vec3(5, 0, -5)), 1.0f);
    EXPECT_LE(agent.RemainingDistance(), 0.6f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_LT(glm::length(agent.Velocity()), 0.2f) << "arrived agents stand still";
}

TEST_F(NavTest, StoppedDisabledAndWarpedAgents) {
    Build();
    auto& agent = Agent({-5, 0, -5});
    agent.SetDestination({-5, 0, 5});
    // Stopping keeps the destination, so the agent goes on later without a new SetDestination.
    agent.SetStopped(true);
    rt.RunFor(1.0f);
    EXPECT_NEAR(agent.GetTransform().Position().z, -5.0f, 0.1f) << "a stopped agent stays";
    agent.SetStopped(false);
    rt.RunFor(1.0f);
    EXPECT_GT(agent.GetTransform().Position().z, -3.0f) << "a resumed agent goes on";

    // A mirror copy: turned off, the streamed pose is left alone.
    agent.SetEnabled(false);
    agent.GetTransform().SetPosition({-8, 0, 0});
    rt.RunFor(0.5f);
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(-8, 0, 0));
    EXPECT_FALSE(agent.IsOnNavMesh());

    // Warp needs the agent enabled again, as a disabled one is off the mesh. It reports false when
    // there is no mesh near the target.
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.Warp({8, 0, 8}));
    EXPECT_NEAR(agent.GetTransform().Position().x, 8.0f, 0.1f);
    EXPECT_FALSE(agent.Warp({200, 0, 200})) << "nowhere near the mesh";
}

TEST_F(NavTest, AgentsWaitingForTheMeshJoinWhenItIsBuilt) {
    auto& agent = Agent({-5, 0, -5});
    EXPECT_FALSE(agent.IsOnNavMesh());
    // The call returns false because nothing can be planned yet, but the destination is
    // remembered. Build then places the agent and plans its path at once, with no frame run in
    // between.
    EXPECT_FALSE(agent.SetDestination({-5, 0, 5}));
    Build();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.HasPath()) << "the destination given before is planned now";
}

TEST_F(NavTest, CacheIsReusedAndRebuiltWhenTheMapChanges) {
    // The first build must find no file, so this relies on the runtime starting with an empty
    // cache.
    Build();
    EXPECT_FALSE(Nav().LoadedFromCache());
    Build();
    EXPECT_TRUE(Nav().LoadedFromCache());

    // The name stays "Test", so the cache has to notice the moved wall by comparing geometry. The
    // rebuild also replaces the file, which is why the build after it is a hit again.
    wall->GetTransform().SetPosition({2, 1.5f, -2});
    Build();
    EXPECT_FALSE(Nav().LoadedFromCache()) << "moved geometry must rebuild";
    Build();
    EXPECT_TRUE(Nav().LoadedFromCache());

    NavMeshSettings wider;
    wider.agentRadius = 0.8f;
    ASSERT_TRUE(Nav().BuildFromScene(wider, "Test").Ok());
    EXPECT_FALSE(Nav().LoadedFromCache()) << "other agent settings must rebuild";
}

TEST_F(NavTest, DamagedCacheFilesAreRebuiltWithAWarning) {
    Build();
    // Must name the same folder Navigation uses, or the damage below would hit a file that is
    // never loaded.
    const auto file = NavMeshCache(rt->DataDir() / "navmesh").FileFor("Test");
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto size = std::filesystem::file_size(file);
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"truncated", [&] { std::filesystem::resize_file(file, size / 2); }},
        {"flipped byte",
         [&] {
             // Opening with in and out together keeps the old contents; out alone would empty the
             // file. Just one byte near the end changes, so the length stays right and the
             // contents have to be checked.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(size - 10));
             f.put('\x7f');
         }},
        {"not a cache file", [&] { std::ofstream(file, std::ios::trunc) << "hello"; }},
    };
    for (const Damage& damage : damages) {
        Build();  // a good file again
        damage.apply();
        // Capturing starts after the good build, so the warning must come from loading the damaged
        // file. That load has to end in a fresh bake, not in a failed Build.
        LogCapture capture;
        Build();
        EXPECT_FALSE(Nav().LoadedFromCache()) << damage.what;
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "damaged")) << damage.what;
        EXPECT_EQ(Nav().FindPath({-5, 0, -5}, {5, 0, -5}).status, NavPathStatus::Complete) << damage.what;
    }
}

TEST_F(NavTest, SceneWithoutStaticGeometryFailsClearly) {
    // Removes the boxes placed by SetUp, so wall must not be used from here on.
    rt->GetScene().DestroyAll();
    auto& crate = rt->GetScene().CreateObject("Crate");
    crate.AddComponent<BoxCollider>();
    crate.AddComponent<Rigidbody>();  // moving things are no floor
    LogCapture capture;
    EXPECT_FALSE(Nav().BuildFromScene(NavMeshSettings{}, "Empty").Ok());
    EXPECT_FALSE(Nav().Ready());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no static geometry"));
}

}  // namespace
}  // namespace skirmish::testing
