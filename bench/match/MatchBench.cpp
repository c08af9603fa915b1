// Cost of simulated matches: six clients entering a map, and a whole headless match.
#include "match/HeadlessMatch.h"
#include "match/MatchSimulation.h"
#include "platform/nav/Navigation.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

using namespace skirmish;

// Six clients join a room on Outpost until every one has the map and its navigation mesh.
// Argument 1: the clients share the built meshes; 0: each builds its own.
void BM_EnterMap6(benchmark::State& state) {
    for (auto _ : state) {
        MatchSimulation::Options options;
        options.shareNavMeshes = state.range(0) != 0;
        MatchSimulation sim(options);
        RoomSettings room;
        room.levelName = "Outpost";
        room.customSceneName = "Outpost";
        bool entered = true;
        for (int i = 0; i < 6; ++i) {
            const std::size_t client = sim.AddClient("P" + std::to_string(i));
            entered &= sim.Connect(client);
            entered &= i == 0 ? sim.CreateRoom(client, "Bench", room) : sim.JoinRoom(client, "Bench");
        }
        entered &= sim.StepUntil(
            [&] {
                for (std::size_t i = 0; i < sim.Count(); ++i) {
                    if (!sim.Runtime(i).System<platform::Navigation>().Ready()) return false;
                }
                return true;
            },
            2.0f);
        if (!entered || sim.MapFailed()) state.SkipWithError("the clients did not enter the map");
    }
}
BENCHMARK(BM_EnterMap6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// `skirmish --headless --players 6 --mode TDM --round-time 120`, start to final scores.
void BM_HeadlessMatch6(benchmark::State& state) {
    HeadlessMatchOptions options;
    options.players = 6;
    options.mode = GameMode::TDM;
    options.roundTime = 120;
    for (auto _ : state) {
        std::ostringstream out;
        if (RunHeadlessMatch(options, out) != 0) state.SkipWithError("the match did not finish");
    }
}
BENCHMARK(BM_HeadlessMatch6)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
