// One client frame of a full match of sixteen, as the master client sees it: its own player
// walking and firing, fifteen remote players streamed, drawn from their buffers, animated and
// replaying their shots, the round clock and the HUD; no rendering.
#include "FullRoom.h"

#include "match/MatchSimulation.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoundTime.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "player/kx_SyncWeapon.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace skirmish;

// Its own function, so profiles can tell the master's frame from the others'.
[[gnu::noinline]] void MasterFrame(platform::Runtime& runtime, float dt) {
    runtime.Tick(dt);
    benchmark::ClobberMemory();  // not a tail call: the frame stays on the stack for profilers
}

constexpr int kPlayers = 16;

class FullMatch {
public:
    FullMatch() {
        platform::SetConsoleLogEnabled(false);
        ok = bench::EnterFullRoom(sim, kPlayers);
        ok &= sim.StepUntil([&] { return AllSpawned(); }, 10.0f);
        ok &= !sim.MapFailed();
        if (!ok) return;
        rifle = sim.With(0, [] { return kx_GameData::Instance()->GetWeaponID("M4A1"); });
        for (int i = 0; i < kPlayers; ++i) {
            sim.With(i, [&] { kx_EventHandler::ChangeWeaponEvent(rifle); });
            holders.push_back(sim.With(i, [&] {
                platform::SceneObject& avatar = *kx_GameManager::Instance()->OurPlayer.Get();
                platform::Scene::BuildScope build(avatar.GetScene());
                return platform::Handle<kx_SyncWeapon>(
                    avatar.GetScene()
                        .CreateObject("WeaponHolder", &avatar.GetTransform())
                        .AddComponent<kx_SyncWeapon>());
            }));
        }
        // Everyone walks; the drawing delay and the buffers settle.
        for (int frame = 0; frame < 120; ++frame) Frame();
    }
    bool RoundOver() {
        return sim.With(0, [] {
            const kx_RoundTime* clock = kx_RoundTime::Instance();
            return !clock || clock->isFinish;
        });
    }
    bool AllSpawned() {
        for (int i = 0; i < kPlayers; ++i) {
            if (!sim.With(i,
                          [] { return kx_GameManager::Instance() && kx_GameManager::Instance()->OurPlayer; }))
                return false;
        }
        return true;
    }
    // One frame of every client; returns the seconds the master's took.
    double Frame() {
        ++frames;
        for (int i = 0; i < kPlayers; ++i) Drive(i);
        for (int i = 1; i < kPlayers; ++i) sim.Runtime(i).Tick(kFrame);
        const auto start = std::chrono::steady_clock::now();
        MasterFrame(sim.Runtime(0), kFrame);
        const auto took = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double>(took).count();
    }
    // Walks a square of two seconds a side and fires three rounds a second.
    void Drive(int i) {
        sim.With(i, [&] {
            auto& input = platform::Input::Of(sim.Runtime(i));
            const SDL_Keycode keys[] = {SDLK_w, SDLK_d, SDLK_s, SDLK_a};
            const int leg = (frames / 120 + i) % 4;
            if (frames % 120 == 0) {
                input.KeyUp(keys[(leg + 3) % 4]);
                input.KeyDown(keys[leg]);
            }
            kx_SyncWeapon* holder = holders[static_cast<std::size_t>(i)].Get();
            if (!holder) return;
            const bool firing = (frames + i) % 20 == 0;
            holder->SetFPState(firing ? PlayerFPState::Firing : PlayerFPState::Idle);
            if (firing)
                holder->Firing(GunType::Machinegun, holder->GetTransform().Position() + glm::vec3(0, 0, 30));
        });
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    MatchSimulation sim{MatchSimulation::Options{}};
    std::vector<platform::Handle<kx_SyncWeapon>> holders;
    int rifle = 0;
    long frames = 0;
    bool ok = true;
};

void BM_ClientFrame16(benchmark::State& state) {
    static std::unique_ptr<FullMatch> match = std::make_unique<FullMatch>();
    if (!match->ok) {
        state.SkipWithError("the sixteen players did not enter the match");
        return;
    }
    for (auto _ : state) {
        // A frame after the round's end costs next to nothing: long runs and repetitions outlast
        // the ten-minute round, so a spent match is replaced, untimed.
        if (match->RoundOver()) {
            match.reset();  // the spent match goes first: one room of sixteen at a time
            match = std::make_unique<FullMatch>();
            if (!match->ok) return state.SkipWithError("the sixteen players did not enter a new match");
        }
        state.SetIterationTime(match->Frame());
    }
}
BENCHMARK(BM_ClientFrame16)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
