// Cost of the frame loop itself: the scheduler's pass and an idle runtime tick.
#include "match/kx_UpdateManager.h"
#include "platform/core/Runtime.h"

#include <benchmark/benchmark.h>

namespace {

using namespace skirmish;

class Counter : public kx_Tickable {
public:
    int calls = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++calls); }
};

class Idle : public platform::Component {};

platform::RuntimeOptions BenchOptions() {
    platform::RuntimeOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "skirmish-bench";
    return options;
}

// One regular pass of the scheduler over 10,000 registered tickables.
void BM_SchedulerPass(benchmark::State& state) {
    platform::Runtime runtime(BenchOptions());
    platform::RuntimeScope scope(runtime);
    auto& scheduler = runtime.GetScene().CreateObject("Scheduler").AddComponent<kx_UpdateManager>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) runtime.GetScene().CreateObject("T").AddComponent<Counter>();
    runtime.Tick(0.001f);  // starts the scheduler
    for (auto _ : state) scheduler.Update();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SchedulerPass)->Arg(10000);

// A frame of a runtime holding 1,000 active objects that do no per-frame work.
void BM_RuntimeTickIdle(benchmark::State& state) {
    platform::Runtime runtime(BenchOptions());
    platform::RuntimeScope scope(runtime);
    for (int i = 0; i < 1000; ++i) runtime.GetScene().CreateObject("O").AddComponent<Idle>();
    for (auto _ : state) runtime.Tick(1.0f / 60.0f);
}
BENCHMARK(BM_RuntimeTickIdle);

}  // namespace
