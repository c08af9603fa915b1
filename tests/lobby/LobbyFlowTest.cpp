// Whole lobby journeys on the loopback relay, driven through the shipped scene's widgets.
#include "lobby/LobbyFixture.h"
#include "lobby/kx_RoomInfo.h"
#include "match/PropertiesKeys.h"
#include "platform/core/Log.h"

namespace skirmish::testing {
namespace {

TEST_F(LobbyTest, TwoClientsMeetInACreatedRoomAndBothLoadItsMapWithDeliveryPaused) {
    LobbyClient& host = AddClient();
    LobbyClient& guest = AddClient();
    ToMainMenu(host, "Hosty");
    ToMainMenu(guest, "Guesty");
    EXPECT_EQ(host.TextOf(PanelPath("TopBar/PlayerNameText")), "Hosty");
    EXPECT_TRUE(host.Shown(PanelPath("TopBar"))) << "panel 1 stays with the main menu";
    EXPECT_EQ(guest.TextOf(PanelPath("RoomList/NoRoomText")),
              "THERE ARE NOT ROOMS CREATED YET, CREATE ONE TO PLAY.");

    host.Press(PanelPath("MainMenu/CreateRoom"));
    ASSERT_TRUE(host.Shown(PanelPath("CreateRoom")));
    host.Type(PanelPath("CreateRoom/Form/NameRow/RoomNameField"), "Hosty's Room");
    host.Press(PanelPath("CreateRoom/Create"));
    ASSERT_TRUE(StepUntil([&] { return host.runtime.GetScene().Name() == "Outpost"; }))
        << "host enters the map";
    EXPECT_TRUE(host.Net().QueuePaused()) << "the match scene resumes delivery, not the lobby";

    guest.Press(PanelPath("MainMenu/BrowseRooms"));
    // The list reaches the guest through the relay, so the row appears some frames after the
    // press.
    ASSERT_TRUE(StepUntil([&] { return guest.Lobby()->CacheRoomList.size() == 1; }));
    platform::SceneObject* row = guest.Lobby()->CacheRoomList.front().Get();
    ASSERT_NE(row, nullptr);
    auto text = [&](const char* name) {
        return row->GetTransform().Find(name)->Object().GetComponent<platform::Text>()->GetText();
    };
    EXPECT_EQ(text("RoomNameText"), "Hosty's Room");
    // Only the name was typed, so the map, mode, kill goal and ping limit are what the create form
    // starts with. The count is 1/6 because the host is alone in a room for six.
    EXPECT_EQ(text("MapNameText"), "Outpost");
    EXPECT_EQ(text("GameModeText"), "TDM");
    EXPECT_EQ(text("PlayersText"), "1/6");
    EXPECT_EQ(text("MaxKillText"), "50 Kills");
    EXPECT_EQ(text("PingText"), "100 ms");
    EXPECT_FALSE(row->GetTransform().Find("PrivateUI")->Object().ActiveSelf());
    EXPECT_EQ(guest.TextOf(PanelPath("RoomList/NoRoomText")), "");

    // Whatever comes in the same delivery as the join (the master's match sync) must wait for
    // the map: delivery is paused by the time the join has been told, not a frame later.
    bool pausedAtJoin = false;
    // Starts from false, so the later check also fails if the join event never arrives.
    platform::Subscription<> probe(guest.Net().OnJoinedRoom,
                                   [&] { pausedAtJoin = guest.Net().QueuePaused(); });
    // The row is spawned at run time and is reached through its pointer instead of a fixed path,
    // so the press has to enter the guest's scope by hand.
    guest.With(
        [&] { row->GetTransform().Find("JoinButton")->Object().GetComponent<platform::Button>()->Press(); });
    ASSERT_TRUE(StepUntil([&] { return guest.runtime.GetScene().Name() == "Outpost"; }))
        << "guest enters the map";
    EXPECT_TRUE(pausedAtJoin);
    EXPECT_TRUE(guest.Net().QueuePaused());
    EXPECT_EQ(guest.Net().Room()->Name, "Hosty's Room");
    EXPECT_NE(guest.runtime.GetScene().Find("MapMarker"), nullptr);
}

// Takes a private room through a wrong password, a random match by a third client and then the
// right password. The guest must stay outside after the first try and be able to repeat it from
// the same panel.
TEST_F(LobbyTest, TheRoomPasswordIsCheckedByTheRelayAndNeverListed) {
    LobbyClient& host = AddClient();
    LobbyClient& guest = AddClient();
    LobbyClient& matcher = AddClient();
    ToMainMenu(host, "Hosty");
    ToMainMenu(guest, "Guesty");
    ToMainMenu(matcher, "Matchy");
    host.Press(PanelPath("MainMenu/CreateRoom"));
    host.Type(PanelPath("CreateRoom/Form/PassRow/PassWordField"), "hunter2");
    host.Press(PanelPath("CreateRoom/Create"));
    ASSERT_TRUE(StepUntil([&] { return guest.Lobby()->CacheRoomList.size() == 1; }));
    platform::SceneObject* row = guest.Lobby()->CacheRoomList.front().Get();
    auto* info = row->GetComponent<kx_RoomInfo>();
    EXPECT_TRUE(row->GetTransform().Find("PrivateUI")->Object().ActiveSelf())
        << "a private room shows its mark";
    // The property travels with the room listing to other clients, so whatever it holds must
    // differ from the typed password.
    EXPECT_NE(StringProperty(info->cacheInfo.CustomProperties, PropertiesKeys::RoomPassworld), "hunter2");

    // No frame passes before the next check: for a private room the call itself opens the password
    // panel.
    guest.With([&] { info->JoinRoom(); });
    ASSERT_TRUE(guest.Shown(NoticePath("EnterPasswordUI")));
    const std::string field = NoticePath("EnterPasswordUI/RoomPasswordField");
    guest.Type(field, "wrong");
    guest.Press(NoticePath("EnterPasswordUI/Join"));
    // The verdict comes back from the relay, so the log text stays empty for some frames after the
    // press.
    ASSERT_TRUE(StepUntil([&] { return guest.TextOf(NoticePath("EnterPasswordUI/PasswordLogText")) != ""; }));
    EXPECT_EQ(guest.TextOf(NoticePath("EnterPasswordUI/PasswordLogText")), "Wrong room password");
    EXPECT_TRUE(guest.Shown(NoticePath("EnterPasswordUI"))) << "the panel stays open for another try";
    EXPECT_FALSE(guest.Shown("Canvas/FadeImage"));
    EXPECT_FALSE(guest.Net().InRoom());

    // Matching at random never lands in the private room: it makes a public one.
    matcher.With([&] { matcher.Lobby()->AutoMatch(); });
    ASSERT_TRUE(StepUntil([&] { return matcher.Net().InRoom(); }));
    // The private room is the only one listed at this point, so a different name shows that the
    // match did not end up there.
    EXPECT_NE(matcher.Net().Room()->Name, host.Net().Room()->Name);

    // The panel was never closed or reopened, so this also shows that a refused try leaves the
    // field and button working.
    guest.Type(field, "hunter2");
    guest.Press(NoticePath("EnterPasswordUI/Join"));
    ASSERT_TRUE(StepUntil([&] { return guest.runtime.GetScene().Name() == "Outpost"; }));
    EXPECT_EQ(guest.Net().Room()->Name, host.Net().Room()->Name);
}

// Two clients ask for a room of the same name. The relay accepts the first and refuses the second,
// which must get a notice, lose its fade and be able to go on.
TEST_F(LobbyTest, AFailedCreateBringsBackAUsableMainMenuWithANotice) {
    LobbyClient& first = AddClient();
    LobbyClient& second = AddClient();
    ToMainMenu(first, "First");
    ToMainMenu(second, "Second");
    first.With([&] {
        first.Lobby()->hostName = "Taken";
        first.Lobby()->CreateRoom();
    });
    // The first room must exist before the second client asks, or there would be no clash of
    // names.
    ASSERT_TRUE(StepUntil([&] { return first.Net().InRoom(); }));
    // Opening the create panel first means the recovery has to lead back from there to the main
    // menu, instead of finding it still open.
    second.Press(PanelPath("MainMenu/CreateRoom"));
    second.With([&] {
        second.Lobby()->hostName = "Taken";
        second.Lobby()->CreateRoom();
    });
    ASSERT_TRUE(StepUntil([&] { return second.Shown(NoticePath("DisconnectCauseUI")); }));
    // Searches for the error name inside the text, so the wording around it is free to change.
    EXPECT_NE(second.TextOf(NoticePath("DisconnectCauseUI/Text")).find("GameIdAlreadyExists"),
              std::string::npos);
    // Waits for the fade as well, since a menu behind a remaining fade image would not be usable.
    ASSERT_TRUE(
        StepUntil([&] { return second.Shown(PanelPath("MainMenu")) && !second.Shown("Canvas/FadeImage"); }));
    second.Press(NoticePath("DisconnectCauseUI/Close"));
    EXPECT_FALSE(second.Shown(NoticePath("DisconnectCauseUI")));
    second.Press(PanelPath("MainMenu/QuickMatch"));
    // Being in a room is enough here: the quick match may join the first client's room or make its
    // own.
    EXPECT_TRUE(StepUntil([&] { return second.Net().InRoom(); })) << "the menu works again";
}

TEST_F(LobbyTest, AMapThatDoesNotBuildLeavesTheLobbyAsItWasAndTheRoom) {
    // The map breaks only after its first object was built.
    std::ofstream(assets.Path() / "scenes" / "Outpost.json")
        << R"({"objects": [{"name": "MapMarker"}, {"components": [{"type": "NoSuchComponent"}]}]})";
    LobbyClient& host = AddClient();
    ToMainMenu(host, "Hosty");
    // Begins after the main menu is reached, so it holds only what is logged from the room's
    // creation onwards.
    platform::LogCapture capture;
    host.Press(PanelPath("MainMenu/CreateRoom"));
    host.Press(PanelPath("CreateRoom/Create"));
    ASSERT_TRUE(StepUntil([&] { return host.Shown(NoticePath("DisconnectCauseUI")); }));
    EXPECT_TRUE(
        capture.Contains(platform::LogLevel::Error, "The map \"Outpost\" of the room could not be loaded"));
    EXPECT_NE(host.TextOf(NoticePath("DisconnectCauseUI/Text")).find("GameDoesNotExist"), std::string::npos);
    EXPECT_EQ(host.runtime.GetScene().Name(), "MainMenu");
    // The marker was the part of the map that could be built; finding it here would mean that
    // pieces of the map had leaked into the lobby scene.
    EXPECT_EQ(host.runtime.GetScene().Find("MapMarker"), nullptr);
    // Leaving the room and rejoining the lobby take an exchange with the relay, so this may come
    // later than the notice.
    ASSERT_TRUE(StepUntil([&] { return !host.Net().InRoom() && host.Net().InLobby(); }));
    // Entering a room pauses delivery for the map to resume. With no map, the lobby has to lift
    // the pause itself or it would hear nothing more from the relay.
    EXPECT_FALSE(host.Net().QueuePaused());
    host.Press(NoticePath("DisconnectCauseUI/Close"));
    host.Press(PanelPath("MainMenu/BrowseRooms"));
    EXPECT_TRUE(host.Shown(PanelPath("RoomList"))) << "the menu still answers";
}

// Presses the button again while the first search is still running, then reads the created room's
// properties. The one-letter nickname covers a name shorter than the part of it that goes into the
// room name.
TEST_F(LobbyTest, AutoMatchPressedTwiceSearchesOnceAndNamesTheRoomFromAOneLetterNickname) {
    LobbyClient& client = AddClient();
    ToMainMenu(client, "Q");
    platform::LogCapture log;
    client.Press(PanelPath("MainMenu/QuickMatch"));
    // One simulated second: the search is under way but has not ended, so the second press falls
    // inside it.
    Step(60);
    EXPECT_TRUE(client.Shown(NoticePath("SeekingMatchUI")));
    client.Press(PanelPath("MainMenu/QuickMatch"));
    ASSERT_TRUE(StepUntil([&] { return client.Net().InRoom(); }));
    // Five more seconds give a second search, if one had started, time to write its own log line
    // before the count.
    Step(300);
    EXPECT_EQ(log.Count("No games to join found on matchmaking, creating one."), 1);
    const platform::NetRoom& room = *client.Net().Room();
    // With a start position of 0, rfind can match only at the front, so this is a prefix test.
    // What follows the letter is left open.
    EXPECT_EQ(room.Name.rfind("[PUBLIC] Q", 0), 0u) << room.Name;
    // The mode is read back from the room instead of being assumed, and the bots property is then
    // compared with the rule for that very mode.
    const auto mode = GameModeFromName(StringProperty(room.CustomProperties, PropertiesKeys::GameModeKey));
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(*room.Property(PropertiesKeys::WithBotsKey), platform::Variant(ModeAllowsBots(*mode)))
        << "bots follow the mode the room plays";
    EXPECT_EQ(*room.Property(PropertiesKeys::RoomRoundKey),
              platform::Variant(static_cast<int>(RoundStyle::OneMacht)));
    EXPECT_EQ(room.CustomRoomPropertiesForLobby, RoomCreationKeys());
}

}  // namespace
}  // namespace skirmish::testing
