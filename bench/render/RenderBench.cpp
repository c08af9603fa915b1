// Frame cost of the test range, a map and a firefight on it at 1280x720 (on llvmpipe here,
// no GPU), and of the audio mix.
#include "CombatScene.h"
#include "MapDressing.h"
#include "TestScene.h"
#include "match/GameComponents.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "player/WalkScene.h"

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace skirmish::platform;

std::unique_ptr<Window> OpenWindow(benchmark::State& state) {
    // Pictures without a display server: the offscreen driver (EGL surfaceless).
    if (!DisplayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    auto window = Window::Open(options);
    if (!window) {
        state.SkipWithError(window.Error().message.c_str());
        return nullptr;
    }
    return std::move(window.Value());
}

void Measure(benchmark::State& state, Runtime& runtime, Renderer& renderer) {
    runtime.Tick(1.0f / 60.0f);
    for (auto _ : state) {
        runtime.Tick(1.0f / 60.0f);
        // Wait for the GPU (here the CPU rasteriser) so the time is the whole frame.
        glFinish();
    }
    state.counters["draw_calls"] = renderer.LastFrame().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer.LastFrame().triangles);
}

// Opens the Outpost map as the game shows it: authored as colliders, dressed with renderers.
bool OpenMap(benchmark::State& state, Runtime& runtime) {
    runtime.AddSystem<skirmish::app::MapDressing>(runtime);
    if (!skirmish::EnterPracticeRoom(runtime, "Outpost")) {
        state.SkipWithError("no practice room for the map");
        return false;
    }
    if (Status loaded = runtime.Content().LoadScene("Outpost"); !loaded) {
        state.SkipWithError(loaded.Error().ToString().c_str());
        return false;
    }
    return true;
}

RuntimeOptions GameOptions() {
    RuntimeOptions options;
    options.registrars = skirmish::AllComponentRegistrars();
    return options;
}

// Measures frames of Outpost after `populate` has added what the case draws on it.
template <typename Populate>
void MeasureOutpost(benchmark::State& state, Populate populate) {
    auto window = OpenWindow(state);
    if (!window) return;
    Runtime runtime(GameOptions());
    RuntimeScope scope(runtime);
    auto& renderer = runtime.AddSystem<Renderer>(runtime, *window);
    renderer.SetPresentEachFrame(false);
    if (!OpenMap(state, runtime)) return;
    runtime.Tick(1.0f / 60.0f);  // the map is dressed on its first frame
    populate(runtime);
    Measure(state, runtime, renderer);
    state.counters["effect_cards"] = renderer.LastFrame().effectCards;
}

void BM_RenderMap(benchmark::State& state) {
    MeasureOutpost(state, [](Runtime&) {});
}
BENCHMARK(BM_RenderMap)->Unit(benchmark::kMillisecond);

// The same map with a firefight in the yard: 16 armed soldiers, 200 live particles, 50 holes.
void BM_RenderCombatScene(benchmark::State& state) {
    MeasureOutpost(state, [](Runtime& runtime) {
        skirmish::app::AddCombatCrowd(runtime, {0.0f, 3.0f, 0.0f}, 7.0f, 16, 200, 50);
    });
}
BENCHMARK(BM_RenderCombatScene)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
    auto window = OpenWindow(state);
    if (!window) return;
    Runtime runtime;
    RuntimeScope scope(runtime);
    auto& renderer = runtime.AddSystem<Renderer>(runtime, *window);
    renderer.SetPresentEachFrame(false);
    skirmish::app::BuildTestScene(runtime);
    Measure(state, runtime, renderer);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_MixVoices(benchmark::State& state) {
    AudioMixer mixer;
    ToneSpec tone;
    tone.seconds = 2.0f;
    const auto clip = MakeTone("tone", tone);
    for (int i = 0; i < state.range(0); ++i)
        mixer.Play(clip, {0.5f, 0.5f, 1.0f + 0.01f * static_cast<float>(i), true, false});
    std::vector<float> buffer(512 * 2);
    for (auto _ : state) {
        mixer.Mix(buffer.data(), 512);
        benchmark::DoNotOptimize(buffer.data());
    }
    // One buffer is 512 frames: 10.7 ms of sound at 48 kHz.
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixVoices)->Arg(8)->Arg(32);

}  // namespace
