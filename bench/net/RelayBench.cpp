// Figures of the relay: routing over real UDP against a bare ENet echo, and the size of a
// player's streamed state. How many streaming players one relay thread carries is measured
// in RelayUdpBench.cpp.
#include "ServerThread.h"
#include "platform/core/Log.h"
#include "platform/net/CompactState.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetRelayHost.h"
#include "platform/net/RelayCore.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace skirmish {
namespace {

using platform::Bytes;
using platform::Channel;
using platform::Variant;
using platform::VariantArray;
using platform::wire::Encode;
using platform::wire::Msg;

constexpr int kClients = 100;
constexpr int kWindow = 16;  // calls each client keeps in flight

using Clients = std::vector<std::unique_ptr<platform::EnetClientTransport>>;

using bench::ServerThread;

Clients ConnectAll(std::uint16_t port) {
    Clients clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(platform::EnetClientTransport::Connect({"127.0.0.1", port}));
    return clients;
}

// Pumps every client until `done` holds or five seconds pass.
template <typename F>
bool PumpUntil(Clients& clients, std::vector<std::vector<Bytes>>& inboxes, F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < clients.size(); ++i) clients[i]->Receive(0.0, inboxes[i]);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The measured loop both figures share: each delivery is answered by one more send, so each
// client keeps its window full.
template <typename Count, typename Next>
void Drive(benchmark::State& state, Clients& clients, Count countDelivered, Next nextPacket) {
    for (std::size_t i = 0; i < clients.size(); ++i) {
        for (int w = 0; w < kWindow; ++w) clients[i]->Send(nextPacket(i), Channel::Reliable);
    }
    std::int64_t delivered = 0;
    std::vector<Bytes> inbox;
    for (auto _ : state) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            inbox.clear();
            clients[i]->Receive(0.0, inbox);
            const int n = countDelivered(inbox);
            delivered += n;
            for (int k = 0; k < n; ++k) clients[i]->Send(nextPacket(i), Channel::Reliable);
        }
    }
    state.SetItemsProcessed(delivered);
}

int CountAll(const std::vector<Bytes>& inbox) {
    return static_cast<int>(inbox.size());
}

// A bare ENet host that sends every packet back to its sender: the ceiling for a relay.
void BM_RawEnetEcho(benchmark::State& state) {
    platform::SetConsoleLogEnabled(false);
    if (!platform::EnsureEnetStarted()) return state.SkipWithError("no ENet");
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    ENetHost* host = enet_host_create(&address, kClients + 8, platform::kEnetChannelCount, 0, 0);
    if (!host) return state.SkipWithError("no socket");
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    Clients clients;
    {
        ServerThread server([host] {
            ENetEvent event;
            if (enet_host_service(host, &event, 1) <= 0) return;
            do {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (enet_peer_send(event.peer, event.channelID, event.packet) < 0)
                        enet_packet_destroy(event.packet);
                }
            } while (enet_host_check_events(host, &event) > 0);
            enet_host_flush(host);
        });
        clients = ConnectAll(bound.port);
        std::vector<std::vector<Bytes>> inboxes(clients.size());
        if (!PumpUntil(clients, inboxes, [&] {
                return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c->IsLinked(); });
            })) {
            state.SkipWithError("clients did not connect");
        } else {
            // The same bytes a routed call carries.
            const Bytes call = Encode(Msg::RpcIn, {7, 1001, "Note", VariantArray{"x"}});
            Drive(state, clients, CountAll, [&](std::size_t) { return call; });
        }
        clients.clear();
    }
    enet_host_destroy(host);
}
BENCHMARK(BM_RawEnetEcho)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The relay program's host: 100 clients in one room, each calling the next player by actor.
void BM_RelayRoute(benchmark::State& state) {
    platform::SetConsoleLogEnabled(false);
    platform::EnetRelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.maxClients = kClients + 8;
    options.limits.maxConnectionsPerAddress = options.maxClients;  // every client is on 127.0.0.1
    // The benchmark sends as fast as the relay takes it, far past any player's rate.
    options.limits.messagesPerSecond = 1e9;
    options.limits.messageBurst = 1e9;
    auto relay = platform::EnetRelayHost::Open(options);
    if (!relay) return state.SkipWithError("no relay");
    platform::EnetRelayHost* host = relay.get();
    {
        ServerThread server([host] { host->Service(1); });
        Clients clients = ConnectAll(relay->Port());
        std::vector<std::vector<Bytes>> inboxes(clients.size());
        for (int i = 0; i < kClients; ++i) {
            clients[i]->Send(
                Encode(Msg::Hello, {"1.0", "eu", "P" + std::to_string(i), "U" + std::to_string(i)}),
                Channel::Reliable);
        }
        clients[0]->Send(Encode(Msg::CreateRoom, {"Bench", platform::VariantMap{}}), Channel::Reliable);
        PumpUntil(clients, inboxes, [&] { return !inboxes[0].empty() && inboxes[0].size() >= 2; });
        for (int i = 1; i < kClients; ++i)
            clients[i]->Send(Encode(Msg::JoinRoom, {"Bench", ""}), Channel::Reliable);
        // Everyone has joined when the creator has heard of the other 99.
        const bool ready = PumpUntil(clients, inboxes, [&] {
            int joined = 0;
            for (const Bytes& b : inboxes[0]) {
                auto p = platform::wire::Decode(b);
                joined += p && p->type == Msg::PlayerJoined;
            }
            return joined == kClients - 1;
        });
        if (!ready) {
            state.SkipWithError("clients did not join");
        } else {
            // Actors are numbered in join order from 1.
            std::vector<Bytes> calls;
            for (int i = 0; i < kClients; ++i) {
                const int next = (i + 1) % kClients + 1;
                calls.push_back(Encode(Msg::Rpc, {(i + 1) * 1000 + 1, "Note", 0, next, VariantArray{"x"}}));
            }
            const auto countCalls = [](const std::vector<Bytes>& inbox) {
                int n = 0;
                for (const Bytes& b : inbox)
                    n += !b.empty() && b.size() > 1 && b[1] == static_cast<std::uint8_t>(Msg::RpcIn);
                return n;
            };
            // Each client answers a call it got by calling its own next player.
            Drive(state, clients, countCalls, [&](std::size_t i) { return calls[i]; });
        }
        clients.clear();
    }
}
BENCHMARK(BM_RelayRoute)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// ---- the size of one update ---------------------------------------------------------------

void BM_PlayerStateEncode(benchmark::State& state) {
    platform::PlayerStreamState player;
    player.position = {12.34f, 3.2f, -98.76f};
    player.rotation = glm::angleAxis(glm::radians(137.0f), glm::vec3(0, 1, 0));
    player.headPosition = player.position + glm::vec3(0.1f, 1.62f, 0.05f);
    player.headRotation = glm::angleAxis(glm::radians(-20.0f), glm::vec3(1, 0, 0));
    player.state = 2;
    player.grounded = true;
    player.weaponId = 7;
    player.fpState = 1;
    player.velocity = {4.5f, 0.0f, 2.25f};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = platform::EncodePlayerState(player);
        bytes = encoded->size();
        benchmark::DoNotOptimize(encoded);
    }
    const Bytes payload = *platform::EncodePlayerState(player);
    const VariantArray generic{player.position,     player.rotation, player.headPosition,
                               player.headRotation, player.state,    player.grounded,
                               player.weaponId,     player.fpState,  player.velocity};
    state.counters["bytes"] = static_cast<double>(bytes);
    // The whole stream message around it, and the same nine values as plain Variants.
    state.counters["packetBytes"] = static_cast<double>(
        Encode(Msg::Stream, {2001, 1234, 600000, VariantArray{Variant(VariantArray{payload})}}).size());
    state.counters["genericBytes"] =
        static_cast<double>(Encode(Msg::Stream, {2001, 1234, 600000, VariantArray{Variant(generic)}}).size());
}
BENCHMARK(BM_PlayerStateEncode);

}  // namespace
}  // namespace skirmish
