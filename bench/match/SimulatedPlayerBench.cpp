// What the simulated players of the headless match cost on top of the match itself: one
// frame of thinking for four players fighting on Outpost (eyes, path, aim and fingers), timed
// apart from the clients' own frames.
#include "FullRoom.h"

#include "match/MatchSimulation.h"
#include "match/SimulatedPlayerBrain.h"
#include "platform/core/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace skirmish;

constexpr int kPlayers = 4;

void BM_SimulatedPlayersThink4(benchmark::State& state) {
    platform::SetConsoleLogEnabled(false);
    MatchSimulation sim(MatchSimulation::Options{});
    if (!bench::EnterFullRoom(sim, kPlayers)) {
        state.SkipWithError("the room could not be entered");
        return;
    }
    std::vector<SimulatedPlayerBrain> brains;
    for (std::size_t i = 0; i < kPlayers; ++i) brains.emplace_back(1, i);
    const auto think = [&] {
        for (std::size_t i = 0; i < kPlayers; ++i)
            sim.With(i, [&] { brains[i].Update(sim.Runtime(i), sim.Runtime(i).DeltaTime()); });
    };
    // Bodies up, on their way and in their first fights.
    for (int frame = 0; frame < 600; ++frame) {
        think();
        sim.Step();
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        think();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        sim.Step();
    }
}
BENCHMARK(BM_SimulatedPlayersThink4)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
