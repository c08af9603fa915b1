// The lobby's statistics strip settles on the service's counts, hidden rooms included.
#include "lobby/LobbyFixture.h"

namespace skirmish::testing {
namespace {

TEST_F(LobbyTest, StatisticsCountPlayersOfHiddenRoomsAsPlaying) {
    LobbyClient& viewer = AddClient();
    LobbyClient& hidden = AddClient();
    ToMainMenu(viewer, "Viewer");
    // The same region and version as the lobby, so the same counts.
    platform::ConnectSettings settings = viewer.Net().Settings();
    settings.NickName = "Hider";
    settings.UserId = "Hider";
    hidden.With([&] { hidden.Net().Connect(network.Connect(), settings); });
    ASSERT_TRUE(StepUntil([&] { return hidden.Net().State() == platform::ClientState::ConnectedToMaster; }));
    platform::RoomOptions options;
    options.IsVisible = false;
    hidden.With([&] { hidden.Net().CreateRoom("Secret", options); });
    ASSERT_TRUE(StepUntil([&] { return hidden.Net().InRoom(); }));

    // Past the roll of random numbers, and past the next room list.
    Step(60 * 4);
    EXPECT_EQ(viewer.TextOf("Canvas/Statistics/AllPlayerText"), "<b>PLAYERS ONLINE:</b> 2");
    EXPECT_EQ(viewer.TextOf("Canvas/Statistics/AllPlayerInRoomText"), "<b>PLAYERS PLAYING:</b> 1");
    EXPECT_EQ(viewer.TextOf("Canvas/Statistics/AllPlayerInLobbyText"), "<b>PLAYERS IN LOBBY:</b> 1");
}

}  // namespace
}  // namespace skirmish::testing
