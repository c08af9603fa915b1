// The realtime service through the in-process relay with 16 clients in one room.
#include "platform/core/Log.h"
#include "platform/net/NetworkView.h"
#include "platform/net/WireCodec.h"
#include "sim/SimHarness.h"

#include <benchmark/benchmark.h>

namespace skirmish {
namespace {

// Measures networking in whole frames: the room benchmarks each build their own sixteen-client
// harness before the timed loop, then advance all clients together with Step, so every figure
// includes the idle cost of sixteen runtimes. The codec benchmark at the end needs no room and
// times only the wire format.
constexpr int kClients = 16;

// Returns null unless all clients got into the room; callers must check before use.
std::unique_ptr<sim::SimHarness> RoomOf16() {
    platform::SetConsoleLogEnabled(false);
    sim::SimHarness::Options options;
    options.clients = kClients;
    auto harness = std::make_unique<sim::SimHarness>(options);
    if (!harness->AllInRoom()) return nullptr;
    return harness;
}

// One frame of all 16 runtimes with nothing to deliver: the floor under the figures below.
void BM_IdleFrame16(benchmark::State& state) {
    auto sim = RoomOf16();
    if (!sim) return state.SkipWithError("room setup failed");
    for (auto _ : state) sim->Step(1);
}
BENCHMARK(BM_IdleFrame16)->Unit(benchmark::kMicrosecond);

// One client changes a room property; one frame later all 16 copies hold it.
void BM_PropertyFanOut16(benchmark::State& state) {
    auto sim = RoomOf16();
    if (!sim) return state.SkipWithError("room setup failed");
    std::int32_t value = 0;
    for (auto _ : state) {
        // The value grows with each iteration, so a copy left from the previous one cannot pass
        // the check below. Client 1 writes and client 15 is read.
        sim->Net(1).SetRoomProperties({{"Team1Score", ++value}});
        sim->Step(1);
        const platform::Variant* seen = sim->Net(kClients - 1).Room()->Property("Team1Score");
        if (!seen || *seen != platform::Variant(value))
            return state.SkipWithError("change did not arrive in a frame");
    }
    // One change counts as 16 items, one for each client's copy.
    state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_PropertyFanOut16)->Unit(benchmark::kMicrosecond);

// A client calls the master client, whose handler answers the sender: a full round trip.
void BM_RpcRoundTrip16(benchmark::State& state) {
    auto sim = RoomOf16();
    if (!sim) return state.SkipWithError("room setup failed");
    std::vector<platform::NetworkView*> views;
    for (std::size_t i = 0; i < sim->Count(); ++i) {
        platform::RuntimeScope scope(sim->Runtime(i));
        platform::Scene::BuildScope build(sim->Runtime(i).GetScene());
        auto& view = sim->Runtime(i).GetScene().CreateObject("Manager").AddComponent<platform::NetworkView>();
        // Identical arguments in every runtime make these views counterparts of one another;
        // views[i] belongs to client i.
        view.Setup(1, 0, false, "", 0, {});
        views.push_back(&view);
    }
    int answers = 0;
    // Client 0 is the master here, so the question is handled on its view, and the answer goes to
    // the asking client only.
    views[0]->RegisterRpc(*views[0], "Ask", platform::RpcSender::Anyone,
                          [&](int question, const platform::RpcInfo& info) {
                              info.View->RpcTo("Answer", info.Sender, {question});
                          });
    views[5]->RegisterRpc(*views[5], "Answer", platform::RpcSender::MasterClient, [&](int) { ++answers; });
    int asked = 0;
    std::int64_t totalFrames = 0;
    for (auto _ : state) {
        sim->With(5, [&] { views[5]->Rpc("Ask", platform::RpcTarget::MasterClient, {++asked}); });
        // Counts the steps until the answer arrives, giving up after ten. If it comes during the
        // second step, frames ends at 2, because the answer test comes first and skips the last
        // increment.
        int frames = 0;
        while (answers < asked && frames++ < 10) sim->Step(1);
        if (answers < asked) return state.SkipWithError("no answer");
        totalFrames += frames;
    }
    state.counters["frames_per_trip"] =
        benchmark::Counter(static_cast<double>(totalFrames) / std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RpcRoundTrip16)->Unit(benchmark::kMicrosecond);

// Encoding and decoding one player stream update (nine values).
void BM_StreamPacketCodec(benchmark::State& state) {
    const platform::VariantArray values{
        glm::vec3(1, 2, 3),   glm::quat(1, 0, 0, 0), glm::vec3(0, 1, 0), 2, 1, true, 0.5f, 3,
        glm::quat(1, 0, 0, 0)};
    for (auto _ : state) {
        // The argument list is rebuilt in each iteration, so copying the nine values is part of
        // the measured time.
        platform::Bytes bytes = platform::wire::Encode(platform::wire::Msg::Stream,
                                                       {1001, 7, 350, platform::VariantArray{values}});
        auto packet = platform::wire::Decode(bytes);
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_StreamPacketCodec);

}  // namespace
}  // namespace skirmish
