// What bots cost the master client.
#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterAgent.h"
#include "bots/kx_AIShooterHealth.h"
#include "match/HeadlessMatch.h"
#include "match/MatchSimulation.h"
#include "platform/nav/Navigation.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace {

using namespace skirmish;

// 16 bots on Outpost (a TDM room for 16 whose one player watches): one frame of the bots'
// decisions, aiming (their slow pass, every 30th frame as at 60 frames a second) and their
// walk on the crowd. The rest of the master's frame runs untimed between measurements.
// "bots" counts the bots thought for per frame.
void BM_BotsThink16(benchmark::State& state) {
    MatchSimulation sim(MatchSimulation::Options{});
    RoomSettings room;
    room.levelName = "Outpost";
    room.customSceneName = "Outpost";
    room.mode = GameMode::TDM;
    room.maxPlayers = 16;
    room.withBots = true;
    room.timeRoom = 3600;
    const std::size_t master = sim.AddClient("Watcher");
    if (!sim.Connect(master) || !sim.CreateRoom(master, "Bench", room) || sim.MapFailed())
        return state.SkipWithError("the room did not open");
    sim.Step(120);
    // The live bots of this frame: the dead wait for their respawn as new objects.
    std::vector<kx_AIShooterAgent*> bots;
    auto gather = [&] {
        bots.clear();
        sim.With(master, [&] {
            for (const auto& bot : kx_AIMananger::Instance()->AllBots) {
                if (auto* agent = dynamic_cast<kx_AIShooterAgent*>(bot.Get())) bots.push_back(agent);
            }
        });
    };
    gather();
    if (bots.size() != 16) return state.SkipWithError("the room has no 16 bots");
    // They fight on but never fall, so every frame has all sixteen to think for.
    for (kx_AIShooterAgent* bot : bots) {
        if (auto* health = bot->Object().GetComponent<kx_AIShooterHealth>()) health->Health = 1000000;
    }
    auto& nav = sim.Runtime(master).System<platform::Navigation>();
    int frame = 0;
    std::size_t thought = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.Step();
        gather();
        thought += bots.size();
        state.ResumeTiming();
        sim.With(master, [&] {
            for (kx_AIShooterAgent* bot : bots) bot->OnUpdate();
            if (frame % 30 == 0) {
                for (kx_AIShooterAgent* bot : bots) bot->OnSlowUpdate();
            }
            nav.UpdateCrowd(1.0f / 60.0f);
        });
        ++frame;
    }
    state.counters["bots"] = static_cast<double>(thought) / static_cast<double>(frame);
}
BENCHMARK(BM_BotsThink16)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// `skirmish --headless --players 1 --bots 15 --mode TDM --round-time 300` on Outpost.
void BM_HeadlessBotMatch16(benchmark::State& state) {
    HeadlessMatchOptions options;
    options.players = 1;
    options.bots = 15;
    options.mode = GameMode::TDM;
    options.map = "Outpost";
    options.roundTime = 300;
    for (auto _ : state) {
        std::ostringstream out;
        if (RunHeadlessMatch(options, out) != 0) state.SkipWithError("the match did not finish");
    }
}
BENCHMARK(BM_HeadlessBotMatch16)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
