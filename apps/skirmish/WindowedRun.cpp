#include "WindowedRun.h"

#include "TestScene.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace skirmish::app {

using namespace platform;

namespace {

void RegisterAppComponents(ComponentRegistry& registry) { registry.Register<DragLook>("DragLook"); }

// The menu scene when its content exists; the test range until then.
void LoadFirstScene(Runtime& runtime) {
    if (std::filesystem::exists(runtime.Content().AssetPath("scenes/MainMenu.json"))) {
        if (Status loaded = runtime.Content().LoadScene("MainMenu"); loaded) return;
        LogError("The MainMenu scene does not load; showing the test range instead");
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
    runtimeOptions.registrars = {&RegisterRenderComponents, &RegisterAudioComponents, &RegisterUiComponents,
                                 &RegisterAppComponents};
    // Declared after the window, so it goes first: the renderer needs the GL context to tidy up.
    Runtime runtime(runtimeOptions);
    RuntimeScope scope(runtime);
    Input& input = Input::Of(runtime);
    auto& renderer = runtime.AddSystem<Renderer>(runtime, *window.Value());
    if (!renderer.Ready()) return EXIT_FAILURE;
    renderer.SetPresentEachFrame(!screenshot);
    if (!screenshot) Audio::Of(runtime).OpenDevice();
    LoadFirstScene(runtime);

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const double frameBudget = options.fps > 0 ? 1.0 / options.fps : 0.0;
    Uint64 last = SDL_GetPerformanceCounter();
    for (int frame = 0;; ++frame) {
        if (input.PumpSdlEvents()) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        // Screenshots step a fixed 60 Hz clock, so the same command gives the same picture.
        const float dt = screenshot ? 1.0f / 60.0f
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
                      << " draw calls, " << renderer.LastFrame().triangles << " triangles\n";
            return EXIT_SUCCESS;
        }
        // Without vsync (or with a display faster than the target) wait out the rest of the frame.
        if (frameBudget > 0.0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
            if (spent < frameBudget) SDL_Delay(static_cast<Uint32>((frameBudget - spent) * 1000.0));
        }
    }
    return EXIT_SUCCESS;
}

}  // namespace skirmish::app
