// How many players one relay thread carries, over real UDP sockets on 127.0.0.1: rooms of 16,
// every player streaming its state at 20 Hz to the other fifteen through the relay program's
// own host on one thread. Load generator threads stand in for the players, each driving many
// ENet peers, so the generator is never what runs out. A count is carried when the relay
// thread stays under 90 % busy and 99 % of updates reach every receiver within 50 ms. Every
// run is bounded: at most 4,096 players, 30 s to fill the rooms, 4.3 s of streaming.
#include "ServerThread.h"
#include "platform/core/Log.h"
#include "platform/net/CompactState.h"
#include "platform/net/DatagramBatch.h"
#include "platform/net/EnetRelayHost.h"
#include "platform/net/EnetSupport.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace skirmish {
namespace {

using platform::Bytes;
using platform::VariantArray;
using platform::wire::Encode;
using platform::wire::Msg;
using Clock = std::chrono::steady_clock;

constexpr int kRoomSize = 16;
constexpr auto kSendInterval = std::chrono::milliseconds(50);  // 20 Hz
constexpr int kPeersPerSocket = 128;                           // generator side
constexpr int kConnectsInFlight = 32;                          // per generator thread
constexpr double kLateMs = 50.0;
constexpr int kBuckets = 1000;  // of 0.5 ms; the last holds everything later
constexpr auto kSetupTimeout = std::chrono::seconds(30);
constexpr auto kWarmUp = std::chrono::seconds(1);
constexpr auto kMeasured = std::chrono::seconds(3);
constexpr auto kDrain = std::chrono::milliseconds(300);

std::int64_t Ticks(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct Shared {
    int clients = 0;
    std::vector<std::atomic<bool>> roomReady;
    std::vector<std::atomic<int>> roomMembers;
    std::atomic<int> joined{0};
    std::atomic<bool> streaming{false};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> windowStart{0};
    std::atomic<std::int64_t> windowEnd{0};
    explicit Shared(int count)
        : clients(count),
          roomReady(static_cast<std::size_t>(count / kRoomSize + 1)),
          roomMembers(static_cast<std::size_t>(count / kRoomSize + 1)) {}
};

// One generator thread's players and what it measured.
class Generator {
public:
    Generator(Shared& shared, std::uint16_t port, int first, int count) : m_shared(shared), m_first(first) {
        m_players.resize(static_cast<std::size_t>(count));
        enet_address_set_host(&m_relay, "127.0.0.1");
        m_relay.port = port;
        ENetAddress local{};
        enet_address_set_host(&local, "127.0.0.1");
        for (int i = 0; i < count; ++i) {
            if (i % kPeersPerSocket == 0) {
                ENetHost* socket =
                    enet_host_create(&local, kPeersPerSocket, platform::kEnetChannelCount, 0, 0);
                // Room for a stall of this thread, so the generator drops nothing itself.
                if (socket) enet_socket_set_option(socket->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
                m_sockets.push_back(socket);
            }
            Player& player = m_players[static_cast<std::size_t>(i)];
            player.socket = m_sockets.back();
            // Players send when their own frames say so: a room's sixteen are spread over the
            // interval, not lined up (a stride coprime with the count scatters them).
            const auto slot = static_cast<std::int64_t>(first + i) * 7919 % shared.clients;
            player.offset = kSendInterval * slot / shared.clients;
        }
    }
    ~Generator() {
        for (ENetHost* host : m_sockets) {
            if (host) enet_host_destroy(host);
        }
    }

    void Run() {
        while (!m_shared.stop.load(std::memory_order_relaxed)) {
            const bool sent = SendDue();  // both run every turn
            const bool busy = Pump() || sent;
            if (!busy) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::int64_t expected = 0;   // copies due of the updates sent inside the window
    std::int64_t delivered = 0;  // copies of those that arrived
    std::array<std::int64_t, kBuckets> latency{};

private:
    struct Player {
        ENetHost* socket = nullptr;
        ENetPeer* peer = nullptr;
        int actor = 0;
        bool welcomed = false;
        bool asked = false;
        Clock::duration offset{};
        Clock::time_point next{};
        std::int32_t sequence = 0;
    };

    int Room(const Player& player) const {
        return (m_first + static_cast<int>(&player - m_players.data())) / kRoomSize;
    }
    bool Creates(const Player& player) const {
        return (m_first + static_cast<int>(&player - m_players.data())) % kRoomSize == 0;
    }

    static void Send(ENetPeer* peer, const Bytes& message, bool reliable) {
        ENetPacket* packet =
            enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer, reliable ? platform::kEnetReliableChannel : platform::kEnetUnreliableChannel,
                           packet) < 0)
            enet_packet_destroy(packet);
    }

    bool SendDue() {
        bool any = false;
        const auto now = Clock::now();
        if (m_shared.streaming.load(std::memory_order_relaxed)) {
            const std::int64_t start = m_shared.windowStart.load(std::memory_order_relaxed);
            const std::int64_t end = m_shared.windowEnd.load(std::memory_order_relaxed);
            for (Player& player : m_players) {
                if (player.actor == 0) continue;
                if (player.next == Clock::time_point{}) player.next = now + player.offset;
                while (player.next <= now) {
                    Bytes state = m_state;
                    const std::int64_t at = Ticks(now);
                    std::memcpy(state.data(), &at, sizeof at);
                    Send(player.peer,
                         Encode(Msg::Stream, {player.actor * 1000 + 1, player.sequence, player.sequence * 50,
                                              VariantArray{platform::Variant(VariantArray{state})}}),
                         false);
                    // Every other player of the room should get it.
                    if (at >= start && at < end)
                        expected += m_shared.roomMembers[static_cast<std::size_t>(Room(player))].load() - 1;
                    ++player.sequence;
                    player.next += kSendInterval;
                    any = true;
                }
            }
        } else {
            any |= ConnectSome();
            for (Player& player : m_players) any |= AskToJoin(player);
        }
        for (ENetHost* host : m_sockets) {
            if (host) enet_host_flush(host);
        }
        return any;
    }

    // A few links at a time, as players arrive, rather than one burst the sockets cannot hold.
    bool ConnectSome() {
        bool any = false;
        while (m_connecting < kConnectsInFlight && (!m_retry.empty() || m_nextToConnect < m_players.size())) {
            Player& player = m_retry.empty() ? m_players[m_nextToConnect++] : *m_retry.back();
            if (!m_retry.empty()) m_retry.pop_back();
            player.peer = player.socket
                              ? enet_host_connect(player.socket, &m_relay, platform::kEnetChannelCount, 0)
                              : nullptr;
            if (!player.peer) continue;
            player.peer->data = &player;
            ++m_connecting;
            any = true;
        }
        return any;
    }

    bool AskToJoin(Player& player) {
        if (player.asked || !player.peer || player.peer->state != ENET_PEER_STATE_CONNECTED ||
            !player.welcomed)
            return false;
        if (Creates(player)) {
            Send(player.peer,
                 Encode(Msg::CreateRoom, {"R" + std::to_string(Room(player)), platform::VariantMap{}}), true);
        } else if (m_shared.roomReady[static_cast<std::size_t>(Room(player))].load()) {
            Send(player.peer, Encode(Msg::JoinRoom, {"R" + std::to_string(Room(player)), ""}), true);
        } else {
            return false;
        }
        player.asked = true;
        return true;
    }

    bool Pump() {
        bool any = false;
        ENetEvent event;
        for (ENetHost* host : m_sockets) {
            if (!host) continue;
            while (enet_host_service(host, &event, 0) > 0) {
                any = true;
                auto* player = static_cast<Player*>(event.peer->data);
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    --m_connecting;
                    const int n = m_first + static_cast<int>(player - m_players.data());
                    Send(event.peer, Encode(Msg::Hello, {"1.0", "eu", "P" + std::to_string(n), ""}), true);
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    Receive(*player,
                            Bytes(event.packet->data, event.packet->data + event.packet->dataLength));
                    enet_packet_destroy(event.packet);
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && player && player->actor == 0 &&
                           !player->welcomed) {
                    // Lost in a burst and timed out: that player tries again.
                    --m_connecting;
                    player->peer = nullptr;
                    m_retry.push_back(player);
                }
            }
        }
        return any;
    }

    void Receive(Player& player, const Bytes& data) {
        auto packet = platform::wire::Decode(data, platform::ClientDecoderLimits());
        if (!packet) return;
        if (packet->type == Msg::Batch) {
            if (auto entries = platform::BatchEntries(packet->args)) {
                for (const Bytes& entry : *entries) Receive(player, entry);
            }
            return;
        }
        switch (packet->type) {
            case Msg::Welcome:
                player.welcomed = true;
                break;
            case Msg::Joined:
                if (packet->args.size() > 1 && packet->args[1].Is<std::int32_t>()) {
                    player.actor = *packet->args[1].TryGet<std::int32_t>();
                    Send(player.peer,
                         Encode(Msg::Instantiate, {player.actor * 1000 + 1, "Player", glm::vec3(0.0f),
                                                   glm::quat(1, 0, 0, 0), 0, VariantArray{}, false}),
                         true);
                    if (Creates(player)) m_shared.roomReady[static_cast<std::size_t>(Room(player))] = true;
                    ++m_shared.roomMembers[static_cast<std::size_t>(Room(player))];
                    ++m_shared.joined;
                }
                break;
            case Msg::StreamIn:
                Measure(packet->args);
                break;
            default:
                break;
        }
    }

    void Measure(const VariantArray& args) {
        // Sender, view id, sequence, send time, values.
        if (args.size() < 5 || !args[4].Is<VariantArray>()) return;
        // One array per observer; the player stream's holds the compact state.
        const VariantArray& values = *args[4].TryGet<VariantArray>();
        const VariantArray* observed = values.empty() ? nullptr : values[0].TryGet<VariantArray>();
        const Bytes* state = observed && !observed->empty() ? (*observed)[0].TryGet<Bytes>() : nullptr;
        if (!state || state->size() < sizeof(std::int64_t)) return;
        std::int64_t at = 0;
        std::memcpy(&at, state->data(), sizeof at);
        if (at < m_shared.windowStart.load(std::memory_order_relaxed) ||
            at >= m_shared.windowEnd.load(std::memory_order_relaxed))
            return;
        ++delivered;
        const double ms = static_cast<double>(Ticks(Clock::now()) - at) * 1e-6;
        ++latency[static_cast<std::size_t>(std::clamp(static_cast<int>(ms * 2.0), 0, kBuckets - 1))];
    }

    Shared& m_shared;
    int m_first = 0;
    std::vector<Player> m_players;
    std::vector<ENetHost*> m_sockets;
    ENetAddress m_relay{};
    std::size_t m_nextToConnect = 0;
    std::vector<Player*> m_retry;
    int m_connecting = 0;
    Bytes m_state = *platform::EncodePlayerState(platform::PlayerStreamState{});
};

// Rooms of 16 streaming at 20 Hz through the relay over UDP; the arguments are the player
// count and the relay's tick in ms.
void BM_RelayUdpRooms(benchmark::State& state) {
    platform::SetConsoleLogEnabled(false);
    const int clients = static_cast<int>(state.range(0)) / kRoomSize * kRoomSize;
    const int threads = std::clamp(clients / 256, 2, 12);
    platform::EnetRelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.tickSeconds = static_cast<double>(state.range(1)) / 1000.0;
    // Some slack, so the kernel's spread over shared sockets never fills one.
    options.maxClients = static_cast<std::size_t>(clients + clients / 8);
    options.limits.maxConnectionsPerAddress = options.maxClients;  // every player is on 127.0.0.1
    auto relay = platform::EnetRelayHost::Open(options);
    if (!relay) return state.SkipWithError("no relay");
    platform::EnetRelayHost* host = relay.get();

    for (auto _ : state) {
        Shared shared(clients);
        std::vector<std::unique_ptr<Generator>> generators;
        for (int t = 0; t < threads; ++t) {
            // Whole rooms per thread, so a room's players share nothing but the relay.
            const int rooms = clients / kRoomSize;
            const int first = rooms * t / threads * kRoomSize;
            const int last = rooms * (t + 1) / threads * kRoomSize;
            generators.push_back(std::make_unique<Generator>(shared, relay->Port(), first, last - first));
        }
        bench::ServerThread server([host] { host->Service(5); });
        std::vector<std::thread> running;
        for (auto& generator : generators) running.emplace_back([&generator] { generator->Run(); });
        const auto generatorCpu = [&] {
            std::vector<double> spent;
            for (auto& thread : running) spent.push_back(bench::ThreadCpuSeconds(thread));
            return spent;
        };

        const auto setupDeadline = Clock::now() + kSetupTimeout;
        // Until all are in, or no one more has come in for two seconds.
        int joined = 0;
        auto lastProgress = Clock::now();
        while (shared.joined.load() < clients && Clock::now() < setupDeadline &&
               Clock::now() - lastProgress < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (shared.joined.load() != joined) {
                joined = shared.joined.load();
                lastProgress = Clock::now();
            }
        }
        // A connect lost in the start-up burst may leave a player or two outside; the figure
        // counts only what the rooms that formed should carry.
        const bool ready = shared.joined.load() >= clients * 99 / 100;
        double busy = 0.0;
        double kernelBusy = 0.0;     // the part of it in the kernel
        double generatorBusy = 0.0;  // the busiest generator thread
        if (ready) {
            const auto start = Clock::now() + kWarmUp;
            shared.windowStart = Ticks(start);
            shared.windowEnd = Ticks(start + kMeasured);
            shared.streaming = true;
            std::this_thread::sleep_until(start);
            const double cpu0 = server.CpuSeconds();
            const double kernel0 = server.KernelSeconds();
            const std::vector<double> generators0 = generatorCpu();
            std::this_thread::sleep_until(start + kMeasured);
            const double seconds = std::chrono::duration<double>(kMeasured).count();
            busy = (server.CpuSeconds() - cpu0) / seconds;
            kernelBusy = (server.KernelSeconds() - kernel0) / seconds;
            const std::vector<double> generators1 = generatorCpu();
            for (std::size_t g = 0; g < generators1.size(); ++g)
                generatorBusy = std::max(generatorBusy, (generators1[g] - generators0[g]) / seconds);
            std::this_thread::sleep_for(kDrain);
        }
        shared.stop = true;
        for (auto& thread : running) thread.join();
        if (!ready) {
            const std::string why = std::to_string(shared.joined.load()) + " of " + std::to_string(clients) +
                                    " players reached their rooms";
            state.SkipWithError(why.c_str());
            break;
        }

        std::int64_t expected = 0;
        std::int64_t delivered = 0;
        std::array<std::int64_t, kBuckets> latency{};
        for (const auto& generator : generators) {
            expected += generator->expected;
            delivered += generator->delivered;
            for (int b = 0; b < kBuckets; ++b) latency[b] += generator->latency[b];
        }
        // Updates that never arrived count as late.
        std::int64_t onTime = 0;
        double p99 = kBuckets * 0.5;
        std::int64_t seen = 0;
        for (int b = 0; b < kBuckets; ++b) {
            if ((b + 1) * 0.5 <= kLateMs) onTime += latency[b];
            seen += latency[b];
            if (seen >= expected * 99 / 100 && p99 == kBuckets * 0.5) p99 = (b + 1) * 0.5;
        }
        state.counters["relayBusy"] = busy;
        state.counters["relayKernel"] = kernelBusy;
        state.counters["p99ms"] = p99;
        state.counters["onTime"] =
            expected ? static_cast<double>(onTime) / static_cast<double>(expected) : 0.0;
        state.counters["delivered"] =
            expected ? static_cast<double>(delivered) / static_cast<double>(expected) : 0.0;
        state.counters["generatorBusy"] = generatorBusy;
        state.counters["players"] = shared.joined.load();
        state.counters["sockets"] = static_cast<double>(relay->SocketCount());
        state.counters["carried"] = busy < 0.9 && p99 <= kLateMs;
        const platform::EnetRelayCounters& sent = relay->Counters();
        state.counters["datagramsPerCall"] =
            sent.tickSendCalls ? static_cast<double>(sent.tickDatagrams) / sent.tickSendCalls : 0.0;
        state.counters["lostAtSend"] = static_cast<double>(sent.tickDatagramsLost);
        state.counters["updatesPerDatagram"] =
            relay->Counters().datagramsSent
                ? static_cast<double>(relay->Counters().messagesBatched) / relay->Counters().datagramsSent
                : 0.0;
    }
}
// The default tick and a longer one; a 1 ms tick sends nearly every update in a datagram of
// its own, as the relay did before it gathered them (though still many datagrams a system
// call), for comparison on the same machine.
BENCHMARK(BM_RelayUdpRooms)
    ->ArgNames({"clients", "tickMs"})
    ->ArgsProduct({{1024, 1536, 2048, 3072, 4096}, {20, 40}})
    ->Args({1792, 20})
    ->Args({512, 1})
    ->Args({1024, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace skirmish
