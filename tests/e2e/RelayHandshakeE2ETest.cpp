// Connects that are never completed, as from forged source addresses: the relay program's
// answer goes nowhere, so its side of each handshake waits. Sent here from many 127.0.1.x
// addresses by plain UDP sockets that never acknowledge anything.
#include "e2e/RelayE2EFixture.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace skirmish::e2e {
namespace {

// ENet's connect request, as a client sends it before it has a peer id.
platform::Bytes ConnectRequest(std::uint32_t connectId) {
    platform::Bytes out;
    const auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(static_cast<std::uint16_t>(v >> 16));
        put16(static_cast<std::uint16_t>(v));
    };
    put16(static_cast<std::uint16_t>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} |
                                     int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
    put16(0);  // sent time
    out.push_back(static_cast<std::uint8_t>(int{ENET_PROTOCOL_COMMAND_CONNECT} |
                                            int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE}));
    out.push_back(0xFF);  // no channel
    put16(1);             // reliable sequence number
    put16(0);             // the sender's peer id
    out.push_back(0xFF);  // session ids: any
    out.push_back(0xFF);
    put32(1400);  // mtu
    put32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    put32(2);  // channels
    put32(0);  // bandwidths
    put32(0);
    put32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    put32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    put32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    put32(connectId);
    put32(0);  // data
    return out;
}

// Sockets on 127.0.1.1 onwards that each send a fresh connect now and then and drop whatever
// comes back.
class HandshakeFlood {
public:
    HandshakeFlood(std::uint16_t port, int addresses) {
        m_relay.sin_family = AF_INET;
        m_relay.sin_port = htons(port);
        m_relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int a = 0; a < addresses; ++a) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl((127u << 24) | (1u << 8) | static_cast<std::uint32_t>(a + 1));
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                if (fd >= 0) close(fd);
                continue;
            }
            fcntl(fd, F_SETFL, O_NONBLOCK);
            m_sockets.push_back(fd);
        }
    }
    ~HandshakeFlood() {
        for (int fd : m_sockets) close(fd);
    }
    HandshakeFlood(const HandshakeFlood&) = delete;
    HandshakeFlood& operator=(const HandshakeFlood&) = delete;

    std::size_t Addresses() const { return m_sockets.size(); }

    // One connect from each of `count` addresses, taking turns; all of them by default.
    void Send(std::size_t count = SIZE_MAX) {
        std::uint8_t scratch[2048];
        count = std::min(count, m_sockets.size());
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = m_sockets[m_next++ % m_sockets.size()];
            while (recv(fd, scratch, sizeof scratch, 0) > 0) {
            }
            const platform::Bytes request = ConnectRequest(m_ids());
            if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&m_relay),
                       sizeof m_relay) > 0)
                ++sent;
        }
    }

    int sent = 0;

private:
    sockaddr_in m_relay{};
    std::vector<int> m_sockets;
    std::size_t m_next = 0;
    std::mt19937 m_ids{7};
};

class RelayHandshakeE2E : public RelayE2E {
protected:
    // Eight clients and four peers of headroom: a dozen unanswered connects would hold them all.
    RelayHandshakeE2E()
        : RelayE2E({"--max-clients", "8", "--max-per-address", "4", "--hello-timeout", "1"}) {}
};

TEST_F(RelayHandshakeE2E, ConnectsNeverCompletedDoNotLockARealClientOut) {
    HandshakeFlood flood(relay.Port(), 16);
    ASSERT_EQ(flood.Addresses(), 16u);
    // Every socket peer is in a handshake before anyone real tries.
    for (int i = 0; i < 3; ++i) flood.Send();
    // Then eight fresh connects every 200 ms: each round ends the oldest handshakes, while a
    // real client's handshake, younger than most, outlives a round even on a loaded machine.
    auto lastSend = std::chrono::steady_clock::now();
    alongside = [&] {
        if (std::chrono::steady_clock::now() - lastSend < std::chrono::milliseconds(200)) return;
        flood.Send(8);
        lastSend = std::chrono::steady_clock::now();
    };
    Until([] { return false; }, 0.3);

    std::size_t ann = 0;
    std::size_t bob = 0;
    ASSERT_TRUE(TwoInARoom(ann, bob)) << "real clients could not get in during the flood";
    EXPECT_EQ(sim.Net(bob).Room()->PlayerCount(), 2);

    // Once the flood stops, what it left waiting is ended within the hello time.
    alongside = nullptr;
    Until([] { return false; }, 1.5);
    sim.Net(ann).Disconnect();
    sim.Net(bob).Disconnect();
    ASSERT_EQ(relay.Stop(), 0);

    std::smatch counts;
    const std::string& output = relay.Output();
    ASSERT_TRUE(std::regex_search(
        output, counts,
        std::regex(
            R"(Relay stopping:.*handshakes never completed: (\d+) past the hello time, (\d+) ended for a new connect)")))
        << output;
    EXPECT_GT(std::stoi(counts[1]), 0) << "handshakes outlived the hello time: " << counts[0];
    EXPECT_GT(std::stoi(counts[2]), 0) << "new connects never made room: " << counts[0];
    EXPECT_GT(flood.sent, 48);
}

}  // namespace
}  // namespace skirmish::e2e
