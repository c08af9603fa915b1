// One frame of the local player holding down the trigger of an automatic rifle on a map.
#include "match/GameComponents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "player/WalkScene.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_ObjectPooling.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace skirmish;

// The same frame with the trigger released (`firing` false) is the baseline the shot adds to.
static void GunFrame(benchmark::State& state, bool firing) {
    const auto data = std::filesystem::temp_directory_path() / "skirmish-bench-weapons";
    platform::RuntimeOptions options;
    options.dataDir = data;
    options.registrars = AllComponentRegistrars();
    platform::Runtime runtime(options);
    platform::RuntimeScope scope(runtime);
    auto walker = SetUpWalkScene(runtime, "Outpost");
    if (!walker.Ok()) {
        state.SkipWithError("the map did not load");
        return;
    }
    kx_Gun* gun = walker.Value()->Object().GetComponentInChildren<kx_Gun>();
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!gun || !hub || !kx_ObjectPooling::Instance()) {
        state.SkipWithError("no gun in hand, touch controls or bullet pool");
        return;
    }
    constexpr float kFrame = 1.0f / 60.0f;
    // One round every frame, and a magazine that never runs dry, so every frame is a firing one.
    gun->Info.FireRate = kFrame;
    gun->AutoReload = false;
    for (int i = 0; i < 60; ++i) runtime.Tick(kFrame);
    hub->FireDown = firing;
    const int before = gun->ShotsFired();
    for (auto _ : state) {
        gun->bulletsLeft = gun->bulletsPerClip;
        runtime.Tick(kFrame);
    }
    hub->FireDown = false;
    state.counters["rounds_per_frame"] =
        static_cast<double>(gun->ShotsFired() - before) / static_cast<double>(state.iterations());
}
static void BM_GunFireFrame(benchmark::State& state) {
    GunFrame(state, true);
}
static void BM_GunIdleFrame(benchmark::State& state) {
    GunFrame(state, false);
}
BENCHMARK(BM_GunFireFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GunIdleFrame)->Unit(benchmark::kMicrosecond);
