// Bots walking the navigation mesh of a real map on the master client: every other client's
// copy follows the streamed pose, and learns and forgets targets from the master's calls only.
#include "match/MatchFixture.h"

#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterAgent.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <map>
#include <vector>

namespace skirmish::sim {
namespace {

using testing::MatchFixture;
using testing::RoomSetup;

// The fixture enters two clients: client 0, first in, plays the master and client 1 holds the
// copies under test. Both know a bot by the same view id, so a test takes an id from `views`,
// looks the bot up on each client and compares the two.
class BotStreamSim : public ::testing::Test {
protected:
    void SetUp() override {
        RoomSetup setup;
        setup.map = "Outpost";
        setup.maxPlayers = 4;
        setup.withBots = true;
        f.Enter(setup);
        f.Enter(setup);
        f.sim.Step(10);
        // The ids come from the bot records on client 0. The tests index views[0] to views[2]
        // unchecked, and a failed assertion here keeps their bodies from running.
        views = f.On(0, [] {
            std::vector<int> ids;
            for (const auto& stats : kx_AIMananger::Instance()->BotsStatistics) ids.push_back(stats.ViewID);
            return ids;
        });
        ASSERT_EQ(views.size(), 4u) << "two bots a team in a room for four";
    }
    // Null when the client has no view of that id, or when the view's object carries no agent.
    // `Where` dereferences the result unchecked, so call it only for bots known to exist on that
    // client.
    kx_AIShooterAgent* Bot(std::size_t client, int viewId) {
        platform::NetworkView* view = f.sim.Net(client).FindView(viewId);
        return view ? view->Object().GetComponent<kx_AIShooterAgent>() : nullptr;
    }
    glm::vec3 Where(std::size_t client, int viewId) { return Bot(client, viewId)->GetTransform().Position(); }

    MatchFixture f;
    std::vector<int> views;
};

TEST_F(BotStreamSim, CopiesFollowTheMastersBotsAcrossTheMap) {
    std::map<int, glm::vec3> start;
    for (int id : views) start[id] = Where(0, id);
    f.sim.Step(8 * 60);
    int walked = 0;
    for (int id : views) {
        ASSERT_NE(Bot(1, id), nullptr) << "client 1 has no copy of bot " << id;
        // The comparison adds 0 or 1. Distance is measured straight from the start, so a bot that
        // circled back does not count, and one of the four may stay near its start.
        walked += glm::distance(start[id], Where(0, id)) > 5.0f;
        EXPECT_LT(glm::distance(Where(0, id), Where(1, id)), 1.0f) << "the copy lags behind bot " << id;
        EXPECT_NEAR(glm::length(Bot(0, id)->vel), glm::length(Bot(1, id)->vel), 1.5f)
            << "the copy moves at the streamed velocity";
        EXPECT_EQ(Bot(1, id)->AIName, Bot(0, id)->AIName) << "the copy takes its name from the records";
        EXPECT_EQ(f.Manager(1).FindActor(id), &Bot(1, id)->GetTransform()) << "the copy is a known character";
    }
    EXPECT_GE(walked, 3) << "the bots set off across the map";
}

TEST_F(BotStreamSim, TargetsComeFromTheMasterOnly) {
    // A team mate spawned beside it stands in for the target: near enough that no copy drops it
    // as lost, and no enemy to switch to.
    const int shooter = views[0], other = views[1], forged = views[2];
    f.On(0, [&] {
        Bot(0, shooter)->nextEnemysCheck = 1e9f;
        Bot(0, shooter)->GetTarget(&Bot(0, other)->AimTransform());
    });
    f.sim.Step(3);
    ASSERT_TRUE(Bot(1, shooter)->Target);
    // The expected object is client 1's own copy of the other bot, so the reference has to be
    // resolved on the receiving client.
    EXPECT_EQ(Bot(1, shooter)->Target.Get(), &Bot(1, other)->Object())
        << "\"SyncTargetAI\" names the view's object";

    f.On(0, [&] { Bot(0, shooter)->KillTheTarget(); });
    f.sim.Step(3);
    EXPECT_FALSE(Bot(0, shooter)->Target);
    EXPECT_FALSE(Bot(1, shooter)->Target) << "\"ResetTarget\" reached every copy";

    // Another client cannot steer the master's bot.
    platform::LogCapture log;
    f.On(1, [&] {
        platform::NetworkView* view = Bot(1, shooter)->photonView();
        view->Rpc("SyncTargetAI", platform::RpcTarget::Others, {forged});
        view->Rpc("ResetTarget", platform::RpcTarget::Others);
    });
    // The target was cleared above, so the master needs a fresh one for the forged calls to
    // disturb. Had they been obeyed, the target could end up as the forged bot or empty, and
    // either fails the comparison below.
    f.On(0, [&] { Bot(0, shooter)->GetTarget(&Bot(0, other)->AimTransform()); });
    f.sim.Step(3);
    EXPECT_EQ(Bot(0, shooter)->Target.Get(), &Bot(0, other)->AimTransform().Object())
        << "a forged call changed the master's bot";
    EXPECT_TRUE(log.Contains("SyncTargetAI")) << "the forged call is logged";
}

TEST_F(BotStreamSim, AtTheRoundsEndBotsStopWhereTheyStand) {
    f.sim.Step(3 * 60);
    f.On(0, [&] { f.Clock(0).FinishRound(); });
    f.sim.Step(30);  // the crowd brakes
    std::map<int, glm::vec3> stopped;
    // Positions are taken after the braking steps, so the 0.2 allowance covers only drift over the
    // next 180 steps.
    for (int id : views) stopped[id] = Where(0, id);
    f.sim.Step(3 * 60);
    for (int id : views) {
        EXPECT_LT(glm::distance(stopped[id], Where(0, id)), 0.2f)
            << "bot " << id << " walked on after the round";
        EXPECT_LT(glm::distance(Where(0, id), Where(1, id)), 0.5f)
            << "the copy of bot " << id << " did not stop";
    }
}

}  // namespace
}  // namespace skirmish::sim
