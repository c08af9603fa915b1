// Every panel of the lobby, on the two common phone sizes: each button, field and switch a
// panel shows can be reached by a finger.
#include "LobbyFixture.h"
#include "support/UiCoverage.h"

namespace skirmish::testing {
namespace {

class LobbyLayout : public LobbyTest {};

struct PanelCase {
    const char* name;
    int window;          // the panel shown with the top bar
    int optionsWindow;   // settings tab, or -1
    const char* notice;  // a notice over the main menu, or none
};

TEST_F(LobbyLayout, NoPanelCoversAWidgetThatTakesFingers) {
    LobbyClient& client = AddClient();
    ToMainMenu(client, "Scout");
    ASSERT_TRUE(StepUntil([&] { return !client.Shown("Canvas/LoadingScreen"); })) << "loading screen";
    ASSERT_TRUE(client.Shown("Canvas/Statistics")) << "the statistics box shows once connected";
    const PanelCase cases[] = {
        {"main menu", 2, -1, nullptr},
        {"create room", 4, -1, nullptr},
        {"class", 5, -1, nullptr},
        {"quit", 6, -1, nullptr},
        {"room list", 7, -1, nullptr},
        {"settings video", 8, 0, nullptr},
        {"settings audio", 8, 1, nullptr},
        {"settings controls", 8, 2, nullptr},
        {"staff password", 9, -1, nullptr},
        {"room password", 2, -1, "EnterPasswordUI"},
        {"kick notice", 2, -1, "KickMessageUI"},
        {"disconnect notice", 2, -1, "DisconnectCauseUI"},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        client.With([&] {
            kx_Lobby& lobby = *client.Lobby();
            lobby.ChangeWindow(c.window);
            if (c.optionsWindow >= 0) lobby.ChangeOptionsWindow(c.optionsWindow);
        });
        if (c.notice) client.Find(NoticePath(c.notice))->SetActive(true);
        Step(120);  // the fade ends
        for (const glm::vec2 size : {glm::vec2(1280, 720), glm::vec2(960, 540)}) {
            // A notice is modal: what it covers is meant to wait.
            const platform::SceneObject* within = c.notice ? client.Find(NoticePath(c.notice)) : nullptr;
            for (const std::string& fault : UntappableWidgets(client.runtime, size, within))
                ADD_FAILURE() << fault;
        }
        if (c.notice) client.Find(NoticePath(c.notice))->SetActive(false);
    }
}

}  // namespace
}  // namespace skirmish::testing
