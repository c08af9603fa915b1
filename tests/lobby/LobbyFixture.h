/*
 * Runs one or more lobby clients in a single process and moves them forward together. The fixture
 * fills a temporary folder with the scene, its data files and the widget templates, and each
 * client reads that folder while its links go through the fixture's relay. A press or a lobby call
 * acts at once on its own client; what depends on the relay or on passing time shows up only as
 * Step ticks the runtimes. A test therefore adds its clients, brings each to the main menu, then
 * alternates presses with StepUntil.
 */
#pragma once
// Lobby clients on one loopback relay: each its own runtime, data folder and the shipped lobby
// content, with stand-in map scenes so entering a match needs no level code.
#include "lobby/LobbyComponents.h"
#include "lobby/kx_Lobby.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skirmish::testing {

class LobbyClient {
public:
    // Options can already read data.Path() here because data is declared before runtime. The
    // factory holds the network by reference, so the network must outlive the client, and it
    // ignores the connect settings: whichever region the lobby picks, the link ends at the same
    // relay.
    LobbyClient(const std::filesystem::path& assets, platform::LoopbackNetwork& network, std::uint64_t seed)
        : runtime(Options(assets, data.Path(), seed)) {
        platform::RuntimeScope scope(runtime);
        runtime.System<platform::NetworkClient>().SetTransportFactory(
            [&network](const platform::ConnectSettings&) { return network.Connect(); });
    }
    // Makes this client's runtime the current one while the action runs. Calls that name no
    // runtime, such as platform::Prefs() or kx_GameData::Instance(), need this when several
    // clients share the process.
    template <typename F>
    decltype(auto) With(F&& action) {
        platform::RuntimeScope scope(runtime);
        return action();
    }
    // May be called again on the same client to return to the lobby, as after a match.
    void LoadLobby() {
        With([&] { ASSERT_TRUE(runtime.Content().LoadScene("MainMenu").Ok()); });
    }
    platform::NetworkClient& Net() { return runtime.System<platform::NetworkClient>(); }
    kx_Lobby* Lobby() { return runtime.GetScene().FindObjectOfType<kx_Lobby>(true); }
    platform::SceneObject* Find(std::string_view path) {
        return runtime.GetScene().FindIncludingInactive(path);
    }
    // A path that finds nothing also counts as not shown, so a negative check means something only
    // if its path is right.
    bool Shown(std::string_view path) {
        platform::SceneObject* object = Find(path);
        return object && object->ActiveInHierarchy();
    }
    template <typename T>
    T* Get(std::string_view path) {
        platform::SceneObject* object = Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // A missing widget yields a text naming its path, so a failed comparison tells which path was
    // wrong.
    std::string TextOf(std::string_view path) {
        auto* text = Get<platform::Text>(path);
        return text ? text->GetText() : "<no text at " + std::string(path) + ">";
    }
    // Goes straight to the component, without a screen position, so it does not prove that a
    // finger could reach the button.
    void Press(std::string_view path) {
        auto* button = Get<platform::Button>(path);
        ASSERT_NE(button, nullptr) << path;
        With([&] { button->Press(); });
    }
    void Type(std::string_view path, std::string_view text) {
        auto* field = Get<platform::InputField>(path);
        ASSERT_NE(field, nullptr) << path;
        With([&] { field->SetText(text); });
    }

    // Must stay above runtime: it is built first and removed last, so the folder exists for the
    // runtime's whole life.
    TempDir data;
    platform::Runtime runtime;

private:
    static platform::RuntimeOptions Options(const std::filesystem::path& assets,
                                            const std::filesystem::path& dataDir, std::uint64_t seed) {
        platform::RuntimeOptions options;
        options.name = "lobby" + std::to_string(seed);
        options.seed = seed;
        options.assetsDir = assets;
        options.dataDir = dataDir;
        options.registrars = {&platform::RegisterUiComponents, &RegisterLobbyComponents};
        return options;
    }
};

inline constexpr std::string_view kPanels = "Canvas/Panels/";
inline constexpr std::string_view kNotices = "Canvas/Notices/";
inline std::string PanelPath(std::string_view rest) {
    return std::string(kPanels) + std::string(rest);
}
inline std::string NoticePath(std::string_view rest) {
    return std::string(kNotices) + std::string(rest);
}

class LobbyTest : public ::testing::Test {
protected:
    explicit LobbyTest(platform::LinkConditions conditions = {}) : network(7, conditions) {
        const std::filesystem::path source = SKIRMISH_ASSETS_DIR;
        for (const char* file : {"GameData.json", "app.json", "regions.json", "scenes/MainMenu.json"}) {
            std::filesystem::create_directories((assets.Path() / file).parent_path());
            std::filesystem::copy_file(source / file, assets.Path() / file);
        }
        // The menu is built from the shared widget templates.
        std::filesystem::copy(source / "templates", assets.Path() / "templates",
                              std::filesystem::copy_options::recursive);
        // Stand-in maps: the match scene is someone else's; here it only has to load.
        for (const char* map : {"Outpost", "Ridge"}) {
            std::ofstream(assets.Path() / "scenes" / (std::string(map) + ".json"))
                << R"({"objects": [{"name": "MapMarker"}]})";
        }
    }
    ~LobbyTest() override {
        // Clients close their links while the relay still listens.
        clients.clear();
    }

    LobbyClient& AddClient() {
        // Seeds run 1, 2, 3 in the order of adding, which also keeps the runtime names apart. The
        // returned reference survives later additions, since the vector moves only the pointers.
        clients.push_back(std::make_unique<LobbyClient>(assets.Path(), network, clients.size() + 1));
        return *clients.back();
    }
    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            for (auto& client : clients) client->runtime.Tick(1.0f / 60.0f);
        }
    }
    // Checks before each frame and once more after the last, so a condition that already holds
    // costs no frame. The limit is simulated time: 15 seconds are at most 900 frames.
    bool StepUntil(const std::function<bool()>& done, float seconds = 15.0f) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Opening sequence, nickname typed and confirmed, lobby joined, main menu shown.
    void ToMainMenu(LobbyClient& client, std::string_view nickname) {
        client.LoadLobby();
        ASSERT_TRUE(StepUntil([&] { return client.Shown(PanelPath("Nickname")); })) << "nickname panel";
        client.Type(PanelPath("Nickname/PlayerNameField"), nickname);
        client.Press(PanelPath("Nickname/Continue"));
        ASSERT_TRUE(StepUntil([&] { return client.Net().InLobby() && client.Shown(PanelPath("MainMenu")); }))
            << "main menu";
    }

    TempDir assets;
    platform::LoopbackNetwork network;
    std::vector<std::unique_ptr<LobbyClient>> clients;
};

}  // namespace skirmish::testing
