// The relay's own unreliable datagrams, sent beside ENet, as a real ENet client on 127.0.0.1
// receives them.
#include "platform/net/EnetSupport.h"
#include "platform/net/EnetTickSender.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace skirmish::platform {
namespace {

// Runs a server and a client ENet host in one thread over loopback. SetUp connects them, Pump
// services both in turn and fills `peer` and `received`, and a test sends through `peer` and then
// pumps until the client holds what it expects. Nothing moves between the hosts unless Pump runs.
class EnetTickSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureEnetStarted());
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        // The zeroed address leaves the port at 0, so the system picks a free one and parallel
        // runs do not collide. The socket is asked below which port it got.
        m_server = enet_host_create(&address, 4, kEnetChannelCount, 0, 0);
        m_client = enet_host_create(nullptr, 1, kEnetChannelCount, 0, 0);
        ASSERT_TRUE(m_server && m_client);
        ASSERT_EQ(enet_socket_get_address(m_server->socket, &address), 0);
        // The lookup overwrote the whole address; only its port is needed, so the host is named
        // again.
        enet_address_set_host(&address, "127.0.0.1");
        ENetPeer* toServer = enet_host_connect(m_client, &address, kEnetChannelCount, 0);
        ASSERT_TRUE(toServer);
        // The server's connect event sets `peer`, but Pump ignores the client's, so the client's
        // side is read from its state.
        ASSERT_TRUE(Pump([&] { return peer && toServer->state == ENET_PEER_STATE_CONNECTED; }));
    }
    // GoogleTest calls this even when SetUp failed halfway, so either host may still be null.
    void TearDown() override {
        if (m_client) enet_host_destroy(m_client);
        if (m_server) enet_host_destroy(m_server);
    }

    // Services both hosts until `done`, collecting what the client receives.
    bool Pump(const std::function<bool()>& done, double seconds = 3.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            ENetEvent event;
            // A timeout of 0 returns at once, so each inner loop drains what is ready and the
            // short sleep below does the waiting.
            while (enet_host_service(m_server, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            }
            while (enet_host_service(m_client, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    // Checked for every packet, so the sender's own datagrams must look to the
                    // client like ordinary unreliable ENet packets.
                    EXPECT_EQ(event.channelID, kEnetUnreliableChannel);
                    EXPECT_EQ(event.packet->flags & ENET_PACKET_FLAG_RELIABLE, 0u);
                    received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                }
            }
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Answers for a wait so short that the loop never ran.
        return done();
    }

    void SendThroughEnet(const Bytes& payload) {
        ENetPacket* packet = enet_packet_create(payload.data(), payload.size(), 0);
        // ENet only queues the packet here; it leaves when Pump next services the server. On
        // success ENet owns the packet, so it is not destroyed here.
        ASSERT_EQ(enet_peer_send(peer, kEnetUnreliableChannel, packet), 0);
    }

    ENetPeer* peer = nullptr;  // the server's peer of the client
    std::vector<Bytes> received;

private:
    ENetHost* m_server = nullptr;
    ENetHost* m_client = nullptr;
};

TEST_F(EnetTickSenderTest, ClientsTakeItsDatagramsInOrderWithEnetsOwn) {
    EnetTickSender sender;
    const std::vector<Bytes> sent = {Bytes{1, 2, 3}, Bytes(700, 9), Bytes{4}, Bytes{5, 6}};
    ASSERT_TRUE(sender.Queue(*peer, kEnetUnreliableChannel, sent[0]));
    ASSERT_TRUE(sender.Queue(*peer, kEnetUnreliableChannel, sent[1]));
    sender.Flush();
    ASSERT_TRUE(Pump([&] { return received.size() == 2; }));
    // ENet numbers its next packet after ours: neither side's is taken for an old one.
    SendThroughEnet(sent[2]);
    ASSERT_TRUE(Pump([&] { return received.size() == 3; }));
    ASSERT_TRUE(sender.Queue(*peer, kEnetUnreliableChannel, sent[3]));
    sender.Flush();
    ASSERT_TRUE(Pump([&] { return received.size() == 4; }));
    // Compares order as well as content, across both ways of sending.
    EXPECT_EQ(received, sent);
    // Payloads 0, 1 and 3 went through the sender; payload 2 was ENet's and is not counted.
    EXPECT_EQ(sender.Datagrams(), 3u);
    // One call for each Flush: the first carried two datagrams, the second one.
    EXPECT_EQ(sender.SystemCalls(), 2u);
    EXPECT_EQ(sender.Refused(), 0u);
}

TEST_F(EnetTickSenderTest, LeavesToEnetWhatOnlyEnetCanSend) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Bytes payload;
    };
    // The cases share one connection and run in this order, so what one does to the peer is still
    // there for the next.
    const std::vector<Case> cases = {
        // ENet's queued packet would otherwise leave after a newer-numbered one of ours.
        {"ENet has a packet queued for the peer", [&] { SendThroughEnet(Bytes{1}); }, Bytes{2}},
        // ENet sends the next one reliably to start the numbers again.
        {"unreliable numbers used up",
         [&] { peer->channels[kEnetUnreliableChannel].outgoingUnreliableSequenceNumber = 0xFFFF; }, Bytes{3}},
        {"larger than the peer's datagram", [] {}, Bytes(1400, 0)},
    };
    for (const Case& c : cases) {
        c.arrange();
        // A new sender for each case starts its counters at zero.
        EnetTickSender sender;
        EXPECT_FALSE(sender.Queue(*peer, kEnetUnreliableChannel, c.payload)) << c.name;
        // Flushing after the refusal shows that a refused payload was not kept for later.
        sender.Flush();
        EXPECT_EQ(sender.Datagrams(), 0u) << c.name;
        Pump([] { return false; }, 0.1);  // whatever ENet queued leaves before the next case
    }
    EnetTickSender sender;
    // Channels count from 0, so the channel count itself is the first number out of range.
    EXPECT_FALSE(sender.Queue(*peer, kEnetChannelCount, Bytes{1})) << "a channel the peer lacks";
    // Resets the server's peer at once, without waiting for the client to answer, so the next
    // Queue already meets a disconnected peer.
    enet_peer_disconnect_now(peer, 0);
    EXPECT_FALSE(sender.Queue(*peer, kEnetUnreliableChannel, Bytes{1})) << "a peer no longer connected";
}

}  // namespace
}  // namespace skirmish::platform
