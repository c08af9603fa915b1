// One lobby at a time: the create-panel steppers, stored settings, kick notices, staff
// sign-in, nickname clean-up, regions and the room-list rows.
#include "hud/kx_GameTexts.h"
#include "lobby/LobbyFixture.h"
#include "lobby/RegionTable.h"
#include "lobby/kx_RoomInfo.h"
#include "lobby/kx_TovoGame.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "match/kx_RoomMenu.h"
#include "platform/prefs/PreferenceStore.h"

namespace skirmish::testing {
namespace {

using Steps = LobbyTest;

// The count is the list length, so valid indices run from 0 to count - 1. With four entries,
// forward from 3 gives 0 and back from 0 gives 3. An index already outside, such as 7 or -1, comes
// back unchanged, and so does 0 for an empty list, where no entry could be chosen.
TEST(LobbyRules, StepsWrapAtBothEndsAndLeaveAStrayIndexAlone) {
    struct Case {
        int index, count;
        bool forward;
        int expected;
    };
    for (const Case& c : {Case{3, 4, true, 0}, Case{0, 4, false, 3}, Case{1, 4, true, 2}, Case{7, 4, true, 7},
                          Case{-1, 4, false, -1}, Case{0, 0, true, 0}}) {
        EXPECT_EQ(StepIndex(c.index, c.count, c.forward), c.expected) << c.index << " of " << c.count;
    }
}

// The ping must be strictly below the limit: with a limit of 100, 99 may join and 100 may not. A
// limit of 0 switches the check off, so even 5000 passes.
TEST(LobbyRules, PingEqualToTheLimitCannotJoinAndZeroMeansNoLimit) {
    struct Case {
        int ping, limit;
        bool allowed;
    };
    for (const Case& c :
         {Case{99, 100, true}, Case{100, 100, false}, Case{101, 100, false}, Case{5000, 0, true}}) {
        EXPECT_EQ(PingAllowsJoin(c.ping, c.limit), c.allowed) << c.ping << " against " << c.limit;
    }
}

// Only angle brackets and line breaks are taken out; square brackets and the slash stay, so a bold
// tag leaves a plain b behind. Surrounding spaces go too, which is why brackets between spaces end
// as an empty name. A staff name in brackets cleans to the bare staff name, and the staff sign-in
// test below builds on that.
TEST(LobbyRules, NicknamesLoseLineBreaksAndTagBrackets) {
    struct Case {
        const char* typed;
        const char* clean;
    };
    for (const Case& c :
         {Case{"Bob", "Bob"}, Case{"<b>[Admin]</b> Bob", "b[Admin]/b Bob"},
          Case{"Line\nBreak\r", "LineBreak"}, Case{"  <>  ", ""}, Case{"<KarvAdmin>", "KarvAdmin"}}) {
        EXPECT_EQ(CleanNickname(c.typed), c.clean) << c.typed;
    }
    // The name is the prefix, at most the first two characters of the nickname, then the number. A
    // one-letter nickname simply gives one letter. Ñ takes two bytes in UTF-8, so cutting after
    // two bytes would lose the a.
    EXPECT_EQ(AutoRoomName("Q", 42), "[PUBLIC] Q42");
    EXPECT_EQ(AutoRoomName("Ñandú", 7), "[PUBLIC] Ña7") << "characters, not bytes";
}

// Checks the row and the code against each other in both directions, since a picked row must
// become a code and a stored code must select its row again. Twelve options mean rows 0 to 11, and
// the last case covers the final row.
TEST(LobbyRules, RegionRowsSkipNoneBothWays) {
    struct Case {
        int row;
        SeverRegionCode code;
    };
    for (const Case& c :
         {Case{0, SeverRegionCode::eu}, Case{3, SeverRegionCode::jp}, Case{4, SeverRegionCode::au},
          Case{5, SeverRegionCode::usw}, Case{11, SeverRegionCode::rue}}) {
        EXPECT_EQ(RegionForDropdownIndex(c.row), c.code) << c.row;
        EXPECT_EQ(DropdownIndexForRegion(c.code), c.row) << ToString(c.code);
    }
    EXPECT_EQ(RegionDropdownOptions().size(), 12u);
}

// An address is either the word embedded or a host and a port with a colon between them. Both
// parts must be present, the port must be a whole number, and 0 and 70000 are out of range. The
// table part then shows that a load succeeds or fails as a whole.
TEST(RegionTable, AddressesAreEmbeddedOrHostAndPort) {
    EXPECT_TRUE(ParseRelayAddress("embedded")->embedded);
    EXPECT_EQ(ParseRelayAddress("127.0.0.1:5055")->port, 5055);
    for (const char* bad : {"", "host", ":80", "host:", "host:0", "host:70000", "host:80x"}) {
        EXPECT_FALSE(ParseRelayAddress(bad).has_value()) << bad;
    }
    RegionTable table;
    // A table need not list every region: jp is left out and is simply absent afterwards.
    EXPECT_TRUE(table.LoadText(R"({"regions": {"eu": "embedded", "us": "10.0.0.1:5055"}})", "test"));
    EXPECT_TRUE(table.Has("eu"));
    EXPECT_FALSE(table.Has("jp"));
    // One unknown region code is enough to refuse the text.
    EXPECT_FALSE(table.LoadText(R"({"regions": {"xx": "embedded"}})", "test"));
    EXPECT_FALSE(table.LoadText("not json", "test"));
    EXPECT_TRUE(table.Has("eu")) << "a broken file keeps the table";
    // Gives one address to every region, even to jp, which the loaded table did not have.
    EXPECT_TRUE(table.OverrideAll("127.0.0.1:6000"));
    EXPECT_EQ(table.Address("jp")->port, 6000);
}

// Calls the stepper methods directly and reads the text after each call without a frame between,
// so every method has to update its label before it returns. Some lists are replaced on the way to
// reach values that the shipped ones may not offer.
TEST_F(Steps, CreatePanelTextsFollowTheSteppers) {
    LobbyClient& client = AddClient();
    client.LoadLobby();
    ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); }));
    kx_Lobby& lobby = *client.Lobby();
    const std::string form = PanelPath("CreateRoom/Form/");
    client.With([&] {
        lobby.ChangeMaxPlayer(false);
        EXPECT_EQ(client.TextOf(form + "Players/MaxPlayerText"), "8 Players") << "back from 6 gives 8";
        lobby.ChangeMaxPlayer(true);
        EXPECT_EQ(client.TextOf(form + "Players/MaxPlayerText"), "6 Players") << "forward from 8 gives 6";
        lobby.ChangeRoundTime(true);
        EXPECT_EQ(client.TextOf(form + "Time/RoundTimeText"), "5 Minutes");
        // With a single entry the step wraps from index 0 to 0 and shows the same value again. The
        // entry is in seconds: 90 / 60 is cut to 1, and the label keeps its plural.
        lobby.RoomTime = {90};
        lobby.r_Time = 0;
        lobby.ChangeRoundTime(true);
        EXPECT_EQ(client.TextOf(form + "Time/RoundTimeText"), "1 Minutes");
        lobby.ChangeGameMode(true);
        EXPECT_EQ(client.TextOf(form + "Mode/GameModeText"), "Free For All");
        // The bots switch must follow the mode at each step: present for Free For All, hidden for
        // Capture The Flag.
        EXPECT_TRUE(client.Find(PanelPath("CreateRoom/Switches/WithBotsToggle"))->ActiveSelf());
        lobby.ChangeGameMode(true);
        EXPECT_EQ(client.TextOf(form + "Mode/GameModeText"), "Capture The Flag");
        EXPECT_FALSE(client.Find(PanelPath("CreateRoom/Switches/WithBotsToggle"))->ActiveSelf())
            << "no bots in CTF";
        lobby.ChangeGameMode(true);
        EXPECT_EQ(client.TextOf(form + "Mode/GameModeText"), "DM");
        // The step moves from 100 to 0, and 0 is worded as no limit, in line with the join rule
        // that ignores a limit of 0.
        lobby.MaxPing = {100, 0};
        lobby.ChangeMaxPing(true);
        EXPECT_EQ(client.TextOf(form + "Ping/MaxPingText"), "No Limit");
        lobby.ChangeMap(true);
        EXPECT_EQ(client.TextOf(PanelPath("CreateRoom/Map/MapNameText")), "Ridge");
        // This field is an index into the list of player counts, not a number of players.
        lobby.players = 9;
        lobby.ChangeMaxPlayer(true);
        EXPECT_EQ(lobby.players, 9) << "an index outside the list is left alone";
    });
}

// Reads the lobby's values first with nothing stored, then after a save. Between the two it shows
// that moving a widget changes the running lobby but not the stored preferences until Save is
// called.
TEST_F(Steps, SettingsReadTheirDefaultsAndReadBackWhatWasSaved) {
    LobbyClient& client = AddClient();
    client.LoadLobby();
    ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); }));
    kx_Lobby& lobby = *client.Lobby();
    // The client's data folder is new, so these values can only be the defaults.
    EXPECT_EQ(lobby.m_currentQuality, 3);
    EXPECT_EQ(lobby.m_stropic, 2);
    EXPECT_FLOAT_EQ(lobby.m_volume, 1.0f);
    EXPECT_FLOAT_EQ(lobby.BackgroundVolume, 0.3f);
    EXPECT_FLOAT_EQ(lobby.m_sensitive, 5.0f);
    EXPECT_FLOAT_EQ(lobby.AimSensitivity, 2.0f);
    EXPECT_EQ(lobby.m_WeaponFov, 60);
    EXPECT_FALSE(lobby.FrameRate || lobby.imv || lobby.imh || lobby.MuteVoice || lobby.PushToTalk);
    EXPECT_EQ(
        client
            .Get<platform::Dropdown>(PanelPath("Settings/Windows/Video/QualityDropdownRow/QualityDropdown"))
            ->CaptionString(),
        "HIGH");

    client.With([&] {
        client
            .Get<platform::Slider>(
                PanelPath("Settings/Windows/Controls/SensitivitySliderRow/SensitivitySlider"))
            ->SetValue(12.5f);
        client
            .Get<platform::Slider>(PanelPath("Settings/Windows/Controls/WeaponFOVSliderRow/WeaponFOVSlider"))
            ->SetValue(75.0f);
        client.Get<platform::Toggle>(PanelPath("Settings/Windows/Controls/InvertMouseYToogle"))
            ->SetIsOn(true);
        EXPECT_FALSE(platform::Prefs().HasKey(PropertiesKeys::Sensitivity))
            << "the lobby stores only on save";
        lobby.Save();
        // Spoils the live value so that the reset has something to undo. It comes back as the
        // saved 12.5 and not the default 5, so ResetSettings returns to the last save.
        lobby.m_sensitive = 1.0f;
        lobby.ResetSettings();
        EXPECT_FLOAT_EQ(lobby.m_sensitive, 12.5f);
        EXPECT_EQ(lobby.m_WeaponFov, 75);
        EXPECT_TRUE(lobby.imv);
        // Any other non-zero number must not count as on by accident, so 2 is stored and loaded
        // again.
        platform::Prefs().SetInt(PropertiesKeys::PushToTalk, 2);
        lobby.LoadSettings();
        EXPECT_FALSE(lobby.PushToTalk) << "a stored 2 is off";
    });
}

// A notice can come from three places: a stored preference, flags on the session object, or the
// return reason left by the room menu. The lobby looks at them when it loads and uses each one up,
// so the next load must no longer show that notice.
TEST_F(Steps, KickNoticesShowOnceAfterTheMatch) {
    LobbyClient& client = AddClient();
    // Set before the scene loads, because that is when the lobby looks at it.
    client.With([&] { platform::Prefs().SetInt(PropertiesKeys::KickKey, 1); });
    client.LoadLobby();
    ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); }));
    EXPECT_TRUE(client.Shown(NoticePath("KickMessageUI")));
    EXPECT_FALSE(client.Shown(NoticePath("PingKickMessageUI")));
    client.With([&] {
        EXPECT_EQ(platform::Prefs().GetInt(PropertiesKeys::KickKey), 0);
        ASSERT_NE(kx_TovoGame::Instance(), nullptr) << "the lobby makes the session object";
        // The session object carries these flags over the next scene load, which is how the
        // following lobby learns of them.
        kx_TovoGame::Instance()->hasPingKick = true;
        kx_TovoGame::Instance()->hasAFKKick = true;
    });

    client.LoadLobby();  // back from the next match
    Step(5);
    EXPECT_FALSE(client.Shown(NoticePath("KickMessageUI")));
    EXPECT_TRUE(client.Shown(NoticePath("PingKickMessageUI")));
    EXPECT_TRUE(client.Shown(NoticePath("AFKKickMessageUI")));
    client.Press(NoticePath("PingKickMessageUI/Close"));
    EXPECT_FALSE(client.Shown(NoticePath("PingKickMessageUI")));

    // Taken out by the third suicide: the notice says so, once.
    client.With([&] { kx_RoomMenu::ReturnReason.Get() = std::string(kx_GameTexts::SuicideLimit); });
    client.LoadLobby();
    Step(5);
    EXPECT_FALSE(client.Shown(NoticePath("PingKickMessageUI")));
    EXPECT_FALSE(client.Shown(NoticePath("AFKKickMessageUI")));
    EXPECT_TRUE(client.Shown(NoticePath("DisconnectCauseUI")));
    EXPECT_EQ(client.TextOf(NoticePath("DisconnectCauseUI/Text")), kx_GameTexts::SuicideLimit);
    // After three lobby loads there must still be one session object: it outlives the scene, and a
    // new lobby has to use it instead of adding another.
    EXPECT_EQ(client.runtime.GetScene().FindObjectsOfType<kx_TovoGame>(true).size(), 1u);

    // Loaded once more without a new reason, to show that the last one was used up.
    client.LoadLobby();
    Step(5);
    EXPECT_FALSE(client.Shown(NoticePath("DisconnectCauseUI")));
}

// Signs in under a staff name, first with a wrong password and then with the right one. The client
// only asks and sends; the relay decides, and a refusal shows up as a lost connection that leads
// back to the same panel.
TEST_F(Steps, StaffSignInIsCheckedByTheRelayAndIsNotRemembered) {
    LobbyClient& client = AddClient();
    client.LoadLobby();
    ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); }));
    client.With([&] {
        std::string password = "s3cret";
        // The game data holds only the hash, and the relay's accounts are made from that data.
        // Both must be in place before the sign-in is sent.
        kx_GameData::Instance()->GameTeam.front().Password = *HashStaffPassword(password);
        network.Relay().SetStaffAccounts(kx_GameData::Instance()->RelayStaffAccounts());
    });
    client.Type(PanelPath("Nickname/PlayerNameField"), "<KarvAdmin>");
    client.Press(PanelPath("Nickname/Continue"));
    ASSERT_TRUE(client.Shown(PanelPath("StaffPassword")))
        << "a name that cleans to a staff name must sign in";
    const std::string field = PanelPath("StaffPassword/PasswordField");
    client.Type(field, "guess");
    client.Press(PanelPath("StaffPassword/SignIn"));
    // The field is emptied by the press itself, before any answer, so the typed password does not
    // stay on screen.
    EXPECT_EQ(client.Get<platform::InputField>(field)->GetText(), "");
    ASSERT_TRUE(StepUntil([&] { return !client.Net().IsConnected(); })) << "the relay refuses the guess";
    EXPECT_TRUE(client.Shown(PanelPath("StaffPassword"))) << "the panel asks again";
    EXPECT_FALSE(client.Shown(NoticePath("DisconnectCauseUI")))
        << "a wrong password is no connection failure";
    client.Type(field, "s3cret");
    client.Press(PanelPath("StaffPassword/SignIn"));
    ASSERT_TRUE(StepUntil([&] { return client.Net().InLobby(); }));
    EXPECT_EQ(client.Net().NickName(), "KarvAdmin");
    EXPECT_FALSE(client.Shown(PanelPath("StaffPassword")));
    EXPECT_EQ(client.Net().StaffRole(), " <color=#FF4A3DFF>[Admin]</color>");
    EXPECT_TRUE(client.Net().Settings().StaffPassword.empty()) << "the password is not kept once sent";
    // Staff names are kept out of the preferences, so a later start cannot pick one up from there.
    client.With([&] { EXPECT_FALSE(platform::Prefs().HasKey(PropertiesKeys::PlayerName)); });
}

// Covers a region stored before the start and one changed while connected. Both must end in the
// connection settings, and the change must also replace the stored value.
TEST_F(Steps, TheStoredRegionIsTheOneConnectedTo) {
    LobbyClient& client = AddClient();
    client.With([&] { platform::Prefs().SetString(PropertiesKeys::PreferredRegion, "eu"); });
    client.LoadLobby();
    ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); }));
    // Covers the case in which the stored region is the row the dropdown starts on, so selecting
    // it changes nothing visible and the pending region still has to be set.
    EXPECT_EQ(client.Lobby()->PendingRegion, 0) << "eu is the first row, which the dropdown already showed";
    client.Type(PanelPath("Nickname/PlayerNameField"), "Traveller");
    client.Press(PanelPath("Nickname/Continue"));
    ASSERT_TRUE(StepUntil([&] { return client.Net().InLobby(); }));
    EXPECT_EQ(client.Net().Settings().Region, "eu");

    // A region change while connected goes through a disconnect and comes back in the new one.
    client.With([&] { client.Lobby()->ChangeServerCloud(1); });
    EXPECT_TRUE(client.Shown(PanelPath("RegionChange")));
    // Asks for both because either alone could be true too early: the client is still in the old
    // region's lobby when the change begins, and the new region may be set before its lobby is
    // joined.
    ASSERT_TRUE(StepUntil([&] { return client.Net().InLobby() && client.Net().Settings().Region == "us"; }));
    client.With([&] { EXPECT_EQ(platform::Prefs().GetString(PropertiesKeys::PreferredRegion), "us"); });
}

// Feeds hand-made room data to a row, then asks the lobby itself to join a full room. The row and
// the lobby each have to recognise a full room, since the second call does not go through a row.
TEST_F(Steps, ARoomRowTellsFullAndPrivateRoomsAndAFullRoomIsNotJoined) {
    LobbyClient& client = AddClient();
    ToMainMenu(client, "Viewer");
    struct Case {
        int count, max;
        bool password, joinShown;
    };
    // 1 of 6 can be joined and 6 of 6 is full. A maximum of 0 sets no cap, so 3 of 0 can be joined
    // as well. The password only switches the private mark and does not hide the join button.
    for (const Case& c : {Case{1, 6, false, true}, Case{6, 6, false, false}, Case{3, 0, true, true}}) {
        platform::RoomInfo room;
        room.Name = "R";
        room.PlayerCount = c.count;
        room.MaxPlayers = c.max;
        room.HasPassword = c.password;
        room.CustomProperties = {{"MaxPing", 0}, {"RoomPassworld", c.password ? "********" : ""}};
        auto row = client.With([&] { return client.runtime.Content().Instantiate("LobbyRoomEntry"); });
        ASSERT_TRUE(row.Ok());
        client.With([&] { row.Value()->GetComponent<kx_RoomInfo>()->GetInfo(room); });
        auto& t = row.Value()->GetTransform();
        EXPECT_EQ(t.Find("JoinButton")->Object().ActiveSelf(), c.joinShown) << c.count << "/" << c.max;
        EXPECT_EQ(t.Find("FullText")->Object().ActiveSelf(), !c.joinShown) << c.count << "/" << c.max;
        EXPECT_EQ(t.Find("PrivateUI")->Object().ActiveSelf(), c.password);
    }
    platform::RoomInfo full;
    full.Name = "Full";
    full.PlayerCount = full.MaxPlayers = 2;
    client.With([&] { client.Lobby()->JoinListedRoom(full); });
    // Ten frames give a join time to show itself, had one been sent.
    Step(10);
    EXPECT_TRUE(client.Net().InLobby()) << "a full room is not joined";
    EXPECT_FALSE(client.Shown("Canvas/FadeImage")) << "and no fade is left in front of the menu";
}

// Runs the same fixture with link conditions of its own, so that the client measures a ping above
// zero.
class SlowLink : public LobbyTest {
protected:
    SlowLink() : LobbyTest(platform::LinkConditions{0.05, 0.0, 0.0, 0.0}) {}
};

// Uses the client's own measured ping as the room's limit, which hits the equal case whatever the
// value is. Equal is already too slow, so the notice must appear instead of a join.
TEST_F(SlowLink, APingEqualToTheRoomLimitShowsTheNotice) {
    LobbyClient& client = AddClient();
    ToMainMenu(client, "Faraway");
    // Two simulated seconds for the ping to be measured; the assertion after it guards against a
    // 0, which as a limit would switch the check off.
    Step(120);
    const int ping = client.Net().Ping();
    ASSERT_GT(ping, 0);
    platform::RoomInfo room;
    room.Name = "Near";
    room.MaxPlayers = 6;
    room.CustomProperties = {{"MaxPing", ping}};
    // No frame runs between reading the ping and this call, so the two numbers are still equal
    // when they are compared.
    client.With([&] { client.Lobby()->JoinListedRoom(room); });
    EXPECT_TRUE(client.Shown(NoticePath("MaxPingMessageUI")));
    client.Press(NoticePath("MaxPingMessageUI/Close"));
    EXPECT_FALSE(client.Shown(NoticePath("MaxPingMessageUI")));
}

}  // namespace
}  // namespace skirmish::testing
