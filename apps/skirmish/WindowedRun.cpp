#include "WindowedRun.h"

#include "HudShowcase.h"

#include "CombatScene.h"
#include "MapDressing.h"
#include "TestScene.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AppLifecycle.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiInput.h"

#include "hud/FrameRateCounter.h"
#include "lobby/LobbyRules.h"
#include "lobby/RegionTable.h"
#include "lobby/RelayConnection.h"
#include "match/GameComponents.h"
#include "match/kx_GameData.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkClient.h"
#include "player/WalkScene.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace skirmish::app {

using namespace platform;

namespace {

void RegisterAppComponents(ComponentRegistry& registry) {
    registry.Register<DragLook>("DragLook");
}

std::vector<ComponentRegistrar> Registrars() {
    std::vector<ComponentRegistrar> list = skirmish::AllComponentRegistrars();
    list.push_back(&RegisterAppComponents);
    return list;
}

// The asked scene, else the menu scene when its content exists; the test range otherwise.
void LoadFirstScene(Runtime& runtime, const std::string& asked) {
    const std::string scene = asked.empty() ? "MainMenu" : asked;
    if (scene == "TestRange") return BuildTestScene(runtime);
    if (scene == "Combat") return BuildCombatScene(runtime);
    if (IsHudShowcase(scene)) return BuildHudShowcase(runtime, scene);
    if (std::filesystem::exists(runtime.Content().AssetPath("scenes/" + scene + ".json"))) {
        // A map opened straight from the command line plays in an offline practice room, with
        // bots to play against.
        if (scene != "MainMenu" && !EnterPracticeRoom(runtime, scene, true, true))
            LogError("No practice room for {}", scene);
        if (Status loaded = runtime.Content().LoadScene(scene); loaded) return;
        LogError("The {} scene does not load; showing the test range instead", scene);
    } else if (!asked.empty()) {
        LogError("There is no scene {}; showing the test range instead", scene);
    }
    BuildTestScene(runtime);
}

// Asks for the phone keyboard while a text field has focus.
void FollowTextFocus(Runtime& runtime) {
    const bool wants = UiInput::Of(runtime).WantsScreenKeyboard();
    if (wants != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wants) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
}

}  // namespace

int RunWindowed(const WindowedOptions& options) {
    const bool screenshot = !options.screenshot.empty();
    WindowOptions windowOptions;
    windowOptions.width = std::max(options.width, 64);
    windowOptions.height = std::max(options.height, 64);
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.hidden = screenshot;
    windowOptions.vsync = !screenshot;
    auto window = Window::Open(windowOptions);
    if (!window) {
        std::cerr << "skirmish: " << window.Error().message << '\n';
        return EXIT_FAILURE;
    }

    RuntimeOptions runtimeOptions;
    runtimeOptions.name = "player";
    runtimeOptions.seed = options.seed;
    runtimeOptions.dataDir = options.dataDir;
    runtimeOptions.assetsDir = options.assetsDir;
    runtimeOptions.registrars = Registrars();
    // Outlives the runtime, whose client holds links to it.
    auto relay = std::make_shared<LoopbackNetwork>(options.seed);
    // Declared after the window, so it goes first: the renderer needs the GL context to tidy up.
    Runtime runtime(runtimeOptions);
    RuntimeScope scope(runtime);
    if (!options.relay.empty() && !RegionTable::Of(runtime).OverrideAll(options.relay)) {
        std::cerr << "skirmish: --relay expects host:port or \"embedded\"\n";
        return 2;
    }
    UseRegionRelays(runtime, relay);
    // A name already set takes the lobby straight to the connection, as on a return from a match.
    if (const std::string name = CleanNickname(options.nickname); !name.empty())
        runtime.System<NetworkClient>().SetNickName(name);
    // Nothing can be played without the game data: say what is wrong with it and stop.
    if (Status data = kx_GameData::EnsureLoaded(); !data) {
        std::cerr << "skirmish: " << data.Error().ToString() << '\n';
        return EXIT_FAILURE;
    }
    // The embedded relay checks staff sign-ins as skirmish-relay does.
    if (!options.staffFile.empty()) {
        auto staff = LoadStaffFile(options.staffFile);
        if (!staff) {
            std::cerr << "skirmish: " << staff.Error().ToString() << '\n';
            return EXIT_FAILURE;
        }
        relay->Relay().SetStaffAccounts(std::move(staff.Value()));
    } else if (const kx_GameData* game = kx_GameData::Instance()) {
        relay->Relay().SetStaffAccounts(game->RelayStaffAccounts());
    }
    Input& input = Input::Of(runtime);
    runtime.AddSystem<MapDressing>(runtime);
    auto& renderer = runtime.AddSystem<Renderer>(runtime, *window.Value());
    if (!renderer.Ready()) return EXIT_FAILURE;
    renderer.SetPresentEachFrame(!screenshot);
    if (!screenshot) Audio::Of(runtime).OpenDevice();
    LoadFirstScene(runtime, options.scene);
    // One counter for every scene, shown when the "show frame rate" setting is on.
    SceneObject& counter = runtime.GetScene().CreateObject("FrameRateCounter");
    counter.SetKeepAcrossLoads(true);
    counter.AddComponent<FrameRateCounter>();
    // The window closing, Ctrl-C and SIGTERM (SDL turns both into a quit event) end the game
    // the way the lobby's quit button does: the quit steps run while everything is still up.
    AppLifecycle& lifecycle = AppLifecycle::Of(runtime);

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    // The game's own target (the lobby's 60 fps lock) wins over the command line once set.
    auto frameBudget = [&] {
        const int fps = lifecycle.TargetFrameRate().value_or(options.fps);
        return fps > 0 ? 1.0 / fps : 0.0;
    };
    Uint64 last = SDL_GetPerformanceCounter();
    for (int frame = 0;; ++frame) {
        if (input.PumpSdlEvents()) lifecycle.Quit();
        if (lifecycle.Quitting()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        // Screenshots step a fixed 60 Hz clock, so the same command gives the same picture.
        const float dt =
            screenshot ? 1.0f / 60.0f
                       : static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
        last = now;
        runtime.Tick(std::min(dt, 0.25f));
        FollowTextFocus(runtime);
        if (screenshot && frame + 1 >= std::max(options.frames, 1)) {
            const Status written = WritePng(options.screenshot, renderer.ReadPixels());
            if (!written) {
                std::cerr << "skirmish: " << written.Error().ToString() << '\n';
                return EXIT_FAILURE;
            }
            std::cout << "screenshot " << options.screenshot << ": " << renderer.LastFrame().drawCalls
                      << " draw calls, " << renderer.LastFrame().triangles << " triangles, "
                      << renderer.LastFrame().effectCards << " effect cards\n";
            return EXIT_SUCCESS;
        }
        // Without vsync (or with a display faster than the target) wait out the rest of the frame.
        if (const double budget = frameBudget(); budget > 0.0) {
            const double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    return EXIT_SUCCESS;
}

}  // namespace skirmish::app
