// Cost of the frame loop itself: the scheduler's pass and an idle runtime tick; and world pose
// reads on a bone chain, as the animator and the hit zones use them each frame.
#include "match/kx_UpdateManager.h"
#include "platform/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// A 16-bone chain: every bone's local pose is set (children first, as a rig's pose may be
// applied), then every bone's world position and rotation is read: the pattern where a
// world-pose cache would pay most, though a match reads most bones about once per change.
void BM_TransformChain(benchmark::State& state) {
    platform::Runtime runtime(BenchOptions());
    platform::RuntimeScope scope(runtime);
    constexpr int kBones = 16;
    std::vector<platform::Transform*> bones;
    platform::Transform* parent = nullptr;
    for (int i = 0; i < kBones; ++i) {
        platform::Transform& bone = runtime.GetScene().CreateObject("Bone").GetTransform();
        bone.SetParent(parent, false);
        bone.SetLocalScale({1.0f, 1.0f + 0.01f * static_cast<float>(i), 1.0f});
        bones.push_back(&bone);
        parent = &bone;
    }
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.5f;
        for (int i = kBones - 1; i >= 0; --i) {
            bones[i]->SetLocalPosition({0.0f, 0.1f, 0.01f * angle});
            bones[i]->SetLocalEulerAngles({angle, 2.0f * static_cast<float>(i), 0.0f});
        }
        for (const platform::Transform* bone : bones) {
            benchmark::DoNotOptimize(bone->Position());
            benchmark::DoNotOptimize(bone->Rotation());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_TransformChain);

}  // namespace
