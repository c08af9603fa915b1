// What weapons lying around cost: one frame of the scene with N of them, and finding one by
// its name, which every "PickUp" and "TrowGunRPC" does on every client.
#include "match/GameComponents.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PrimitiveColliders.h"
#include "weapons/kx_PickGunManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace skirmish;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The scene both benches share. All the work is in the constructor, so building and settling stay
// outside the timed loops.
struct LyingWeapons {
    explicit LyingWeapons(int count) : runtime(Options()), scope(runtime) {
        platform::Scene& scene = runtime.GetScene();
        {
            // The block closes this scope before the first weapon is made, so the manager and the
            // ground are already in place by then.
            platform::Scene::BuildScope build(scene);
            scene.CreateObject("Updates").AddComponent<kx_UpdateManager>();
            platform::SceneObject& ground = scene.CreateObject("Ground");
            // A box 1 thick centred at -0.5 has its top at y = 0, and the weapons start 0.2 above
            // that.
            ground.GetTransform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<platform::BoxCollider>().SetSize({200, 1, 200});
            platform::SceneObject& managerObject = scene.CreateObject("PickUps");
            managerObject.AddComponent<platform::NetworkView>();
            manager = &managerObject.AddComponent<kx_PickGunManager>();
        }
        for (int i = 0; i < count; ++i) {
            // Rows of 20, 4 apart: i = 25 gives x = -20 and z = -36. A hundred weapons span x -40
            // to 36 and z -40 to -24, well within the 200 wide ground.
            const glm::vec3 at(static_cast<float>(i % 20) * 4.0f - 40.0f, 0.2f,
                               static_cast<float>(i / 20) * 4.0f - 40.0f);
            if (auto made = runtime.Content().Instantiate("PickUpM4A1", at, glm::quat(1, 0, 0, 0))) {
                // Instances of one template get distinct names here, so a lookup by name has a
                // single match. A failed instantiation is skipped and leaves `last` at the
                // previous weapon.
                last = "Lying" + std::to_string(i);
                made.Value()->SetName(last);
            }
        }
        // Settled: the bodies have come to rest on the ground.
        for (int i = 0; i < 180; ++i) runtime.Tick(kFrame);
    }
    // Static because it runs in the initialiser list, before any member exists.
    static platform::RuntimeOptions Options() {
        platform::RuntimeOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "skirmish-bench-pickups";
        options.registrars = AllComponentRegistrars();
        return options;
    }

    // Declared ahead of `scope`, which is built from it and has to be destroyed first.
    platform::Runtime runtime;
    platform::RuntimeScope scope;
    kx_PickGunManager* manager = nullptr;
    std::string last;
};

void BM_FrameWithWeaponsLying(benchmark::State& state) {
    LyingWeapons scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.runtime.Tick(kFrame);
}

void BM_FindPickUpByName(benchmark::State& state) {
    LyingWeapons scene(static_cast<int>(state.range(0)));
    // DoNotOptimize keeps the compiler from dropping a lookup whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(scene.manager->FindPickUp(scene.last));
}

}  // namespace

BENCHMARK(BM_FrameWithWeaponsLying)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPickUpByName)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
