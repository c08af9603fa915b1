// 16 bodies running on a map, one physics step each.
#include "match/GameComponents.h"
#include "match/MatchComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/nav/NavComponents.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiLayout.h"
#include "player/PlayerComponents.h"
#include "player/WalkScene.h"
#include "player/kx_Joystick.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace skirmish;

// Bodies are spawned and brought up to speed before timing starts, so the measured loop holds
// nothing but fixed physics steps.
static void BM_PlayerMove16(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "skirmish-bench-player";
    platform::RuntimeOptions options;
    options.dataDir = data;
    options.registrars = AllComponentRegistrars();
    platform::Runtime runtime(options);
    platform::RuntimeScope scope(runtime);
    // The bench relies on the scene leaving one object tagged "Player" behind; it is the first
    // body and the anchor for the rest.
    if (!SetUpWalkScene(runtime, "Outpost").Ok()) {
        state.SkipWithError("the map did not load");
        return;
    }
    const auto first = runtime.GetScene().FindWithTag("Player");
    // Starts at 1 because the scene's own player is body 0, so 15 more make 16.
    for (int i = 1; i < 16; ++i) {
        // A grid four wide with 1.5 between neighbours keeps the bodies apart: i = 6 lands at +3.0
        // in x and +1.5 in z, raised by 0.5.
        const glm::vec3 at =
            first->GetTransform().Position() +
            glm::vec3(1.5f * static_cast<float>(i % 4), 0.5f, 1.5f * static_cast<float>(i / 4));
        (void)runtime.Content().Instantiate("Player1", at, glm::quat(1, 0, 0, 0));
    }
    // One thumb holds the stick forward: every body runs.
    kx_Joystick* stick = runtime.GetScene().FindObjectOfType<kx_Joystick>();
    const auto rect = platform::ScreenRectOf(stick->Object(), {1280, 720});
    // 0.45 of the height from the centre stays just inside the rect, whose edge is at 0.5. The
    // finger is never lifted, so the stick stays held through the timed loop.
    platform::Input::Of(runtime).FingerDown(1, rect->Center() + glm::vec2(0, rect->Size().y * 0.45f));
    for (int i = 0; i < 30; ++i) runtime.Tick(platform::Runtime::kFixedStep);
    for (auto _ : state) runtime.Tick(platform::Runtime::kFixedStep);
    // Counts body steps, so the reported rate is per body and not per tick.
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_PlayerMove16)->Unit(benchmark::kMicrosecond);
