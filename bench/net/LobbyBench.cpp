// A burst of players joining one lobby at once, over real UDP: how long until all of them
// are in rooms, and how many bytes of room lists the relay pushed meanwhile.
#include "platform/core/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetRelayHost.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace skirmish {
namespace {

using platform::Bytes;
using platform::Channel;
using platform::Variant;
using platform::VariantMap;
using platform::wire::Msg;

constexpr int kRoomSize = 16;

struct Player {
    std::unique_ptr<platform::EnetClientTransport> link;
    bool inLobby = false;
    bool inRoom = false;
    double nextTry = 0.0;
};

void Send(Player& player, Msg type, const platform::VariantArray& args) {
    player.link->Send(platform::wire::Encode(type, args), Channel::Reliable);
}

std::string RoomOf(int i) {
    return "Room" + std::to_string(i / kRoomSize);
}

// Every player says hello and joins the lobby at once; then the first of each sixteen
// creates a room and the others join it, trying again while it does not exist yet. The
// second argument is the relay's room-list interval in ms (0: a list after every change).
void BM_RelayLobbyJoinBurst(benchmark::State& state) {
    platform::SetConsoleLogEnabled(false);
    const int count = static_cast<int>(state.range(0));
    platform::EnetRelayOptions options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    options.limits.roomListIntervalSeconds = static_cast<double>(state.range(1)) / 1000.0;
    options.limits.maxConnectionsPerAddress = static_cast<std::size_t>(count);  // all on 127.0.0.1
    auto host = platform::EnetRelayHost::Open(options);
    if (!host) {
        state.SkipWithError("no relay");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread relay([&] {
        while (!stop.load(std::memory_order_relaxed)) host->Service(1);
    });

    double seconds = 0.0;
    std::int64_t listBytes = 0;
    std::int64_t lists = 0;
    int reached = 0;
    for (auto _ : state) {
        std::vector<Player> players(count);
        for (Player& p : players)
            p.link = platform::EnetClientTransport::Connect({"127.0.0.1", host->Port()});
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        for (int i = 0; i < count; ++i) {
            const std::string nick = "P" + std::to_string(i);
            Send(players[i], Msg::Hello, {"1.0", "eu", nick, nick});
            Send(players[i], Msg::JoinLobby, {});
        }
        std::vector<Bytes> inbox;
        while (reached < count && elapsed() < 15.0) {
            for (int i = 0; i < count; ++i) {
                Player& p = players[i];
                inbox.clear();
                p.link->Receive(0.0, inbox);
                for (const Bytes& bytes : inbox) {
                    auto packet = platform::wire::Decode(bytes, platform::ClientDecoderLimits());
                    if (!packet) continue;
                    if (packet->type == Msg::RoomList || packet->type == Msg::RoomListUpdate) {
                        listBytes += static_cast<std::int64_t>(bytes.size());
                        ++lists;
                    } else if (packet->type == Msg::LobbyJoined) {
                        p.inLobby = true;
                    } else if (packet->type == Msg::Joined && !p.inRoom) {
                        p.inRoom = true;
                        ++reached;
                    } else if (packet->type == Msg::OperationFailed) {
                        p.nextTry = elapsed() + 0.05;
                    }
                }
                if (p.inLobby && !p.inRoom && p.nextTry >= 0.0 && elapsed() >= p.nextTry) {
                    if (i % kRoomSize == 0)
                        Send(p, Msg::CreateRoom, {RoomOf(i), VariantMap{{"MaxPlayers", kRoomSize}}});
                    else
                        Send(p, Msg::JoinRoom, {RoomOf(i), ""});
                    p.nextTry = -1.0;  // until the answer comes
                }
            }
        }
        seconds = elapsed();
        for (Player& p : players) p.link->Close();
    }
    stop = true;
    relay.join();
    state.counters["players"] = count;
    state.counters["in_rooms"] = reached;
    state.counters["seconds_to_rooms"] = seconds;
    state.counters["room_list_MB"] = static_cast<double>(listBytes) / 1e6;
    state.counters["room_lists"] = static_cast<double>(lists);
    platform::SetConsoleLogEnabled(true);
}
BENCHMARK(BM_RelayLobbyJoinBurst)
    ->Args({1024, 250})
    ->Args({1024, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skirmish
