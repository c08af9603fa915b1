// The relay program's limits on links and message sizes, and its per-tick datagrams, seen
// from other processes over UDP on 127.0.0.x.
#include "e2e/RelayE2EFixture.h"
#include "platform/net/EnetSupport.h"
#include "platform/net/WireCodec.h"

#include <enet/enet.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace skirmish::e2e {
namespace {

using platform::Bytes;
using platform::Channel;
using platform::EnetCloseCause;
using platform::wire::Encode;
using platform::wire::Msg;

// Links that connect from 127.0.0.2 onwards and never say hello; each one the relay ends is
// opened again, as an attacker would, until the budget of connects is spent.
class IdleFlood {
public:
    IdleFlood(std::uint16_t port, int addresses, int linksPerAddress, int budget) : m_budget(budget) {
        enet_address_set_host(&m_relay, "127.0.0.1");
        m_relay.port = port;
        for (int a = 0; a < addresses; ++a) {
            ENetAddress local{};
            enet_address_set_host(&local, ("127.0.0." + std::to_string(a + 2)).c_str());
            ENetHost* host = enet_host_create(&local, linksPerAddress, platform::kEnetChannelCount, 0, 0);
            if (!host) continue;
            m_hosts.push_back(host);
            for (int l = 0; l < linksPerAddress; ++l) Connect(host);
        }
    }
    ~IdleFlood() {
        for (ENetHost* host : m_hosts) enet_host_destroy(host);
    }
    IdleFlood(const IdleFlood&) = delete;
    IdleFlood& operator=(const IdleFlood&) = delete;

    void Pump() {
        ENetEvent event;
        for (ENetHost* host : m_hosts) {
            while (enet_host_service(host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    ++causes[event.data];
                    Connect(host);
                }
            }
            std::size_t connected = 0;
            for (std::size_t p = 0; p < host->peerCount; ++p)
                connected += host->peers[p].state == ENET_PEER_STATE_CONNECTED;
            mostFromOneAddress = std::max(mostFromOneAddress, connected);
        }
    }
    bool Spent() const { return m_budget == 0; }

    std::map<std::uint32_t, int> causes;  // how the relay ended links, by its cause word
    std::size_t mostFromOneAddress = 0;

private:
    void Connect(ENetHost* host) {
        if (m_budget == 0) return;
        if (enet_host_connect(host, &m_relay, platform::kEnetChannelCount, 0)) --m_budget;
    }

    ENetAddress m_relay{};
    std::vector<ENetHost*> m_hosts;
    int m_budget = 0;
};

class RelaySlotsE2E : public RelayE2E {
protected:
    // 32 slots, of which links waiting for a hello may hold 24; six links per address.
    RelaySlotsE2E() : RelayE2E({"--max-clients", "32", "--max-per-address", "6", "--hello-timeout", "1"}) {}
};

TEST_F(RelaySlotsE2E, IdleLinksDoNotLockARealClientOut) {
    // Six addresses of nine links each: more than an address may hold, and more than the
    // slots links without a hello may take.
    IdleFlood flood(relay.Port(), 6, 9, 240);
    alongside = [&] { flood.Pump(); };
    Until([] { return false; }, 0.5);

    std::size_t ann = 0;
    std::size_t bob = 0;
    ASSERT_TRUE(TwoInARoom(ann, bob)) << "real clients could not get in during the flood";

    // Past the hello time, idle links are being ended; the players stay.
    Until([] { return false; }, 2.0);
    EXPECT_GT(flood.causes[static_cast<std::uint32_t>(EnetCloseCause::SlotsFull)], 0)
        << "new links never made room by evicting idle ones";
    EXPECT_GT(flood.causes[static_cast<std::uint32_t>(EnetCloseCause::NoHello)], 0)
        << "idle links outlived the hello time";
    EXPECT_LE(flood.mostFromOneAddress, 6u) << "one address held more links than allowed";
    EXPECT_EQ(sim.Net(ann).State(), platform::ClientState::Joined);
    EXPECT_EQ(sim.Net(bob).Room()->PlayerCount(), 2);

    alongside = nullptr;
    sim.Net(ann).Disconnect();
    sim.Net(bob).Disconnect();
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(relay.Output().find("without a hello within 1 s"), std::string::npos) << relay.Output();
}

class RelaySizeE2E : public RelayE2E {
protected:
    // A raw link that has said hello, for sending what the game's own client never would.
    std::unique_ptr<platform::EnetClientTransport> GreetedLink() {
        auto link = platform::EnetClientTransport::Connect(Endpoint());
        if (!link) return link;
        link->Send(Encode(Msg::Hello, {"1.0", "eu", "Raw", "Raw"}), Channel::Reliable);
        std::vector<Bytes> inbox;
        Until([&] {
            link->Receive(0.0, inbox);
            return !inbox.empty();
        });
        return link;
    }
};

TEST_F(RelaySizeE2E, AMessageOverTheLimitEndsItsSendersLinkWithACause) {
    const std::size_t ann = Connected("Ann");
    sim.Net(ann).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(ann).InRoom(); }));

    // The game's client refuses to send it at all, and plays on.
    sim.Net(ann).RaiseEvent(7, std::string(40 * 1024, 'x'));
    sim.Net(ann).SetLocalPlayerProperties({{"Team", 1}});
    EXPECT_TRUE(Until([&] { return sim.Net(ann).LocalPlayer()->Property("Team") != nullptr; }))
        << "the client stopped working after refusing an oversized message";

    // Just over the limit, and far over it (past what ENet would even buffer for a peer).
    for (const std::size_t bytes : {std::size_t{33 * 1024}, std::size_t{3 << 20}}) {
        auto raw = GreetedLink();
        ASSERT_TRUE(raw && raw->IsLinked());
        raw->Send(Bytes(bytes, 0x90), Channel::Reliable);
        std::vector<Bytes> inbox;
        EXPECT_TRUE(Until(
            [&] {
                raw->Receive(0.0, inbox);
                return !raw->IsOpen();
            },
            3.0))
            << bytes << " bytes: the sender's link stalled instead of ending";
        EXPECT_EQ(raw->CloseCause(), static_cast<std::uint32_t>(EnetCloseCause::MessageTooLarge)) << bytes;
    }
    EXPECT_EQ(sim.Net(ann).State(), platform::ClientState::Joined);
    sim.Net(ann).Disconnect();
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(relay.Output().find("over the limit of 32768"), std::string::npos) << relay.Output();
    EXPECT_NE(relay.Output().find("2 oversized messages"), std::string::npos) << relay.Output();
}

class RelayTickE2E : public RelayE2E {
protected:
    // A long tick, so even a slow machine has several updates due to each player per tick.
    RelayTickE2E() : RelayE2E({"--max-clients", "32", "--tick-ms", "50"}) {}
};

TEST_F(RelayTickE2E, StreamUpdatesTravelGatheredPerTick) {
    sim.WriteTemplate("Counter", sim::kCounterTemplate);
    std::vector<std::size_t> players;
    for (const char* name : {"Ann", "Bob", "Cat", "Dan"}) players.push_back(Connected(name));
    sim.Net(players[0]).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(players[0]).InRoom(); }));
    for (std::size_t i = 1; i < players.size(); ++i) Join(players[i], "Arena");
    std::vector<int> views;
    for (std::size_t p : players) {
        auto object =
            sim.With(p, [&] { return sim.Net(p).Instantiate("Counter", {}, glm::quat(1, 0, 0, 0)); });
        ASSERT_TRUE(object);
        views.push_back(object->GetComponent<platform::NetworkView>()->ViewID());
    }
    const auto copy = [&](std::size_t player, int view) -> sim::StreamCounter* {
        platform::NetworkView* found = sim.Net(player).FindView(view);
        return found ? found->Object().GetComponent<sim::StreamCounter>() : nullptr;
    };
    EXPECT_TRUE(Until([&] {
        for (std::size_t p : players) {
            for (std::size_t v = 0; v < views.size(); ++v) {
                if (v == p) continue;
                const sim::StreamCounter* seen = copy(p, views[v]);
                if (!seen || seen->seen.size() < 10) return false;
            }
        }
        return true;
    })) << "not every copy kept up with its owner's stream";
    for (std::size_t p : players) {
        for (std::size_t v = 0; v < views.size(); ++v) {
            if (v == p) continue;
            const auto& sequences = copy(p, views[v])->sequences;
            EXPECT_TRUE(std::is_sorted(sequences.begin(), sequences.end()))
                << "player " << p << " view " << v;
        }
    }
    for (std::size_t p : players) sim.Net(p).Disconnect();
    ASSERT_EQ(relay.Stop(), 0);

    // Each player's copies are fed by three owners, so a tick's datagram carries several.
    std::smatch counts;
    const std::string& output = relay.Output();
    ASSERT_TRUE(
        std::regex_search(output, counts, std::regex(R"((\d+) unreliable messages sent in (\d+) datagrams)")))
        << output;
    EXPECT_GT(std::stod(counts[1]), 2.0 * std::stod(counts[2])) << counts[0];
    // The clients took datagrams the relay built itself beside ENet, and none was lost.
    ASSERT_TRUE(
        std::regex_search(output, counts, std::regex(R"((\d+) of them in \d+ system calls, (\d+) lost)")))
        << output;
    EXPECT_GT(std::stoi(counts[1]), 0) << counts[0];
    EXPECT_EQ(std::stoi(counts[2]), 0) << counts[0];
}

class RelaySocketsE2E : public RelayE2E {
protected:
    // A relay of the default size serves its port with two sockets: its clients and their
    // headroom are more than one ENet host's 4,095 peers.
    RelaySocketsE2E() : RelayE2E({"--max-clients", "4095"}) {}
};

TEST_F(RelaySocketsE2E, PlayersOnEverySocketShareOneRelay) {
    // Each client has its own source port, so the kernel spreads them over both sockets.
    std::vector<std::size_t> players;
    for (int i = 0; i < 8; ++i) players.push_back(Connected("P" + std::to_string(i)));
    sim.Net(players[0]).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(players[0]).InRoom(); }));
    for (std::size_t i = 1; i < players.size(); ++i) Join(players[i], "Arena");
    sim.Net(players.back()).SetLocalPlayerProperties({{"Team", 2}});
    const platform::ActorNumber last = sim.Net(players.back()).LocalActor();
    EXPECT_TRUE(Until([&] {
        return std::all_of(players.begin(), players.end(), [&](std::size_t p) {
            const platform::NetPlayer* seen = sim.Net(p).Player(last);
            return sim.Net(p).Room()->PlayerCount() == 8 && seen && seen->Property("Team");
        });
    })) << "a player's change did not reach everyone in the room";
    for (std::size_t p : players) sim.Net(p).Disconnect();
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(relay.Output().find("on 2 sockets"), std::string::npos) << relay.Output();
}

}  // namespace
}  // namespace skirmish::e2e
