// Spawning, spawn lists and the actor registry of one client in the test arena.
#include "MatchFixture.h"

#include "match/kx_SpawnPoint.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"

namespace skirmish::testing {
namespace {

// Puts one client into a team match and makes its runtime current, because the tests call the
// manager directly instead of through the simulation. The runtime exists only after Enter, so the
// scope is set up second.
class GameManagerSpawn : public ::testing::Test {
protected:
    void SetUp() override {
        f.Enter(RoomSetup{GameMode::TDM, 300});
        scope.emplace(f.sim.Runtime(0));
    }
    kx_GameManager& gm() { return f.Manager(0); }
    platform::Scene& scene() { return f.sim.Runtime(0).GetScene(); }
    void DestroyPoints(Team team) {
        for (kx_SpawnPoint* p : scene().FindObjectsOfType<kx_SpawnPoint>()) {
            if (p->m_Team == team) scene().Destroy(p->Object());
        }
        // Lets the destruction go through, so the manager's spawn lists have lost these points
        // when the helper returns.
        f.sim.Step(1);
    }
    // The team is set while the build scope is still open. Once this returns the point stands in
    // the list of that team, with no simulation step needed.
    kx_SpawnPoint& AddPoint(Team team, glm::vec3 at) {
        platform::Scene::BuildScope build(scene());
        platform::SceneObject& object = scene().CreateObject("Extra");
        object.GetTransform().SetPosition(at);
        auto& point = object.AddComponent<kx_SpawnPoint>();
        point.m_Team = team;
        return point;
    }

    MatchFixture f;
    // Declared after the fixture and so destroyed before it, while the runtime it refers to still
    // exists.
    std::optional<platform::RuntimeScope> scope;
};

// Only Delta uses Player1; Recon and All share Player2 but have points of their own. The cases run
// in one match, so from the second on SpawnPlayer is called while an earlier character is still
// there.
TEST_F(GameManagerSpawn, SpawnsTheTeamsCharacterNearATeamPoint) {
    struct Case {
        Team team;
        const char* templateName;
        const char* pointPrefix;
    } cases[] = {{Team::Delta, "Player1", "SpawnDelta"},
                 {Team::Recon, "Player2", "SpawnRecon"},
                 {Team::All, "Player2", "SpawnAll"}};
    for (const Case& c : cases) {
        gm().SpawnPlayer(c.team);
        ASSERT_TRUE(gm().OurPlayer) << ToString(c.team);
        const auto* view = gm().OurPlayer->GetComponent<platform::NetworkView>();
        EXPECT_EQ(view->TemplateName(), c.templateName);
        const glm::vec3 at = gm().OurPlayer->GetTransform().Position();
        EXPECT_FLOAT_EQ(at.y, 0.55f);
        bool nearOne = false;
        // One point of the right team within reach is enough, since the test does not fix which of
        // them is chosen. Distance is taken on the ground plane, leaving out the height at which
        // the character is placed.
        for (kx_SpawnPoint* p : scene().FindObjectsOfType<kx_SpawnPoint>()) {
            const glm::vec3 d = at - p->GetTransform().Position();
            nearOne |= p->Object().Name().starts_with(c.pointPrefix) &&
                       glm::length(glm::vec2(d.x, d.z)) <= p->SpawnSpace;
        }
        EXPECT_TRUE(nearOne) << ToString(c.team) << " spawned away from its points";
        EXPECT_EQ(gm().LocalPlayerTeam, c.team);
        // LocalPlayerTeam is right as soon as SpawnPlayer returns, whereas TeamOf is read only
        // after a few steps.
        f.sim.Step(3);
        EXPECT_EQ(f.TeamOf(0, 0), ToString(c.team));
    }
}

// Takes the points away in two rounds. Without Delta points the spawn moves to an all-teams point;
// without any points it lands at the origin, raised by the usual 0.55. Both cases log a warning
// and still produce a character.
TEST_F(GameManagerSpawn, EmptyTeamListFallsBackToAllPointsThenToTheOrigin) {
    DestroyPoints(Team::Delta);
    platform::LogCapture log;
    gm().SpawnPlayer(Team::Delta);
    ASSERT_TRUE(gm().OurPlayer);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "No spawn point for team Delta"));
    EXPECT_GT(std::abs(gm().OurPlayer->GetTransform().Position().z), 10.0f) << "not at an all-teams point";

    DestroyPoints(Team::All);
    DestroyPoints(Team::Recon);
    // Forgets the first warning, so the check below sees only what the second spawn logs.
    log.Clear();
    gm().SpawnPlayer(Team::Recon);
    ASSERT_TRUE(gm().OurPlayer) << "an arena without points must still spawn";
    EXPECT_EQ(gm().OurPlayer->GetTransform().Position(), glm::vec3(0.0f, 0.55f, 0.0f));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no spawn point"));
    // Asked directly, an empty list gives null; it is SpawnPlayer that supplies the origin.
    EXPECT_EQ(gm().GetAnTeamSpawnPoint(Team::Delta, true), nullptr);
}

TEST_F(GameManagerSpawn, SequentialTeamPointsStartAtTheSecondAndWrap) {
    AddPoint(Team::Delta, {-25, 0, 30});
    // Two points from the arena and the one just added.
    ASSERT_EQ(gm().DeltaSpawnPoint.size(), 3u);
    // The counter moves on before it is used: starting at 0 it picks 1, then 2, then wraps from 3
    // to 0.
    const platform::Transform* expected[] = {&gm().DeltaSpawnPoint[1]->GetTransform(),
                                             &gm().DeltaSpawnPoint[2]->GetTransform(),
                                             &gm().DeltaSpawnPoint[0]->GetTransform()};
    for (const platform::Transform* want : expected)
        EXPECT_EQ(gm().GetAnTeamSpawnPoint(Team::Delta, true), want);
    // Teams other than Delta share Recon's counter.
    gm().currentReconSpawnPoint = 0;
    gm().GetAnTeamSpawnPoint(Team::All, true);
    EXPECT_EQ(gm().currentReconSpawnPoint, 1);
}

TEST_F(GameManagerSpawn, PointEnabledAgainIsListedOnce) {
    kx_SpawnPoint& point = AddPoint(Team::Recon, {0, 0, 0});
    // Switching the point off and on makes it register again, which must not leave a second entry.
    point.SetEnabled(false);
    point.SetEnabled(true);
    // Counts entries for this object instead of checking the list size, since the arena has Recon
    // points of its own.
    EXPECT_EQ(std::count_if(gm().ReconSpawnPoint.begin(), gm().ReconSpawnPoint.end(),
                            [&](const auto& p) { return p.Get() == &point.Object(); }),
              1);
}

// Records are keyed by the actor's name, not by its object. The second argument of
// OnRemoteActorChange tells whether the actor is alive and the third marks a removal; a death
// keeps the record, and a new object of the same name takes it over.
TEST_F(GameManagerSpawn, ActorRegistryReusesRecordsByName) {
    platform::SceneObject& bot = scene().CreateObject("Bot Ana");
    platform::SceneObject& twin = scene().CreateObject("Bot Ana");
    gm().OnRemoteActorChange(&bot.GetTransform(), true, false);
    gm().OnRemoteActorChange(&bot.GetTransform(), false, false);
    ASSERT_EQ(gm().OthersActorsInScene.size(), 1u);
    EXPECT_FALSE(gm().OthersActorsInScene[0].isAlive);
    gm().OnRemoteActorChange(&twin.GetTransform(), true, false);
    ASSERT_EQ(gm().OthersActorsInScene.size(), 1u) << "the same name reuses the record";
    EXPECT_TRUE(gm().OthersActorsInScene[0].isAlive);
    EXPECT_EQ(gm().OthersActorsInScene[0].ActorTransform(), &twin.GetTransform());
    platform::SceneObject& ghost = scene().CreateObject("Ghost");
    gm().OnRemoteActorChange(&ghost.GetTransform(), false, true);
    EXPECT_EQ(gm().OthersActorsInScene.size(), 1u) << "a removal of an unknown actor adds nothing";

    gm().SpawnPlayer(Team::Delta);
    const int ownView = gm().OurPlayer->GetComponent<platform::NetworkView>()->ViewID();
    EXPECT_EQ(gm().FindActor(ownView), &gm().OurPlayer->GetTransform())
        << "the local character is found last";
    // The next id belongs to no actor, so the search ends with null.
    EXPECT_EQ(gm().FindActor(ownView + 1), nullptr);
    EXPECT_EQ(gm().FindActor(*f.sim.Net(0).LocalPlayer()), &gm().OurPlayer->GetTransform());
    // Searching by name returns the record itself, here LocalActor, while searching by view id or
    // player returns a transform.
    EXPECT_EQ(gm().FindActor(std::string("P0")), &gm().LocalActor);
}

TEST_F(GameManagerSpawn, ARecordOutlivesItsDestroyedCharacter) {
    platform::SceneObject& bot = scene().CreateObject("Bot Ana");
    gm().OnRemoteActorChange(&bot.GetTransform(), true, false);
    scene().Destroy(bot);
    // The object is gone only after a step; from then on ActorTransform() gives null, so users of
    // a record must test it.
    f.sim.Step(1);
    ASSERT_EQ(gm().OthersActorsInScene.size(), 1u) << "the record stays for the name";
    EXPECT_EQ(gm().OthersActorsInScene[0].ActorTransform(), nullptr) << "and no longer reaches the character";
}

TEST_F(GameManagerSpawn, SpectatorsAndFinishedRoundsSpawnNothing) {
    f.Menu(0).SpectatorMode = true;
    gm().SpawnPlayer(Team::Delta);
    EXPECT_FALSE(gm().OurPlayer);
    // Switched off again, so the second refusal can come only from GameFinish.
    f.Menu(0).SpectatorMode = false;
    gm().GameFinish = true;
    gm().SpawnPlayer(Team::Delta);
    EXPECT_FALSE(gm().OurPlayer);
    EXPECT_TRUE(gm().m_RoomCamera && gm().m_RoomCamera->ActiveSelf()) << "the overview camera shows instead";
}

// Makes owner and creator differ: the first client creates the room object as master and then
// leaves, which passes the object to the client that stays. FindActor has to go by the present
// owner to find it.
TEST(GameManagerActors, ARoomObjectIsFoundByItsOwnerNotItsCreator) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    f.Enter(tdm);
    f.Enter(tdm);
    auto object = f.On(0, [&] {
        return f.sim.Net(0).InstantiateRoomObject("Player2", {3, 1, 3}, glm::quat(1, 0, 0, 0), 0, {});
    });
    ASSERT_TRUE(object);
    // Gives the object time to reach the second client, which looks it up by view id next.
    f.sim.Step(5);
    // The other client registers its copy; the master created it, then leaves.
    platform::Transform* copy = f.On(1, [&] {
        platform::NetworkView* view =
            f.sim.Net(1).FindView(object->GetComponent<platform::NetworkView>()->ViewID());
        f.Manager(1).OnRemoteActorChange(&view->Object().GetTransform(), true, false);
        return &view->Object().GetTransform();
    });
    f.sim.RemoveClient(0);
    // Indexes close up after the removal, so the client that was 1 is 0 from here on. Ownership is
    // checked only once it has become master.
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.sim.Net(0).IsMasterClient(); }, 3.0f));
    f.On(0, [&] { EXPECT_EQ(f.Manager(0).FindActor(*f.sim.Net(0).LocalPlayer()), copy); });
}

// With an argument CameraRendered offers a camera, and without one it returns the camera that is
// kept.
TEST_F(GameManagerSpawn, TheRenderedCameraGivesWayOnlyToAHigherOrAnActiveOne) {
    auto camera = [&](const char* name, float depth) -> platform::Camera& {
        auto& made = scene().CreateObject(name).AddComponent<platform::Camera>();
        made.depth = depth;
        return made;
    };
    EXPECT_EQ(gm().CameraRendered(), platform::Camera::Main(f.sim.Runtime(0))) << "none kept: the engine's";
    platform::Camera& first = camera("First", 0.0f);
    platform::Camera& level = camera("Level", 0.0f);
    platform::Camera& higher = camera("Higher", 1.0f);
    // The steps build on each other: each offer meets the camera kept by the one before, so the
    // last one sets First against Higher.
    const struct {
        platform::Camera* offered;
        platform::Camera* kept;
        const char* why;
    } steps[] = {{&first, &first, "nothing kept yet"},
                 {&level, &first, "an equal depth does not take over"},
                 {&higher, &higher, "a higher depth does"},
                 {&first, &higher, "a lower one does not"}};
    for (const auto& step : steps) {
        gm().CameraRendered(*step.offered);
        EXPECT_EQ(gm().CameraRendered(), step.kept) << step.why;
    }
    // Depth no longer counts once the kept camera's object is inactive, so First with depth 0
    // replaces Higher with depth 1.
    higher.Object().SetActive(false);
    gm().CameraRendered(first);
    EXPECT_EQ(gm().CameraRendered(), &first) << "the kept camera went inactive";
}

}  // namespace
}  // namespace skirmish::testing
