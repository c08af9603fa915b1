// Several clients through one relay: match state, round clock, round end and new rounds.
#include "MatchFixture.h"

#include "hud/kx_GameTexts.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameFinish.h"
#include "platform/core/AppLifecycle.h"
#include "platform/net/NetworkView.h"

namespace skirmish::testing {
namespace {

// Three clients take the match through its waiting stages: one player alone, two on the same team,
// then one on each side while a third has not chosen yet.
TEST(MatchFlow, NewcomerToWaitingCtfWaitsThenBothTeamsStartTheMatch) {
    MatchFixture f;
    const RoomSetup ctf{GameMode::CTF, 60};
    f.Enter(ctf);
    EXPECT_EQ(f.Manager(0).GameMatchState, MatchState::Waiting) << "one player cannot start a CTF match";
    f.JoinTeam(0, 1);
    f.sim.Step(10);

    // The capture has to be open before the second client enters, since the sync is logged while
    // it comes in.
    platform::LogCapture log;
    f.Enter(ctf);
    EXPECT_TRUE(log.Contains("Game sync by master, match state: Waiting"));
    EXPECT_EQ(f.Manager(1).GameMatchState, MatchState::Waiting);
    EXPECT_FALSE(f.Clock(1).Initialized) << "a newcomer to a waiting match must not start its clock";
    ASSERT_TRUE(f.Hud(1).WaitingPlayersText);
    EXPECT_TRUE(f.Hud(1).WaitingPlayersText->Object().ActiveInHierarchy()) << "the waiting text is hidden";
    // The count includes the newcomer although it has no team yet, so 2 OF 2 alone does not start
    // the match.
    EXPECT_EQ(kx_UIReferences::GetText(f.Hud(1).WaitingPlayersText), "WAITING FOR PLAYERS <b>2 OF 2</b>");

    // Same team: still waiting, for balance; those who have chosen are told how to change.
    f.JoinTeam(1, 1);
    f.sim.Step(10);
    EXPECT_EQ(f.Manager(0).GameMatchState, MatchState::Waiting);
    const std::string waiting = kx_UIReferences::GetText(f.Hud(0).WaitingPlayersText);
    EXPECT_TRUE(waiting.starts_with("Waiting for balance team players")) << waiting;
    EXPECT_NE(waiting.find(kx_GameTexts::ChangeTeamHint), std::string::npos) << waiting;

    // A third player is still at the menu when the match starts.
    f.Enter(ctf);

    // The other team filled through the menu's Change team: the master restarts the
    // clock and announces the start.
    f.On(1, [&] {
        // The change goes through the pause menu and the HUD buttons, as a player would do it.
        // Recon is team 2, so the teams become 1-1 and the balance wait ends.
        f.Menu(1).OnPause();
        ASSERT_TRUE(f.Hud(1).ChangeTeamButton);
        f.Hud(1).ChangeTeamButton->Press();
        EXPECT_TRUE(kx_UIReferences::Visible(f.Hud(1).JoinBusttons));
        f.Hud(1).ReconButton->Press();
    });
    // Both clocks are awaited because the start has to travel through the relay before each
    // client's clock is initialized.
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.Clock(1).Initialized && f.Clock(0).Initialized; }, 5.0f));
    f.sim.Step(10);
    EXPECT_FALSE(f.Manager(2).OurPlayer) << "a player who had not spawned is not spawned by the start";
    EXPECT_TRUE(f.Clock(2).Initialized) << "but its clock runs, or it would never end the round";
    EXPECT_FLOAT_EQ(f.Clock(2).m_Reference, f.Clock(0).m_Reference);
    EXPECT_EQ(kx_UIReferences::GetText(f.Hud(1).WaitingPlayersText), "Starting Match...");
    // Only clients 0 and 1 are checked for a character; client 2 is still without a team.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(f.Clock(i).m_Reference, f.Clock(0).m_Reference) << "client " << i;
        EXPECT_TRUE(f.Manager(i).OurPlayer) << "client " << i << " respawned at the start";
    }
}

TEST(MatchFlow, RoundEndsByTimeOnEveryClientAtOnceAndOnlyOnce) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 12};
    for (int i = 0; i < 3; ++i) f.Enter(tdm);
    // The counters are declared before the subscriptions that write to them, so they are destroyed
    // after them.
    std::vector<int> roundEnds(3, 0);
    std::vector<platform::Subscription<>> subs;
    for (std::size_t i = 0; i < 3; ++i) {
        // Subscribing inside On attaches each handler to its own client's event. The index is
        // captured by value because the loop changes it.
        f.On(i,
             [&] { subs.emplace_back(kx_EventHandler::OnRoundEnd(), [&roundEnds, i] { ++roundEnds[i]; }); });
        f.JoinTeam(i, i % 2 ? 2 : 1);
    }
    // The wait stops at the first client to finish, so the two steps after it are the whole margin
    // the others get. The 12-second round fits well within the 20-second limit.
    ASSERT_TRUE(f.sim.StepUntil(
        [&] { return f.Clock(0).isFinish || f.Clock(1).isFinish || f.Clock(2).isFinish; }, 20.0f));
    // Each client's estimate of the relay's clock is good to about a frame.
    f.sim.Step(2);
    EXPECT_TRUE(f.AllFinished()) << "every client ends the round at the same moment";
    EXPECT_EQ(f.Manager(0).GameMatchState, MatchState::Finishing);
    // At 60 steps a second this is five seconds, which leaves the round-end texts on screen to be
    // read below.
    f.sim.Step(5 * 60);  // half the countdown
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(roundEnds[i], 1) << "client " << i << ": the countdown must not end the round again";
        EXPECT_EQ(kx_UIReferences::GetText(f.Hud(i).FinalUIText), kx_GameTexts::FinalRounds);
        EXPECT_EQ(kx_UIReferences::GetText(f.Hud(i).FinalWinnerText), "NO ONE WON THIS ROUND!");
    }
}

TEST(MatchFlow, TdmScoreLimitEndsTheRoundWithTheWinnersName) {
    MatchFixture f;
    // The last value is the score limit, 5. With 300 seconds on the clock, an end within two
    // seconds can only come from the score.
    const RoomSetup tdm{GameMode::TDM, 300, RoundStyle::Rounds, false, 5};
    for (int i = 0; i < 3; ++i) f.Enter(tdm);
    for (std::size_t i = 0; i < 3; ++i) f.JoinTeam(i, i % 2 ? 2 : 1);
    f.sim.Step(30);
    // Clients 1 and 2 write the scores although client 0 created the room, so the limit has to
    // work from the shared room property, whoever set it.
    f.On(1, [&] { f.sim.Net(1).SetRoomProperties({{"Team2Score", platform::Variant(4)}}); });
    f.sim.Step(10);
    EXPECT_FALSE(f.Clock(0).isFinish) << "4 of 5 is not the limit";
    f.On(2, [&] { f.sim.Net(2).SetRoomProperties({{"Team2Score", platform::Variant(5)}}); });
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.AllFinished(); }, 2.0f));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kx_UIReferences::GetText(f.Hud(i).FinalWinnerText), "RECON WON THIS ROUND!")
            << "client " << i;
        EXPECT_EQ(kx_UIReferences::GetText(f.Hud(i).Team2ScoreText), "5");
    }
}

TEST(MatchFlow, RoundsRestartWithZeroScoresAndTeamsChosenAgain) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300, RoundStyle::Rounds, false, 3};
    for (int i = 0; i < 3; ++i) f.Enter(tdm);
    for (std::size_t i = 0; i < 3; ++i) f.JoinTeam(i, i % 2 ? 2 : 1);
    f.sim.Step(30);
    f.On(0, [&] {
        // Team 1's 3 reaches the limit and ends the round. Team 2 gets 1 so that its later zero
        // proves a reset and not an untouched score.
        f.sim.Net(0).SetRoomProperties(
            {{"Team1Score", platform::Variant(3)}, {"Team2Score", platform::Variant(1)}});
    });
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.AllFinished(); }, 2.0f));
    // Kept to tell the rounds apart: the new round must run on a later stamp than this one.
    const float lastStamp = f.Clock(0).m_Reference;
    // Twelve seconds cover the ten-second countdown between rounds with some margin.
    ASSERT_TRUE(f.sim.StepUntil(
        [&] { return !f.Clock(0).isFinish && !f.Clock(1).isFinish && !f.Clock(2).isFinish; }, 12.0f));
    f.sim.Step(30);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.Settings(i).Team_1_Score, 0) << "client " << i << " kept a stale Delta score";
        EXPECT_EQ(f.Settings(i).Team_2_Score, 0) << "client " << i << " kept a stale Recon score";
        EXPECT_FALSE(f.Menu(i).isPlaying) << "client " << i << " must choose a team again";
        EXPECT_FALSE(f.Manager(i).OurPlayer) << "client " << i << " still has its character";
        EXPECT_EQ(f.TeamOf(0, i), "None");
        EXPECT_GT(f.Clock(i).m_Reference, lastStamp) << "client " << i << " runs on the old round's stamp";
    }
    // Nobody ends the new round early on the old stamp.
    f.sim.Step(5 * 60);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(f.Clock(i).isFinish) << "client " << i;
}

TEST(MatchFlow, ClientWhoseCountdownEndsFirstWaitsForTheNewStamp) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300, RoundStyle::Rounds, false, 1};
    for (int i = 0; i < 2; ++i) f.Enter(tdm);
    f.JoinTeam(0, 1);
    f.JoinTeam(1, 2);
    f.sim.Step(30);
    f.On(1, [&] { f.sim.Net(1).SetRoomProperties({{"Team1Score", platform::Variant(1)}}); });
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.AllFinished(); }, 2.0f));
    // Client 1 runs its countdown out first; the master's new stamp is not written yet.
    f.On(1, [&] {
        // Calling Countdown once for each of its seconds takes client 1 through the whole
        // countdown at once, while client 0, the master, is still counting.
        for (int s = 0; s < kx_RoundTime::kCountdownSeconds; ++s) f.Clock(1).Countdown();
    });
    f.sim.Step(2);
    // Between rounds the client holds only the old stamp. Its clock must wait for a new one, as
    // the score and time of the finished round would otherwise count against the new round.
    EXPECT_TRUE(f.Clock(1).AwaitingStamp());
    EXPECT_FALSE(f.Clock(1).isFinish) << "the old stamp must not end the new round at once";
    // The master now finishes its own countdown at normal speed, and its new stamp is what
    // releases client 1.
    ASSERT_TRUE(f.sim.StepUntil([&] { return !f.Clock(0).isFinish; }, 12.0f));
    f.sim.Step(10);
    EXPECT_FALSE(f.Clock(1).AwaitingStamp());
    EXPECT_FLOAT_EQ(f.Clock(1).m_Reference, f.Clock(0).m_Reference);
    f.sim.Step(60);
    EXPECT_FALSE(f.Clock(1).isFinish);
}

TEST(MatchFlow, OneMatchShowsTheSummaryAndLeavesAfterAMinute) {
    MatchFixture f;
    const RoomSetup one{GameMode::TDM, 300, RoundStyle::OneMacht, false, 2};
    for (int i = 0; i < 3; ++i) f.Enter(one);
    for (std::size_t i = 0; i < 3; ++i) f.JoinTeam(i, i % 2 ? 2 : 1);
    f.sim.Step(30);
    f.On(0, [&] { f.sim.Net(0).SetRoomProperties({{"Team1Score", platform::Variant(2)}}); });
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.AllFinished(); }, 2.0f));
    EXPECT_EQ(kx_UIReferences::GetText(f.Hud(1).FinalUIText), kx_GameTexts::FinalOneMatch);
    auto summary = [&](std::size_t i) {
        return f.On(i, [&] { return f.sim.Runtime(i).GetScene().FindObjectOfType<kx_GameFinish>(true); });
    };
    // Eleven seconds pass the ten-second countdown, so the summary has been up for about one
    // second.
    f.sim.Step(11 * 60);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(summary(i)->Shown()) << "client " << i;
        EXPECT_TRUE(kx_UIReferences::Visible(summary(i)->Content));
        // Clients 0 and 2 are in team 1, Delta, and get 100; client 1 is in team 2 and gets 0.
        EXPECT_EQ(summary(i)->Last.winBonus, i % 2 ? 0 : 100) << "client " << i << ": Delta won";
    }
    // The summary's lobby button leaves at once; the others keep their minute.
    f.On(1, [&] {
        ASSERT_TRUE(summary(1)->LobbyButton);
        summary(1)->LobbyButton->Press();
    });
    f.sim.Step(10);
    EXPECT_FALSE(f.sim.Net(1).InRoom()) << "the lobby button does not wait for the minute";
    // The summary was about 1 second old; 10 steps and these 58 seconds bring it to roughly 59.2,
    // just short of the minute. The next 3 seconds pass it.
    f.sim.Step(58 * 60);
    EXPECT_TRUE(f.sim.Net(0).InRoom()) << "the summary stays for a minute";
    f.sim.Step(3 * 60);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(f.sim.Net(i).InRoom()) << "client " << i << " stayed";
}

TEST(MatchFlow, NewMasterKeepsTheStampAndServesLaterNewcomers) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    for (int i = 0; i < 3; ++i) f.Enter(tdm);
    for (std::size_t i = 0; i < 3; ++i) f.JoinTeam(i, i % 2 ? 2 : 1);
    f.sim.Step(60);
    const float stamp = f.Clock(1).m_Reference;
    // Removing client 0 shifts the others down, so the two that remain are now clients 0 and 1.
    // Either of them may become master.
    f.sim.RemoveClient(0);
    ASSERT_TRUE(f.sim.StepUntil(
        [&] { return f.sim.Net(0).IsMasterClient() || f.sim.Net(1).IsMasterClient(); }, 3.0f));
    f.sim.Step(60);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(f.Clock(i).m_Reference, stamp) << "the new master must not restamp the round";
        EXPECT_FALSE(f.Clock(i).isFinish);
    }
    platform::LogCapture log;
    // With the first master gone, the sync this newcomer receives comes from its successor, and
    // must carry the stamp of the running round.
    const std::size_t late = f.Enter(tdm);
    EXPECT_TRUE(log.Contains("Game sync by master, match state: Playing"));
    EXPECT_TRUE(f.Clock(late).Initialized);
    EXPECT_FLOAT_EQ(f.Clock(late).m_Reference, stamp);
}

TEST(MatchFlow, AutomaticTeamChoiceFillsTheSmallerTeam) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300, RoundStyle::Rounds, true};
    // Each newcomer sees the earlier ones' teams: 0-0 Delta, 1-0 Recon, 1-1 Delta,
    // 2-1 Recon, 2-2 Delta.
    const char* expected[] = {"Delta", "Recon", "Delta", "Recon", "Delta"};
    for (std::size_t i = 0; i < 5; ++i) {
        f.Enter(tdm);
        // Enter has run only five steps by now, far less than the three-second wait; the four
        // seconds below go past it.
        EXPECT_FALSE(f.Menu(i).isPlaying) << "team modes wait three seconds before choosing";
        f.sim.Step(4 * 60);
        EXPECT_EQ(f.TeamOf(0, i), expected[i]) << "newcomer " << i;
    }
}

// Client 0 created the room and is its master, so a call sent by client 1 comes from an ordinary
// player.
TEST(MatchFlow, MatchStateFromANonMasterIsDropped) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    for (int i = 0; i < 3; ++i) f.Enter(tdm);
    f.sim.Step(10);
    ASSERT_EQ(f.Manager(2).GameMatchState, MatchState::Playing);
    for (const char* call : {"RPCMatchState", "RPCSyncGame"}) {
        f.On(1, [&] {
            // Others leaves out the sender, so clients 0 and 2 are the ones that must ignore the
            // call.
            f.Manager(1).SharedView()->Rpc(call, platform::RpcTarget::Others,
                                           {static_cast<int>(MatchState::Finishing)});
        });
        f.sim.Step(10);
        EXPECT_EQ(f.Manager(0).GameMatchState, MatchState::Playing) << call << " obeyed from a non-master";
        EXPECT_EQ(f.Manager(2).GameMatchState, MatchState::Playing) << call << " obeyed from a non-master";
    }
    // A start countdown that was obeyed would put "Starting Match..." in the waiting text, which
    // makes that text the evidence here.
    f.On(1, [&] { f.Manager(1).SharedView()->Rpc("RpcStartTime", platform::RpcTarget::Others, {3}); });
    f.sim.Step(10);
    EXPECT_NE(kx_UIReferences::GetText(f.Hud(0).WaitingPlayersText), "Starting Match...");
}

TEST(MatchFlow, APlayerWhoseGameClosesLeavesTheRoomAtOnce) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    for (int i = 0; i < 2; ++i) f.Enter(tdm);
    f.JoinTeam(1, 2);
    f.sim.Step(10);
    platform::LogCapture log;
    f.On(1, [&] { platform::AppLifecycle::Of(f.sim.Runtime(1)).Quit(); });
    // Checked before any step: quitting has to disconnect within the call itself. The steps that
    // follow only give the relay time to tell client 0.
    EXPECT_FALSE(f.sim.Net(1).IsConnected());
    f.sim.Step(5);
    EXPECT_TRUE(log.Contains("Player disconnected: P1"));
    EXPECT_EQ(f.sim.Net(0).Room()->PlayerCount(), 1);
}

}  // namespace
}  // namespace skirmish::testing
