// The match menu's screens in a real match: which panels each operation shows, the state the
// room menu reads, when the scoreboard refreshes, the change-team offer, the leave
// confirmation and the ping warning.
#include "match/MatchFixture.h"

#include "lobby/kx_TovoGame.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Scene.h"
#include "player/kx_TouchHelper.h"

#include <functional>
#include <vector>

namespace skirmish::testing {
namespace {

using State = kx_UIReferences::RoomMenuState;
using Panel = kx_UIReferences::Ref<platform::SceneObject> kx_UIReferences::*;

// A player in play in a team room, with a second player so teams can change.
class MatchMenu : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests below can take both
    // players as being in play.
    void SetUp() override { ASSERT_TRUE(f.TwoPlayersInPlay()); }
    kx_UIReferences& Hud() { return f.Hud(0); }
    // Panel is a pointer to a member, so the tables can name panels without a HUD at hand; the
    // panel is looked up in client 0's HUD on each call.
    bool Shown(Panel panel) { return kx_UIReferences::Visible(Hud().*panel); }
    // Asks for the button to be active along with its parents, so the answer is also false while
    // the menu that holds it is closed.
    bool ChangeTeamOffered() {
        return Hud().ChangeTeamButton && Hud().ChangeTeamButton->Object().ActiveInHierarchy();
    }
    MatchFixture f;
};

TEST_F(MatchMenu, EachOperationShowsItsPanelsAndSetsTheState) {
    // Each case starts from a closed menu and calls run once. The shown and hidden lists name only
    // the panels that matter to that operation; a panel in neither list is not checked.
    const struct {
        const char* name;
        std::function<void(kx_UIReferences&)> run;
        State state;
        std::vector<Panel> shown, hidden;
        bool refreshing;
        bool touchControls;  // they step aside while the full menu covers the screen
    } cases[] = {
        {"ShowMenu(true)",
         [](kx_UIReferences& h) { h.ShowMenu(true); },
         State::Full,
         {&kx_UIReferences::ScoreboardUI, &kx_UIReferences::TopMenu, &kx_UIReferences::BottonMenu},
         {&kx_UIReferences::OptionsUI, &kx_UIReferences::JoinBusttons},
         true,
         false},
        {"ActiveOptions",
         [](kx_UIReferences& h) {
             // The options replace the scoreboard but keep the top and bottom menus, so the full
             // menu has to be open first.
             h.ShowMenu(true);
             h.ActiveOptions();
         },
         State::Options,
         {&kx_UIReferences::OptionsUI, &kx_UIReferences::TopMenu, &kx_UIReferences::BottonMenu},
         {&kx_UIReferences::ScoreboardUI},
         true,
         false},
        {"ActiveScoreboard",
         [](kx_UIReferences& h) {
             h.ShowMenu(true);
             h.ActiveOptions();
             // Going through the options first shows that the scoreboard takes their place.
             h.ActiveScoreboard();
         },
         State::Scoreboard,
         {&kx_UIReferences::ScoreboardUI},
         {&kx_UIReferences::OptionsUI},
         true,
         false},
        {"Resume",
         [](kx_UIReferences& h) {
             // Resume is called from the options screen, so it must close a panel that
             // ShowMenu(true) did not open.
             h.ShowMenu(true);
             h.ActiveOptions();
             h.Resume();
         },
         State::Hidde,
         {&kx_UIReferences::Crosshair},
         {&kx_UIReferences::ScoreboardUI, &kx_UIReferences::OptionsUI, &kx_UIReferences::TopMenu,
          &kx_UIReferences::BottonMenu},
         false,
         true},
        {"ShowScoreboard(true)",
         [](kx_UIReferences& h) { h.ShowScoreboard(true); },
         State::Scoreboard,
         {&kx_UIReferences::ScoreboardUI},
         {&kx_UIReferences::BottonMenu, &kx_UIReferences::TopMenu},
         true,
         false},
        {"ShowScoreboard(false)",
         [](kx_UIReferences& h) {
             // The board is opened first, so that closing it has something to undo.
             h.ShowScoreboard(true);
             h.ShowScoreboard(false);
         },
         State::Hidde,
         {},
         {&kx_UIReferences::ScoreboardUI},
         false,
         true},
        {"ActiveChangeTeam",
         [](kx_UIReferences& h) {
             h.ShowMenu(true);
             // Showing the team buttons does not change the state: it stays Full, and the
             // scoreboard goes on refreshing.
             h.ActiveChangeTeam();
         },
         State::Full,
         {&kx_UIReferences::JoinBusttons, &kx_UIReferences::TopMenu},
         {},
         true,
         false},
        {"JoinTeam",
         [](kx_UIReferences& h) { h.JoinTeam(2); },
         State::Hidde,
         {},
         {&kx_UIReferences::JoinBusttons, &kx_UIReferences::ScoreboardUI, &kx_UIReferences::BottonMenu,
          &kx_UIReferences::TopMenu, &kx_UIReferences::ClassButtonUI},
         false,
         true},
        {"AutoTeam(false)",
         [](kx_UIReferences& h) {
             h.ShowMenu(true);
             // The automatic choice is raised over an open menu, and dropping it must close that
             // menu as well.
             h.AutoTeam(true);
             h.AutoTeam(false);
         },
         State::Hidde,
         {},
         {&kx_UIReferences::AutoTeamUI, &kx_UIReferences::ScoreboardUI, &kx_UIReferences::BottonMenu},
         false,
         true},
        // Last: the player dies.
        {"Suicide",
         [](kx_UIReferences& h) {
             h.ShowMenu(true);
             h.Suicide();
         },
         State::Hidde,
         {},
         {&kx_UIReferences::ScoreboardUI, &kx_UIReferences::BottonMenu},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulation holds a runtime for each client. Work on the HUD and the singletons is
        // done inside On(0), so that Instance() finds the objects of client 0.
        f.On(0, [&] {
            c.run(Hud());
            EXPECT_EQ(Hud().State, c.state);
            EXPECT_EQ(f.Menu(0).isPaused(), c.state != State::Hidde) << "the room menu reads the HUD's state";
            for (Panel panel : c.shown) EXPECT_TRUE(Shown(panel));
            for (Panel panel : c.hidden) EXPECT_FALSE(Shown(panel));
            EXPECT_EQ(Hud().ScoreboardRefreshing(), c.refreshing);
            EXPECT_EQ(kx_TouchHelper::Instance()->ControlsVisible(), c.touchControls);
        });
        f.sim.Step(2);
        // Brings back the closed menu that the next case starts from; the steps around it let both
        // clients catch up.
        f.On(0, [&] { Hud().ShowMenu(false); });
        f.sim.Step(2);
    }
}

TEST_F(MatchMenu, ANewRoundBringsBackTheTeamChoice) {
    f.On(0, [&] {
        // The final text and the disabled button are leftovers of a finished round, so ResetRound
        // has something to clear.
        Hud().SetFinalText(RoundStyle::Rounds, "DELTA");
        Hud().ReconButton->interactable = false;
        Hud().ResetRound();
        EXPECT_FALSE(Shown(&kx_UIReferences::FinalUI));
        // The player has to choose a side again, which is why the team buttons come back together
        // with the scoreboard.
        EXPECT_FALSE(Hud().inTeam);
        EXPECT_TRUE(Shown(&kx_UIReferences::JoinBusttons));
        EXPECT_TRUE(Shown(&kx_UIReferences::ScoreboardUI));
        EXPECT_TRUE(Hud().ReconButton->interactable);
        EXPECT_FALSE(kx_TouchHelper::Instance()->ControlsVisible()) << "nothing lies over the team buttons";
    });
}

TEST_F(MatchMenu, ThePauseButtonOpensTheMenuAndClosesIt) {
    f.On(0, [&] {
        f.Menu(0).OnPause();
        EXPECT_EQ(Hud().State, State::Full);
        EXPECT_FALSE(Shown(&kx_UIReferences::Crosshair));
        // Pressed through the button and not by calling Resume, so the wiring of the button is
        // covered too.
        Hud().ResumeButton->Press();
        EXPECT_EQ(Hud().State, State::Hidde);
        EXPECT_TRUE(Shown(&kx_UIReferences::Crosshair));
    });
}

TEST_F(MatchMenu, ChangeTeamIsOfferedUntilTheChangesAreUsedUp) {
    // The limit is read from the game data, so the loop follows it if the setting changes.
    const int allowed = f.On(0, [] { return kx_GameData::Instance()->MaxChangeTeamTimes; });
    ASSERT_TRUE(f.On(0, [] { return kx_GameData::Instance()->CanChangeTeam; }));
    // Runs two changes past the limit, so both sides of the border are seen.
    for (int change = 1; change <= allowed + 2; ++change) {
        SCOPED_TRACE(change);
        f.On(0, [&] {
            Hud().ShowMenu(true);
            // The comparison includes the limit itself: with a limit of 3 the button is offered at
            // counts 0 to 3 and gone at 4. It is fatal because the changes that follow build on
            // this count.
            ASSERT_EQ(ChangeTeamOffered(), Hud().ChangeTeamTimes <= allowed);
            // Called directly, so the loop can go on changing teams after the button is no longer
            // offered.
            Hud().ActiveChangeTeam();
            (change % 2 ? Hud().ReconButton : Hud().DeltaButton)->Press();
            // Odd rounds press Recon and even ones Delta, so from the second round on each press
            // moves the player to the other side. Every press counts as one change.
            EXPECT_EQ(Hud().ChangeTeamTimes, change);
            // Offered again the next time the menu opens.
            EXPECT_EQ(Hud().ChangeTeamButton->Object().ActiveSelf(), change <= allowed);
        });
        ASSERT_TRUE(f.sim.StepUntil([&] { return f.TeamOf(1, 0) == (change % 2 ? "Recon" : "Delta"); }))
            << "the other client sees the change";
    }
    f.On(0, [&] {
        Hud().ShowMenu(true);
        EXPECT_FALSE(ChangeTeamOffered());
    });
}

TEST(MatchMenuAutoTeams, ChangeTeamIsNeverOfferedWithAutomaticTeams) {
    MatchFixture f;
    RoomSetup automatic{GameMode::TDM, 300};
    automatic.autoTeam = true;
    f.Enter(automatic);
    // Nothing in this test joins a team, so a spawned player means that the automatic choice has
    // run.
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.Manager(0).OurPlayer.Get() != nullptr; }, 6.0f));
    f.On(0, [&] {
        kx_UIReferences& hud = f.Hud(0);
        EXPECT_EQ(hud.State, State::Hidde) << "the automatic choice closed the team choice";
        EXPECT_FALSE(kx_UIReferences::Visible(hud.AutoTeamUI));
        // The menu is opened first, so a hidden button cannot be explained by a closed menu.
        hud.ShowMenu(true);
        EXPECT_FALSE(hud.ChangeTeamButton->Object().ActiveInHierarchy());
    });
}

TEST_F(MatchMenu, LeavingAsksFirstAndCancelReturnsToTheMenu) {
    f.On(0, [&] {
        Hud().ShowMenu(true);
        // The first press only opens the question. The steps after this block give a wrongly sent
        // leave request time to take effect.
        Hud().LeaveButton->Press();
        EXPECT_TRUE(Shown(&kx_UIReferences::LeaveComfirmUI));
    });
    f.sim.Step(30);
    EXPECT_TRUE(f.sim.Net(0).InRoom()) << "asking is not leaving";
    f.On(0, [&] {
        Hud().LeaveCancelButton->Press();
        EXPECT_FALSE(Shown(&kx_UIReferences::LeaveComfirmUI));
        EXPECT_EQ(Hud().State, State::Full) << "back in the menu";
        // Asks a second time after the cancel, which shows that cancelling leaves the question
        // usable.
        Hud().LeaveButton->Press();
        Hud().LeaveConfirmButton->Press();
        EXPECT_FALSE(Shown(&kx_UIReferences::LeaveComfirmUI));
        EXPECT_TRUE(Shown(&kx_UIReferences::BlackScreen));
    });
    f.sim.Step(2);
    // The room is left within two steps, before the screen has finished fading; only the change of
    // scene waits for the fade.
    EXPECT_FALSE(f.sim.Net(0).InRoom());
    // The screen fades to black over about a second, then the lobby loads.
    f.sim.Step(30);
    // The fade is still under way, so the match scene must still be loaded.
    EXPECT_NE(f.On(0, [] { return platform::Runtime::Current().GetScene().Name(); }), "MainMenu");
    ASSERT_TRUE(f.sim.StepUntil(
        [&] { return f.On(0, [] { return platform::Runtime::Current().GetScene().Name(); }) == "MainMenu"; },
        2.0f));
    EXPECT_TRUE(f.sim.Net(1).InRoom()) << "the other player plays on";
}

// One player in a room whose ping limit its link cannot meet.
class PingWarning : public ::testing::Test {
protected:
    static MatchSimulation::Options SlowLink() {
        MatchSimulation::Options options;
        // Latency is one way and in seconds, so the measured ping lies about 200 ms over the limit
        // of 300 that the tests set.
        options.conditions.latency = 0.25;  // a 500 ms round trip
        return options;
    }
    // A maxPing of 0 stands for a room without a limit. The session object is added after the room
    // is entered and before the player joins a team.
    void Enter(int maxPing) {
        RoomSetup room{GameMode::TDM, 300};
        room.maxPing = maxPing;
        f.Enter(room);
        f.On(0, [] {
            // hasPingKick lives on this component. The match is entered without passing through
            // the lobby, so the object is created by hand; without it PingKicked() would be false
            // in every test.
            platform::SceneObject& session =
                platform::Runtime::Current().GetScene().CreateObject("NetworkGame");
            session.AddComponent<kx_TovoGame>();
        });
        f.JoinTeam(0, 1);
    }
    bool Warned() {
        return f.On(0, [&] { return kx_UIReferences::Visible(f.Hud(0).PingUI); });
    }
    bool PingKicked() {
        // A missing instance counts as not kicked, so a test that expects false does not crash on
        // null.
        return f.On(0, [] { return kx_TovoGame::Instance() && kx_TovoGame::Instance()->hasPingKick; });
    }
    MatchFixture f{SlowLink()};
};

TEST_F(PingWarning, APingThatStaysHighLeavesElevenSecondsAfterTheWarning) {
    Enter(300);
    ASSERT_TRUE(f.sim.StepUntil([&] { return Warned(); }, 6.0f)) << "checked every 5 s";
    EXPECT_TRUE(f.Hud(0).startKickingByPing);
    // Together with the next line this brackets the departure: it may not come within 10.8 seconds
    // of the warning, and must come in the half second after that.
    ASSERT_FALSE(f.sim.StepUntil([&] { return !f.sim.Net(0).InRoom(); }, 10.8f)) << "left too early";
    ASSERT_TRUE(f.sim.StepUntil([&] { return !f.sim.Net(0).InRoom(); }, 0.5f));
    EXPECT_TRUE(PingKicked()) << "the lobby is told why";
}

TEST_F(PingWarning, APingBackUnderTheLimitAtTheNextCheckCancelsTheKick) {
    Enter(300);
    ASSERT_TRUE(f.sim.StepUntil([&] { return Warned(); }, 6.0f));
    // Default conditions replace the slow link, so the next measurement falls under the limit.
    f.sim.Network().SetConditions({});
    ASSERT_TRUE(f.sim.StepUntil([&] { return !Warned(); }, 5.5f)) << "the next check clears the warning";
    EXPECT_FALSE(f.Hud(0).startKickingByPing);
    // Twelve seconds outlast the eleven-second countdown, so a countdown that was only hidden and
    // not cancelled would still remove the player here.
    f.sim.Step(60 * 12);
    EXPECT_TRUE(f.sim.Net(0).InRoom());
    EXPECT_FALSE(PingKicked());
}

TEST_F(PingWarning, TheLimitStillHoldsAfterANewRound) {
    Enter(300);
    f.On(0, [] {
        kx_EventHandler::OnRoundEndEvent();  // stops every timer of the HUD
        kx_UIReferences::Instance()->ResetRound();
    });
    ASSERT_TRUE(f.sim.StepUntil([&] { return Warned(); }, 6.0f)) << "the checks start again with the round";
    // Twelve seconds cover the whole countdown, so the kick has to work after the reset and not
    // just the warning.
    EXPECT_TRUE(f.sim.StepUntil([&] { return !f.sim.Net(0).InRoom(); }, 12.0f));
}

TEST_F(PingWarning, ARoomWithoutALimitNeverChecks) {
    Enter(0);
    // Twenty seconds on the same slow link span several check intervals, and the player must come
    // through them without a warning.
    f.sim.Step(60 * 20);
    EXPECT_FALSE(Warned());
    EXPECT_TRUE(f.sim.Net(0).InRoom());
}

}  // namespace
}  // namespace skirmish::testing
