/*
 * Checks the in-memory network that joins clients to a relay under simulated link conditions. Time
 * is a number handed to Receive, so seconds of traffic run without waiting. PingRun sends numbered
 * pings and returns the numbers that came back, which lets the first test compare whole runs by
 * channel and seed. The others check exact delivery times and a link whose network is gone.
 */
#include "platform/net/LoopbackNetwork.h"

#include <gtest/gtest.h>

namespace skirmish::platform {
namespace {

// Sends 200 pings on one channel and counts the pongs that come back.
std::vector<int> PingRun(LinkConditions conditions, std::uint64_t seed, Channel channel) {
    LoopbackNetwork network(seed, conditions);
    auto link = network.Connect();
    // Sent reliably even when the pings are not, so a lost hello cannot be the reason for missing
    // pongs.
    link->Send(wire::Encode(wire::Msg::Hello, {"1.0", "eu", "A", "A"}), Channel::Reliable);
    std::vector<int> order;
    std::vector<Bytes> received;
    double now = 0.0;
    for (int i = 0; i < 200; ++i) {
        link->Send(wire::Encode(wire::Msg::Ping, {i}), channel);
        // Ten simulated milliseconds a ping, so the loop spans 2 seconds.
        now += 0.01;
        link->Receive(now, received);
    }
    // Pings still in flight at the end are answered on arrival, so poll twice.
    link->Receive(now + 10.0, received);
    link->Receive(now + 20.0, received);
    for (const Bytes& bytes : received) {
        auto packet = wire::Decode(bytes);
        // The welcome is among the received packets too, so only pongs are taken. Each carries its
        // ping's number, which shows loss, repeats and order.
        if (packet && packet->type == wire::Msg::Pong)
            order.push_back(*packet->args[0].TryGet<std::int32_t>());
    }
    return order;
}

TEST(LoopbackNetwork, ConditionsApplyByChannelAndRepeatWithTheSeed) {
    LinkConditions rough{0.02, 0.05, 0.3, 0.2};
    const auto reliable = PingRun(rough, 7, Channel::Reliable);
    ASSERT_EQ(reliable.size(), 200u) << "the reliable channel loses and repeats nothing";
    EXPECT_TRUE(std::is_sorted(reliable.begin(), reliable.end())) << "and keeps its order";

    const auto unreliable = PingRun(rough, 7, Channel::Unreliable);
    EXPECT_LT(unreliable.size(), 200u);
    EXPECT_EQ(unreliable, PingRun(rough, 7, Channel::Unreliable)) << "the same seed gives the same run";
    EXPECT_NE(unreliable, PingRun(rough, 8, Channel::Unreliable));
}

TEST(LoopbackNetwork, LatencyHoldsPacketsUntilTheyAreDue) {
    LoopbackNetwork network(1, LinkConditions{0.1, 0.0, 0.0, 0.0});
    auto link = network.Connect();
    link->Send(wire::Encode(wire::Msg::Hello, {"1.0", "eu", "A", "A"}), Channel::Reliable);
    std::vector<Bytes> received;
    link->Receive(0.05, received);
    EXPECT_TRUE(received.empty());
    link->Receive(0.15, received);
    EXPECT_TRUE(received.empty()) << "the welcome left the relay at 0.1 and takes 0.1 back";
    // The hello arrives at 0.1 and the welcome is due at 0.2. Were the reply timed from the poll
    // at 0.15, it would be due at 0.25 and this poll would find nothing.
    link->Receive(0.21, received);
    EXPECT_EQ(received.size(), 1u);
}

TEST(LoopbackNetwork, ALinkOutlivesItsNetworkAsClosed) {
    std::unique_ptr<ClientTransport> link;
    {
        LoopbackNetwork network;
        link = network.Connect();
        EXPECT_TRUE(link->IsOpen());
    }
    EXPECT_FALSE(link->IsOpen());
    // Sending and receiving on the closed link must stay harmless and yield nothing.
    link->Send({1, 2, 3}, Channel::Reliable);
    std::vector<Bytes> received;
    link->Receive(1.0, received);
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace skirmish::platform
