// The scoreboard over the loopback relay: a row per player in its team's panel, highest score
// on top, refreshed after a kill, moved when its player changes team, and kick buttons only on
// the current master client.
#include "DamageSimFixture.h"

#include "bots/kx_AIMananger.h"
#include "hud/kx_PlayerScoreboardUI.h"
#include "hud/kx_UIReferences.h"

namespace skirmish::sim {
namespace {

class ScoreboardSim : public DamageSim {
public:
    // The row names of a panel on client `viewer`, top to bottom.
    std::vector<std::string> Rows(std::size_t viewer,
                                  platform::Handle<platform::SceneObject> kx_UIReferences::*panel) {
        return f.On(viewer, [&] {
            std::vector<std::string> names;
            kx_UIReferences& hud = f.Hud(viewer);
            hud.UpdateScoreboard();
            if (platform::SceneObject* parent = (hud.*panel).Get()) {
                for (platform::Transform* child : parent->GetTransform().Children())
                    if (!child->Object().GetComponent<kx_PlayerScoreboardUI>()->IsBeingDestroyed())
                        names.push_back(child->Object().Name());
            }
            return names;
        });
    }
    std::vector<std::string> Delta(std::size_t viewer) { return Rows(viewer, &kx_UIReferences::Team1Panel); }
    std::vector<std::string> Recon(std::size_t viewer) { return Rows(viewer, &kx_UIReferences::Team2Panel); }
    std::string Row(std::size_t player) {
        return f.sim.Net(player).NickName() + std::to_string(f.sim.Net(player).LocalActor());
    }
    // The rows on client `viewer` that offer a kick button.
    std::vector<std::string> Kickable(std::size_t viewer) {
        return f.On(viewer, [&] {
            std::vector<std::string> names;
            for (const auto& row : f.Hud(viewer).cachePlayerScoreboard)
                if (row && row->KickButton && row->KickButton->Object().ActiveSelf())
                    names.push_back(row->Object().Name());
            std::sort(names.begin(), names.end());
            return names;
        });
    }
};

TEST_F(ScoreboardSim, RowsFollowScoresAndTeamsOnEveryClient) {
    Enter(RoomSetup{}, kDelta);  // P0 and P2 in Delta, P1 in Recon
    for (std::size_t viewer = 0; viewer < 3; ++viewer) {
        EXPECT_EQ(Delta(viewer), (std::vector<std::string>{Row(2), Row(0)}))
            << "equal scores: the later row on top";
        EXPECT_EQ(Recon(viewer), (std::vector<std::string>{Row(1)}));
    }
    while (Copy(1, 0) && !Copy(1, 0)->dead) {
        Hit(0, 1, "Spine", Rifle());
        f.sim.Step(3);
    }
    f.sim.Step(10);
    for (std::size_t viewer = 0; viewer < 3; ++viewer) {
        SCOPED_TRACE("client " + std::to_string(viewer));
        EXPECT_EQ(Delta(viewer), (std::vector<std::string>{Row(0), Row(2)})) << "the killer moves up";
        const std::string score = f.On(viewer, [&] {
            for (const auto& row : f.Hud(viewer).cachePlayerScoreboard)
                if (row && row->Object().Name() == Row(0)) return row->ScoreText->GetText();
            return std::string("none");
        });
        EXPECT_EQ(score, "50");
    }
    // P0 changes to Recon: its row leaves Delta at the next refresh and is made in Recon at the one after.
    f.JoinTeam(0, kRecon);
    f.sim.Step(5);
    EXPECT_EQ(Delta(2), (std::vector<std::string>{Row(2)}));
    const std::vector<std::string> recon = Recon(2);
    EXPECT_EQ(recon.front(), Row(0)) << "with the highest score, on top of its new panel";
    EXPECT_EQ(recon.size(), 2u);
}

TEST_F(ScoreboardSim, ChangingTeamFromTheMenuMovesTheRowOnTheOtherClients) {
    Enter(RoomSetup{}, kDelta);  // P0 and P2 in Delta, P1 in Recon
    f.On(2, [&] {
        f.Menu(2).OnPause();
        kx_UIReferences& hud = f.Hud(2);
        ASSERT_TRUE(hud.ChangeTeamButton->Object().ActiveInHierarchy()) << "the menu offers the change";
        hud.ChangeTeamButton->Press();
        hud.ReconButton->Press();
        EXPECT_FALSE(hud.isMenuActive()) << "choosing the team closes the menu";
    });
    f.sim.Step(5);
    for (std::size_t viewer : {0u, 1u}) {
        SCOPED_TRACE("client " + std::to_string(viewer));
        Recon(viewer);  // the refresh that drops the row from its old panel
        EXPECT_EQ(Delta(viewer), (std::vector<std::string>{Row(0)}));
        const std::vector<std::string> recon = Recon(viewer);
        EXPECT_NE(std::find(recon.begin(), recon.end(), Row(2)), recon.end());
    }
}

TEST_F(ScoreboardSim, KickButtonsFollowTheMasterClient) {
    Enter();
    f.sim.Step(70);  // the first refresh comes a second after the scene starts
    EXPECT_EQ(Kickable(0), (std::vector<std::string>{Row(1), Row(2)})) << "the master, never on its own row";
    EXPECT_TRUE(Kickable(1).empty());
    EXPECT_TRUE(Kickable(2).empty());
    const std::string row2 = Row(2);
    f.sim.RemoveClient(0);  // the master leaves; P1 takes over
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.On(0, [] { return MatchRoom::IsMaster(); }); }));
    f.sim.Step(70);
    EXPECT_EQ(Kickable(0), (std::vector<std::string>{row2})) << "the new master gets them";
    EXPECT_TRUE(Kickable(1).empty()) << "the others never do";
}

TEST_F(ScoreboardSim, BotRowsAreMadeOnceFromTheRecordsAndSortedWithThePlayers) {
    Enter(RoomSetup{}, kDelta);
    const auto records = [&](std::vector<BotsStats> stats) {
        for (std::size_t viewer : {0u, 1u}) {
            f.On(viewer, [&] {
                kx_AIMananger* bots = kx_AIMananger::Instance();
                ASSERT_NE(bots, nullptr);
                bots->BotsActive = true;
                bots->BotsStatistics = stats;
            });
        }
    };
    records({{"BOT Ana", 3, 1, 150, Team::Delta, 0}, {"BOT Bo", 0, 2, 0, Team::Recon, 0}});
    EXPECT_EQ(Delta(1), (std::vector<std::string>{"BOT Ana", Row(2), Row(0)}))
        << "the bot's score puts it on top";
    EXPECT_EQ(Recon(1), (std::vector<std::string>{"BOT Bo", Row(1)})) << "equal scores: the later row on top";
    // A record's new score moves its row; a bot that came later gets none.
    records({{"BOT Ana", 3, 1, 150, Team::Delta, 0},
             {"BOT Bo", 0, 3, -10, Team::Recon, 0},
             {"BOT Cy", 0, 0, 0, Team::Recon, 0}});
    EXPECT_EQ(Recon(1), (std::vector<std::string>{Row(1), "BOT Bo"}));
    Delta(0);  // the master's own refresh
    EXPECT_EQ(Kickable(0), (std::vector<std::string>{Row(1), Row(2)})) << "bot rows never offer a kick";
    // A bot that makes way for a player leaves the scoreboard on every client with its record.
    f.On(0, [&] { kx_AIMananger::Instance()->DeleteBot("BOT Ana"); });
    f.sim.Step(30);
    for (std::size_t viewer : {0u, 1u})
        EXPECT_EQ(Delta(viewer), (std::vector<std::string>{Row(2), Row(0)})) << "client " << viewer;
}

}  // namespace
}  // namespace skirmish::sim
