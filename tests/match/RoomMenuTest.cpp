// The room menu's ranking, suicide rule and pause gate, and the summary's figures.
#include "MatchFixture.h"
#include "hud/WatchCamera.h"

#include <fmt/format.h>
#include "hud/kx_GameTexts.h"
#include "match/MatchSuicide.h"
#include "match/PlayerProperties.h"
#include "match/kx_GameFinish.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "player/kx_PlayerDamageManager.h"

#include <algorithm>

namespace skirmish::testing {
namespace {

using platform::NetPlayer;
using platform::Variant;

// Without kills the property is left out altogether, which is a different case from a stored 0.
NetPlayer Player(int actor, std::optional<int> kills) {
    NetPlayer p;
    p.ActorNumber = actor;
    p.NickName = "N" + std::to_string(actor);
    if (kills) p.CustomProperties["Kills"] = Variant(*kills);
    return p;
}

TEST(RoomMenuRanking, MissingKillsRankAsZeroAndTiesKeepRoomOrder) {
    std::vector<NetPlayer> players = {Player(1, std::nullopt), Player(2, 3), Player(3, 0), Player(4, 5),
                                      Player(5, std::nullopt), Player(6, 3)};
    std::vector<const NetPlayer*> input;
    for (const NetPlayer& p : players) input.push_back(&p);
    std::vector<int> order;
    // Player 4 leads with 5 kills, then 2 and 6 with 3 each, then 1, 3 and 5, whose kills are
    // absent, 0 and absent. Keeping the input order within each tie means the sort must be stable.
    for (const NetPlayer* p : kx_RoomMenu::RankByKills(input)) order.push_back(p->ActorNumber);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 6, 1, 3, 5}));
    // The comparison calls players 1 and 4 equal, yet the ranking above puts 4 first. RankByKills
    // must therefore count missing kills as zero itself and cannot rest on this comparison alone.
    EXPECT_EQ(kx_RoomMenu::GetSortPlayerByKills(players[0], players[3]), 0)
        << "a player without Kills compares equal";
    // The result is the second player's kills minus the first's, 5 - 3 = 2, so a positive number
    // means the second ranks ahead.
    EXPECT_EQ(kx_RoomMenu::GetSortPlayerByKills(players[1], players[3]), 2);
}

TEST(GameFinishFigures, KillDeathRatioAndCoins) {
    // With no deaths the result is the kills (4/0 gives 4), and with no kills it is the deaths
    // negated (0/3 gives -3). Otherwise the fraction is dropped, so 7/2 gives 3.
    struct Kdr {
        int kills, deaths, expected;
    } ratios[] = {{0, 3, -3}, {4, 0, 4}, {7, 2, 3}, {1, 1, 1}, {0, 0, 0}};
    for (const Kdr& c : ratios) {
        EXPECT_EQ(kx_GameFinish::KillDeathRatio(c.kills, c.deaths), c.expected) << c.kills << "/" << c.deaths;
    }
    // The total has to exceed the value of a coin before anything is paid: 1000 at 1000 gives 0
    // and 1001 gives 1. Above that the division drops the rest, 2500 giving 2. A value of 0 gives
    // 0 instead of a division by zero, and a negative total also gives 0.
    struct Coins {
        int total, value, expected;
    } coins[] = {{999, 1000, 0}, {1000, 1000, 0}, {2500, 1000, 2},
                 {2500, 0, 0},   {-5, 1000, 0},   {1001, 1000, 1}};
    for (const Coins& c : coins) {
        EXPECT_EQ(kx_GameFinish::CoinsFor(c.total, c.value), c.expected) << c.total << " at " << c.value;
    }
}

// A character's health that spawn protection may keep alive.
class ProtectedHealth : public platform::Component, public MatchSuicideTarget {
public:
    bool protectedNow = true;
    int deaths = 0;
    // The return value tells the menu whether the character really died, and only a true result
    // may count towards the limit.
    bool KillBySuicide() override {
        if (protectedNow) return false;
        ++deaths;
        return true;
    }
};

class RoomMenuSuicide : public ::testing::Test {
protected:
    void SetUp() override {
        f.Enter(RoomSetup{GameMode::TDM, 300});
        f.Enter(RoomSetup{GameMode::TDM, 300});
        // Stays in force for the whole test, so that SuicideCount and ReturnReason are read from
        // client 1's runtime.
        scope.emplace(f.sim.Runtime(1));
        f.JoinTeam(1, 2);
        // The stand-in decides alone: the character's own health has tests of its own.
        platform::SceneObject& player = *f.Manager(1).OurPlayer;
        if (auto* real = player.GetComponent<kx_PlayerDamageManager>()) player.GetScene().Destroy(*real);
        f.sim.Step(1);
        health = &player.AddComponent<ProtectedHealth>();
    }
    MatchFixture f;
    // Declared after the fixture it points into, so it is destroyed first, while the runtime still
    // exists.
    std::optional<platform::RuntimeScope> scope;
    ProtectedHealth* health = nullptr;
};

TEST_F(RoomMenuSuicide, BlockedSuicidesDoNotCountTowardsLeaving) {
    // Four attempts are one more than the three that would end the stay if they counted.
    for (int i = 0; i < 4; ++i) f.Menu(1).Suicide();
    EXPECT_EQ(kx_GameManager::SuicideCount.Get(), 0);
    // Leaving takes some frames to show in InRoom(), so checking at once would pass even if a
    // leave had been requested.
    f.sim.Step(10);
    EXPECT_TRUE(f.sim.Net(1).InRoom());
}

TEST_F(RoomMenuSuicide, TheThirdSuicideLeavesTheRoom) {
    health->protectedNow = false;
    f.Menu(1).Suicide();
    f.Menu(1).Suicide();
    f.sim.Step(10);
    EXPECT_TRUE(f.sim.Net(1).InRoom()) << "two suicides are allowed";
    f.Menu(1).Suicide();
    EXPECT_EQ(health->deaths, 3);
    // Read before the next step: the reason must be set within the call that leaves, while the
    // player's match is still running.
    EXPECT_EQ(kx_RoomMenu::ReturnReason.Get(), kx_GameTexts::SuicideLimit) << "the lobby is told why";
    f.sim.Step(10);
    EXPECT_FALSE(f.sim.Net(1).InRoom()) << "the third suicide takes the player out";
}

TEST(RoomMenuSuicideGuards, NoCharacterOrNoHealthOnlyLogs) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    platform::RuntimeScope scope(f.sim.Runtime(0));
    platform::LogCapture log;
    f.Menu(0).Suicide();
    // Before the first spawn m_view holds -1, and that is the number the message reports.
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "This view -1 is not found"));

    f.JoinTeam(0, 1);
    f.sim.Step(3);
    const platform::SceneObject* character = f.Manager(0).OurPlayer.Get();
    ASSERT_NE(character, nullptr);
    EXPECT_NE(kx_GameManager::m_view.Get(), -1) << "the spawn names the character's view";
    f.Menu(0).Suicide();
    f.sim.Step(3);
    // Comparing the pointer with the one taken before the call shows that no new character took
    // its place.
    EXPECT_EQ(f.Manager(0).OurPlayer.Get(), character) << "a character without health is not respawned";
    EXPECT_EQ(kx_GameManager::SuicideCount.Get(), 0);
}

TEST(RoomMenuPause, PauseBeforeTheFirstSpawnDoesNothing) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.On(0, [&] {
        // The team choice is the open menu until a team is picked: pause leaves it as it is.
        EXPECT_TRUE(f.Menu(0).isPaused());
        f.Menu(0).OnPause();
        EXPECT_EQ(f.Hud(0).State, kx_UIReferences::RoomMenuState::Init);
        EXPECT_TRUE(kx_UIReferences::Visible(f.Hud(0).JoinBusttons));
        // Picking a team ends the Init state. From here OnPause is a toggle that takes effect at
        // once: the first call opens the menu and the second closes it, with no frame in between.
        f.Hud(0).JoinTeam(1);
        EXPECT_FALSE(f.Menu(0).isPaused());
        f.Menu(0).OnPause();
        EXPECT_TRUE(f.Menu(0).isPaused());
        f.Menu(0).OnPause();
        EXPECT_FALSE(f.Menu(0).isPaused());
    });
}

TEST(RoomMenuSpectator, TheSpectatorCameraRunsExactlyWhileSpectating) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.On(0, [&] {
        // The component sits on the room camera from the start but disabled, so OnSpectator has
        // only to switch it on and off.
        auto* camera = f.Manager(0).m_RoomCamera->GetComponent<kx_SpectatorCamera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_FALSE(camera->Enabled());
        f.Menu(0).OnSpectator(true);
        EXPECT_TRUE(camera->Enabled());
        f.Menu(0).OnSpectator(false);
        EXPECT_FALSE(camera->Enabled());
    });
}

TEST(RoomMenuButtons, TheStoredClassShowsAsChosenAndTeamButtonsShowTheirTeams) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    f.Enter(tdm);
    f.JoinTeam(0, 1);
    // The second player has Support stored from an earlier game.
    const std::size_t late = f.sim.AddClient("Late");
    // Stored before connecting, because the menu takes the chosen class from the preferences when
    // the match starts. The number 2 is Support.
    f.On(late, [] { platform::Prefs().SetInt(PropertiesKeys::PlayerClassKey(), 2); });
    ASSERT_TRUE(f.sim.Connect(late));
    ASSERT_TRUE(f.sim.JoinRoom(late, "Arena"));
    f.sim.Step(5);
    f.On(late, [&] {
        const kx_UIReferences& hud = f.Hud(late);
        ASSERT_EQ(hud.ClassButtons.size(), 4u);
        // The chosen class is shown by the one button that cannot be pressed: 2 is off, while 0, 1
        // and 3 stay on.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(hud.ClassButtons[i]->interactable, i != 2) << "class button " << i;
        const struct {
            const platform::Button* button;
            Team team;
            int players;
        } teams[] = {{hud.DeltaButton.Get(), Team::Delta, 1}, {hud.ReconButton.Get(), Team::Recon, 0}};
        // The late client has picked no team yet, so Delta counts only the first player and Recon
        // nobody.
        for (const auto& t : teams) {
            const auto* label = t.button->Object().GetComponentInChildren<platform::Text>();
            EXPECT_EQ(label->GetText(), fmt::format(fmt::runtime(kx_GameTexts::TeamChoice),
                                                    PlayerProperties::GetTeamName(t.team), t.players));
            const glm::vec4 colour = t.button->Object().GetComponent<platform::Image>()->color;
            // Alpha is left out of the comparison, so a button may be translucent and still show
            // its team's colour.
            EXPECT_EQ(glm::vec3(colour), glm::vec3(PlayerProperties::GetTeamColor(t.team)));
        }
    });
}

TEST(RoomMenuButtons, TeamButtonsJoinTheirTeams) {
    // Team rooms offer the two teams, a free-for-all room only its one button.
    const struct {
        GameMode mode;
        // 0 picks AllButton, 1 DeltaButton and 2 ReconButton.
        int button;
        const char* team;
    } cases[] = {{GameMode::TDM, 1, "Delta"}, {GameMode::TDM, 2, "Recon"}, {GameMode::FFA, 0, "All"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.team);
        // A new match for each case, since the player of the last one already has a team and the
        // mode differs.
        MatchFixture f;
        f.Enter(RoomSetup{c.mode, 300});
        f.On(0, [&] {
            kx_UIReferences& hud = f.Hud(0);
            platform::Button* button = c.button == 1   ? hud.DeltaButton.Get()
                                       : c.button == 2 ? hud.ReconButton.Get()
                                                       : hud.AllButton.Get();
            ASSERT_NE(button, nullptr);
            // Press() is called directly and not through a touch, so being on screen is checked
            // separately. ActiveInHierarchy() also fails if a parent panel is hidden.
            EXPECT_TRUE(button->Object().ActiveInHierarchy());
            button->Press();
        });
        f.sim.Step(3);
        EXPECT_EQ(f.TeamOf(0, 0), c.team);
        EXPECT_TRUE(f.Menu(0).isPlaying);
    }
}

// A player in play, and the keys of a desktop keyboard.
class RoomMenuKeys : public ::testing::Test {
protected:
    void SetUp() override {
        f.Enter(RoomSetup{GameMode::TDM, 300});
        f.JoinTeam(0, 1);
        f.sim.Step(5);
    }
    // One frame with the key going down or up.
    void Key(SDL_Keycode key, bool down) {
        f.On(0, [&] {
            platform::Input& input = platform::Input::Of(f.sim.Runtime(0));
            down ? input.KeyDown(key) : input.KeyUp(key);
        });
        // The menu looks at its keys during a frame, so without this step the event would not have
        // been acted on when the test checks.
        f.sim.Step(1);
    }
    bool Shown(const kx_UIReferences::Ref<platform::SceneObject>& panel) {
        return kx_UIReferences::Visible(panel);
    }
    MatchFixture f;
};

TEST_F(RoomMenuKeys, TheScoreboardShowsWhileItsKeyIsHeld) {
    Key(SDLK_n, true);
    EXPECT_TRUE(Shown(f.Hud(0).ScoreboardUI)) << "pressed";
    // No further key events are sent, so the board must follow the held state and not just the
    // frame of the press. ASSERT stops at the first frame where it is missing.
    for (int frame = 0; frame < 30; ++frame) {
        f.sim.Step(1);
        ASSERT_TRUE(Shown(f.Hud(0).ScoreboardUI)) << "held, frame " << frame;
    }
    Key(SDLK_n, false);
    EXPECT_FALSE(Shown(f.Hud(0).ScoreboardUI)) << "released";
    // One more frame shows that the board does not come back after the release.
    f.sim.Step(1);
    EXPECT_FALSE(Shown(f.Hud(0).ScoreboardUI));
}

TEST_F(RoomMenuKeys, KeysTypedIntoAFocusedFieldAreNotTheMenus) {
    platform::Runtime& runtime = f.sim.Runtime(0);
    auto* field = f.On(
        0, [&] { return &runtime.GetScene().CreateObject("Field").AddComponent<platform::InputField>(); });
    f.On(0, [&] { platform::UiInput::Of(runtime).SetFocus(field); });
    // Press and release are both sent, so the bar may open on neither of them while the field has
    // the focus.
    Key(SDLK_m, true);
    Key(SDLK_m, false);
    EXPECT_FALSE(Shown(f.Hud(0).ClassButtonUI)) << "an M typed into a field opened the class bar";
    // Repeating the same keys without focus proves that they do open the bar, so the check above
    // did not pass merely because the key was wrong.
    f.On(0, [&] { platform::UiInput::Of(runtime).SetFocus(nullptr); });
    Key(SDLK_m, true);
    Key(SDLK_m, false);
    EXPECT_TRUE(Shown(f.Hud(0).ClassButtonUI)) << "the class key works once nothing is being typed";
}

}  // namespace
}  // namespace skirmish::testing
