// One frame of the match HUD as the master of a full room of sixteen sees it: the scoreboard
// refreshed and sorted with sixteen rows, a full kill feed fading, and the fifteen other
// players' name tags placed (each enemy's after its line-of-sight ray); no rendering.
#include "FullRoom.h"

#include "hud/HudNotices.h"
#include "hud/kx_DrawName.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchSimulation.h"
#include "match/kx_GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Overlay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace skirmish;

// Times the HUD work of client 0 alone in a simulated room of sixteen. Setup fills the room, waits
// for fifteen name tags, opens the scoreboard, fills the kill feed and keeps handles to the tags
// and lines. The timed loop then calls their update methods directly without stepping the
// simulation, so network traffic and the other clients' frames stay out of the figure.
constexpr int kPlayers = 16;

class FullRoomHud {
public:
    // Leaves ok false when a stage fails, and the benchmark then skips. Tags are gathered once
    // enabled, feed lines two steps after their entries were set.
    FullRoomHud() {
        platform::SetConsoleLogEnabled(false);
        ok = bench::EnterFullRoom(sim, kPlayers);
        ok &= sim.StepUntil([&] { return TagsShown() == kPlayers - 1; }, 10.0f) && !sim.MapFailed();
        if (!ok) return;
        sim.Step(70);
        sim.With(0, [&] {
            hud = kx_UIReferences::Instance();
            hud->ShowScoreboard(true);
            for (std::size_t line = 0; line < hud->KillfeedMaxLines; ++line)
                hud->SetKillFeed({"P" + std::to_string(line), "P15", "M4A1 [HeadShot!]", true, 0});
            platform::Scene& scene = platform::Runtime::Current().GetScene();
            for (kx_DrawName* tag : scene.FindObjectsOfType<kx_DrawName>())
                if (tag->Enabled()) tags.emplace_back(tag);
        });
        sim.Step(2);
        sim.With(0, [&] {
            for (kx_KillFeedUI* line : sim.Runtime(0).GetScene().FindObjectsOfType<kx_KillFeedUI>())
                lines.emplace_back(line);
        });
        // Insists on the full load: 16 scoreboard rows, 15 tags and KillfeedMaxLines feed lines.
        ok &= hud && hud->cachePlayerScoreboard.size() == kPlayers && tags.size() == kPlayers - 1 &&
              lines.size() == hud->KillfeedMaxLines;
    }
    int TagsShown() {
        return sim.With(0, [] {
            int shown = 0;
            for (const kx_DrawName* tag :
                 platform::Runtime::Current().GetScene().FindObjectsOfType<kx_DrawName>())
                shown += tag->Enabled() ? 1 : 0;
            return shown;
        });
    }
    void Frame() {
        sim.With(0, [&] {
            hud->UpdateScoreboard();
            for (const auto& line : lines)
                if (kx_KillFeedUI* feed = line.Get()) feed->Update();
            for (const auto& handle : tags)
                if (kx_DrawName* tag = handle.Get()) tag->LateUpdate();
            // No runtime ticks between measured frames, so the overlay is emptied here to keep
            // drawings from piling up over the run.
            platform::Overlay::Of(sim.Runtime(0)).Clear();
        });
    }

    // Declared before the handles into its scenes, so it is destroyed after them.
    MatchSimulation sim{MatchSimulation::Options{}};
    kx_UIReferences* hud = nullptr;
    std::vector<platform::Handle<kx_DrawName>> tags;
    std::vector<platform::Handle<kx_KillFeedUI>> lines;
    bool ok = true;
};

void BM_HudFrame16(benchmark::State& state) {
    // Static because the library may call this function repeatedly while settling the iteration
    // count; the costly room is built once.
    static std::unique_ptr<FullRoomHud> room = std::make_unique<FullRoomHud>();
    if (!room->ok) {
        state.SkipWithError("the room of sixteen did not fill its HUD");
        return;
    }
    for (auto _ : state) room->Frame();
    state.counters["rows"] = static_cast<double>(room->hud->cachePlayerScoreboard.size());
    state.counters["tags"] = static_cast<double>(room->tags.size());
}
BENCHMARK(BM_HudFrame16)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
