// The application seen from the lobby: its frame-rate lock, and its end by the quit button
// or by closing the window.
#include "lobby/LobbyFixture.h"
#include "match/kx_GameData.h"
#include "platform/core/AppLifecycle.h"

namespace skirmish::testing {
namespace {

// Both ways out must leave the same state: quit flagged in the application and the lobby, link
// closed, game data released. Each case adds a new client, so the second runs beside the first
// one, which has already quit.
TEST_F(LobbyTest, QuittingByButtonOrWindowRunsTheQuitStepsAndDisconnects) {
    const struct {
        const char* name;
        bool byButton;
    } cases[] = {{"quit button", true}, {"window closed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyClient& client = AddClient();
        ToMainMenu(client, "Leaver");
        EXPECT_EQ(platform::AppLifecycle::Of(client.runtime).TargetFrameRate(), 60)
            << "the game data locks 60 fps";
        if (c.byButton) {
            client.Press(PanelPath("MainMenu/Quit"));
            EXPECT_FALSE(client.Lobby()->AppQuit) << "the first press only asks";
            client.Press(PanelPath("QuitPanel/Yes"));
        } else {
            // Stands for the closed window: the quit is asked of the application directly, and the
            // lobby has to notice it without its own button.
            client.With([&] { platform::AppLifecycle::Of(client.runtime).Quit(); });
        }
        // Checked without a frame in between, so the quit steps have to finish within the call.
        EXPECT_TRUE(platform::AppLifecycle::Of(client.runtime).Quitting());
        EXPECT_TRUE(client.Lobby()->AppQuit);
        EXPECT_FALSE(client.Net().IsConnected());
        EXPECT_FALSE(client.With([] { return kx_GameData::isDataCached(); })) << "game data unloaded";
    }
}

}  // namespace
}  // namespace skirmish::testing
