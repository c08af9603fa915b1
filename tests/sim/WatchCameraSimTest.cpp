// The cameras of a player who does not look through a character: the kill cam after a death
// and the spectator camera, with four clients on the loopback relay.
#include "sim/FourPlayerMatch.h"

#include "hud/WatchCamera.h"
#include "hud/kx_KillCam.h"
#include "match/kx_GameData.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <set>

namespace skirmish::sim {
namespace {

// In the helpers that take two indices, the first is the player and the second the client whose
// copy is meant: Character(0, 1) is player 0 as client 1 sees it.
class WatchCameraSim : public FourPlayerMatch {
public:
    // Searches the scene of client `i` anew on each call and gives null when there is no kill cam,
    // which is how the tests notice its end.
    kx_KillCam* KillCam(std::size_t i) {
        return f.On(i, [] { return platform::Runtime::Current().GetScene().FindObjectOfType<kx_KillCam>(); });
    }
    // `killer`'s client hits its copy of `victim` with the first catalogue weapon until it dies.
    void KillBy(std::size_t killer, std::size_t victim) {
        const float rifle =
            f.On(0, [] { return static_cast<float>(kx_GameData::Instance()->AllWeapons[0].Damage); });
        // The health is looked up again for every shot because the character may vanish once it
        // dies. Ten shots are the limit, so a victim that survives them makes the checks after the
        // call fail and does not hang the test.
        for (int shot = 0; shot < 10 && Health(victim, killer) && !Health(victim, killer)->dead; ++shot) {
            f.On(killer, [&] {
                Health(victim, killer)
                    ->GetDamage({rifle, f.sim.Net(killer).NickName(), DamageCause::Player, glm::vec3(0, 1, 5),
                                 false, 0});
            });
            f.sim.Step(3);
        }
    }
    // The player whose character the spectator follows; 0 for none.
    static platform::ActorNumber Watched(const kx_SpectatorCamera& camera) {
        // Goes from the followed transform to its object, then to that object's view and the
        // view's owner; a gap on the way gives 0.
        const platform::Transform* t = camera.Following();
        const auto* view = t ? t->Object().GetComponent<platform::NetworkView>() : nullptr;
        return view ? view->OwnerActor() : 0;
    }
    kx_SpectatorCamera& Spectator(std::size_t i) {
        return *f.On(i, [&] {
            platform::Scene& scene = f.sim.Runtime(i).GetScene();
            // The camera belongs to the client's scene; the reference is good for as long as that
            // scene keeps it.
            platform::Scene::BuildScope build(scene);
            return &scene.CreateObject("SpectatorCamera").AddComponent<kx_SpectatorCamera>();
        });
    }
};

TEST_F(WatchCameraSim, TheKillCamWatchesTheKillerWithItsPanelUntilTheRespawn) {
    EnterAll(GameMode::TDM);
    Move(0, {0, 0, 6});
    KillBy(0, 1);
    kx_KillCam* camera = KillCam(1);
    ASSERT_NE(camera, nullptr);
    // Compares addresses, so it has to be client 1's own copy of the killer and not the original
    // on client 0.
    EXPECT_EQ(camera->Target(), &Character(0, 1)->GetTransform()) << "the dead player watches the killer";
    EXPECT_TRUE(camera->canManipulate);
    const KillCamPanel panel = camera->Panel();
    EXPECT_EQ(panel.KillerName, "P0");
    EXPECT_TRUE(panel.WatchingKiller);
    EXPECT_EQ(panel.KillerHealth, 100.0f);

    // A second and a half for the camera to settle into its orbit before the distance is measured,
    // from a point one unit above the killer's position.
    f.sim.Step(90);
    const glm::vec3 killer = Character(0, 1)->GetTransform().Position();
    const float away = glm::length(camera->GetTransform().Position() - (killer + glm::vec3(0, 1, 0)));
    EXPECT_NEAR(away, camera->distance, 0.01f) << "the camera orbits the killer at its distance";

    ASSERT_TRUE(f.sim.StepUntil([&] { return Character(1, 1) != nullptr; }, 8.0f)) << "no respawn";
    f.sim.Step(2);
    // Asks the scene again, because `camera` may point to a destroyed object by now.
    EXPECT_EQ(KillCam(1), nullptr) << "the respawn ends the kill cam";
}

// With no killer to show, the camera has a target but cannot be steered, and the panel must not
// claim to show a killer.
TEST_F(WatchCameraSim, ASuicideKeepsTheKillCamOnTheOwnBody) {
    EnterAll(GameMode::TDM);
    f.On(2, [&] { Health(2, 2)->Suicide(); });
    f.sim.Step(5);
    kx_KillCam* camera = KillCam(2);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->canManipulate);
    EXPECT_FALSE(camera->Panel().WatchingKiller);
    ASSERT_NE(camera->Target(), nullptr) << "the camera keeps the fallen body";
}

TEST_F(WatchCameraSim, SpectatorCyclingSkipsPlayersWhoLeftAndFallsBackToFlight) {
    EnterAll(GameMode::TDM);
    kx_SpectatorCamera& camera = Spectator(3);
    std::set<platform::ActorNumber> seen;
    platform::ActorNumber first = 0;
    // Three steps for three other players: the set matches only if each came up once and client
    // 3's own character did not.
    for (int i = 0; i < 3; ++i) {
        f.On(3, [&] { camera.CycleTarget(true); });
        seen.insert(Watched(camera));
        if (i == 0) first = Watched(camera);
    }
    EXPECT_EQ(seen, (std::set<platform::ActorNumber>{f.sim.Net(0).LocalActor(), f.sim.Net(1).LocalActor(),
                                                     f.sim.Net(2).LocalActor()}));
    f.On(3, [&] { camera.CycleTarget(true); });
    EXPECT_EQ(Watched(camera), first) << "cycling wraps around";

    // The watched player leaves: the camera moves on to one still there.
    const std::size_t watched = first == f.sim.Net(1).LocalActor()   ? 1
                                : first == f.sim.Net(2).LocalActor() ? 2
                                                                     : 0;
    // `watched` is the client index that belongs to the actor number in `first`, as leaving is
    // done by client and watching by actor.
    f.On(watched, [&] { f.sim.Net(watched).LeaveRoom(); });
    f.sim.Step(20);
    EXPECT_NE(Watched(camera), 0);
    EXPECT_NE(Watched(camera), first);
    // Four steps over the two players left go round twice, backwards this time, so the gap is
    // passed from both of them.
    for (int i = 0; i < 4; ++i) {
        f.On(3, [&] { camera.CycleTarget(false); });
        EXPECT_NE(Watched(camera), 0);
        EXPECT_NE(Watched(camera), first) << "cycling skips the player who left";
    }

    // With nobody else left the camera flies freely.
    for (std::size_t other : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        if (other == watched) continue;
        f.On(other, [&] { f.sim.Net(other).LeaveRoom(); });
    }
    f.sim.Step(20);
    // Null means that nobody is followed, the state in which MoveInput steers the camera.
    EXPECT_EQ(camera.Following(), nullptr);
    const glm::vec3 before = camera.GetTransform().Position();
    camera.MoveInput = {0.0f, 1.0f};
    f.sim.Step(1);
    EXPECT_GT(glm::length(camera.GetTransform().Position() - before), 0.0f)
        << "free flight follows the input";
}

}  // namespace
}  // namespace skirmish::sim
