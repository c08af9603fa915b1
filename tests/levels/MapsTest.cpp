// The shipped maps: they load headless with every component type the game registers, their navigation mesh
// covers every spawn point, and the volumes later behaviours rely on are in place.
#include "match/GameComponents.h"
#include "modes/kx_FlagInfo.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "player/WalkScene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <set>

namespace skirmish::testing {
namespace {

using namespace platform;

// Runs each test once per map, with the scene's name as the parameter. The runtime belongs to the
// fixture, so every test starts from a new one and calls Load() first.
class MapTest : public ::testing::TestWithParam<const char*> {
protected:
    void Load() {
        ASSERT_TRUE(EnterPracticeRoom(*rt, GetParam()));
        // The capture starts after the room is entered, so it covers the scene load and the first
        // two frames. Anything logged above or below Info in that time fails the test with its own
        // text.
        LogCapture capture;
        ASSERT_TRUE(rt->Content().LoadScene(GetParam()).Ok());
        rt.Run(2);
        for (const LogEntry& entry : capture.Entries()) {
            EXPECT_EQ(entry.level, LogLevel::Info) << entry.text;
        }
        // The checks that follow query the mesh directly, so it must be ready by now.
        ASSERT_TRUE(rt->System<Navigation>().Ready());
    }
    std::vector<SceneObject*> Spawns() {
        std::vector<SceneObject*> out = rt->GetScene().FindAllWithTag("SpawnPoint");
        return out;
    }

    TestRuntime rt{AllComponentRegistrars()};
};

// Takes each spawn point through four checks: mesh close by, ground below, free space around, and
// a complete path from the first spawn point. The name's prefix tells which side it serves, and a
// true comparison adds one to that side's count.
TEST_P(MapTest, EverySpawnPointStandsFreeOnTheNavmeshAndReachesTheOthers) {
    Load();
    auto& nav = rt->System<Navigation>();
    auto& physics = rt->System<PhysicsWorld>();
    const auto spawns = Spawns();
    int delta = 0, recon = 0, all = 0;
    for (SceneObject* spawn : spawns) {
        const std::string& name = spawn->Name();
        delta += name.starts_with("SpawnDelta");
        recon += name.starts_with("SpawnRecon");
        all += name.starts_with("SpawnAll");
        const glm::vec3 p = spawn->GetTransform().Position();
        // The search accepts mesh up to one unit away, and the height check after it is tighter,
        // so mesh on another level does not count.
        auto onMesh = nav.SamplePosition(p, 1.0f);
        ASSERT_TRUE(onMesh) << name << " is off the navigation mesh";
        EXPECT_NEAR(onMesh->y, p.y, 0.5f) << name;
        // The ray starts one unit above the point and is 1.5 long, so it reaches half a unit below
        // it. Triggers are ignored, or a volume around the spawn point could pass for ground.
        auto ground =
            physics.Raycast(p + glm::vec3(0, 1, 0), {0, -1, 0}, 1.5f, kAllLayers, QueryTriggers::Ignore);
        ASSERT_TRUE(ground) << name << " has no ground below";
        EXPECT_NEAR(ground->point.y, p.y, 0.3f) << name << " floats or is buried";
        // A sphere of radius 0.45 centred one unit up spans heights 0.55 to 1.45, which clears
        // level ground but catches walls and props at body height.
        EXPECT_TRUE(physics.OverlapSphere(p + glm::vec3(0, 1.0f, 0), 0.45f, kAllLayers, QueryTriggers::Ignore)
                        .empty())
            << name << " is inside something";
        // Paths from one common start are enough to link all the points without trying every pair.
        // An empty list never gets here and fails on the counts below instead.
        const NavPath path = nav.FindPath(spawns.front()->GetTransform().Position(), p);
        EXPECT_EQ(path.status, NavPathStatus::Complete)
            << spawns.front()->Name() << " cannot walk to " << name;
    }
    EXPECT_GE(delta, 2);
    EXPECT_GE(recon, 2);
    EXPECT_GE(all, 2);
}

TEST_P(MapTest, PlacesTheMarkersAndVolumesTheGameLooksFor) {
    Load();
    Scene& scene = rt->GetScene();
    // One object per tag is enough; the check guards against a tag missing from the map
    // altogether.
    for (const char* tag : {"Ladder", "JumpPlatform", "DeathZone", "Water", "Metal", "Wood", "Concrete",
                            "Dirt", "CoverPoint", "KitPoint"}) {
        EXPECT_FALSE(scene.FindAllWithTag(tag).empty()) << "no object tagged " << tag;
    }
    // Objects with these tags may also carry solid colliders or none, so it is enough that one of
    // them has a trigger.
    for (const char* tag : {"Ladder", "JumpPlatform", "DeathZone"}) {
        bool trigger = false;
        for (SceneObject* object : scene.FindAllWithTag(tag)) {
            if (auto* collider = object->GetComponent<Collider>()) trigger |= collider->IsTrigger();
        }
        EXPECT_TRUE(trigger) << tag << " needs a trigger volume";
    }
    SceneObject* ladder = scene.Find("Ladder1");
    ASSERT_TRUE(ladder);
    for (const char* child : {"BottomTrigger", "TopTrigger", "PointBottom", "PointEntry", "PointTop"}) {
        const Transform* part = ladder->GetTransform().Find(child);
        ASSERT_TRUE(part) << "the ladder lacks " << child;
        // An up axis with a y of 0.99 allows a tilt of about eight degrees.
        EXPECT_GT(part->Up().y, 0.99f) << child << " is not upright";
    }
    // Climbing follows the ladder's forward axis: it must run up, its up axis towards the climber.
    EXPECT_GT(ladder->GetTransform().Forward().y, 0.99f);
    EXPECT_NEAR(ladder->GetTransform().Up().y, 0.0f, 1e-3f);
    const float bottom = ladder->GetTransform().Find("PointBottom")->Position().y;
    const float top = ladder->GetTransform().Find("PointTop")->Position().y;
    // Compares the exit points themselves, so the climb between them must be more than ten units
    // high.
    EXPECT_GT(top - bottom, 10.0f) << "the top exit is not at the top";
    EXPECT_TRUE(scene.Find("OverviewCamera"));
    // Both teams' flags, switched on only in capture the flag; the practice room plays another mode.
    SceneObject* flags = scene.FindIncludingInactive("CaptureTheFlag");
    ASSERT_TRUE(flags);
    // This is why the lookup above includes inactive objects: the group is expected to be switched
    // off in this mode.
    EXPECT_FALSE(flags->ActiveSelf());
    std::set<Team> teams;
    for (const char* name : {"FlagDelta", "FlagRecon"}) {
        const Transform* flag = flags->GetTransform().Find(name);
        ASSERT_TRUE(flag) << "no " << name;
        ASSERT_TRUE(flag->Object().GetComponent<kx_FlagInfo>()) << name << " is not a flag";
        // A set drops duplicates, so two flags given to the same team leave one entry and fail the
        // comparison below.
        teams.insert(flag->Object().GetComponent<kx_FlagInfo>()->Team);
    }
    EXPECT_EQ(teams, (std::set<Team>{Team::Delta, Team::Recon}));
    EXPECT_TRUE(scene.FindObjectOfType<TerrainCollider>());
}

// Loads the map twice in one runtime. The first load must not find a cached mesh, or the second
// check would say nothing about what the first load stored.
TEST_P(MapTest, SecondLoadTakesTheMeshFromTheCache) {
    Load();
    EXPECT_FALSE(rt->System<Navigation>().LoadedFromCache());
    ASSERT_TRUE(rt->Content().LoadScene(GetParam()).Ok());
    rt.Run(2);
    EXPECT_TRUE(rt->System<Navigation>().LoadedFromCache());
}

// The map's name becomes the end of each test's name. GoogleTest allows only letters, digits and
// underscores there, so a scene name with a space or dash would need converting.
INSTANTIATE_TEST_SUITE_P(ShippedMaps, MapTest, ::testing::Values("Outpost", "Ridge"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace skirmish::testing
