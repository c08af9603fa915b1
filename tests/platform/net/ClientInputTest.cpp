// The client facing a relay that sends garbage: every bad packet is dropped and counted.
#include "platform/core/Log.h"
#include "platform/net/DatagramBatch.h"
#include "platform/net/NetworkClient.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::platform {
namespace {

// A link whose incoming packets the test writes by hand.
class ScriptedTransport : public ClientTransport {
public:
    // Keeps a reference, not a copy: the client owns the transport after Connect, and the test
    // goes on feeding it through its own vector.
    explicit ScriptedTransport(std::vector<Bytes>& inbox) : m_inbox(inbox) {}
    // Nothing the client sends gets an answer, so a test has to script each reply itself.
    void Send(Bytes, Channel) override {}
    // Hands over everything waiting in one call. The clear is needed because the moved-from
    // packets would otherwise be delivered again in the next frame.
    void Receive(double, std::vector<Bytes>& out) override {
        for (Bytes& packet : m_inbox) out.push_back(std::move(packet));
        m_inbox.clear();
    }
    bool IsOpen() const override { return true; }
    void Close() override {}

private:
    std::vector<Bytes>& m_inbox;
};

// Links the client to the scripted relay and puts it alone in a room.
void JoinAlone(testing::TestRuntime& rt, NetworkClient& net, std::vector<Bytes>& inbox) {
    // Welcome has to come before Joined; both are handled in the one frame run here. The player
    // list in Joined has a single entry, which is the count of 1 checked later.
    net.Connect(std::make_unique<ScriptedTransport>(inbox), {});
    inbox.push_back(wire::Encode(wire::Msg::Welcome, {}));
    inbox.push_back(
        wire::Encode(wire::Msg::Joined, {VariantMap{{"Name", "Arena"}}, 1, true,
                                         VariantArray{VariantArray{1, "Me", "me", false, VariantMap{}}}, 1}));
    rt.Run(1);
}

TEST(ClientInput, MalformedPacketsFromTheRelayAreDroppedAndCounted) {
    testing::TestRuntime rt;
    std::vector<Bytes> inbox;
    NetworkClient& net = rt->System<NetworkClient>();
    JoinAlone(rt, net, inbox);
    ASSERT_TRUE(net.InRoom());

    // The entries fail in different ways: wrong argument types, missing arguments, an unknown
    // message number, bad batches. The total must equal the 13 packets, so a batch counts once
    // however many entries it holds, and a batch inside a batch is refused even though the Welcome
    // in it is well formed.
    const std::vector<Bytes> bad = {
        {0xc1},
        wire::EncodeVariant(Variant(VariantArray{"text code"})),
        wire::Encode(wire::Msg::RpcIn, {"not an actor", 1, "X", VariantArray{}}),
        wire::Encode(wire::Msg::PropertiesChanged, {0, "not a map"}),
        wire::Encode(wire::Msg::PlayerJoined, {VariantArray{2, "Nick"}}),
        wire::Encode(wire::Msg::PlayerLeft, {}),
        wire::Encode(wire::Msg::InstantiateIn, {2, 2001, "Box"}),
        wire::Encode(wire::Msg::EventIn, {2, 999, Variant()}),
        wire::Encode(wire::Msg::Pong, {"late"}),
        wire::Encode(static_cast<wire::Msg>(200), {}),
        wire::Encode(wire::Msg::Batch, {wire::Encode(wire::Msg::Welcome, {}), "not bytes"}),
        wire::Encode(wire::Msg::Batch,
                     {wire::Encode(wire::Msg::Batch, {wire::Encode(wire::Msg::Welcome, {})})}),
        wire::Encode(wire::Msg::Batch, {Bytes{0xc1}}),
    };
    // Keeps the expected complaints about dropped packets off the console; it is switched back on
    // before the checks.
    SetConsoleLogEnabled(false);
    for (const Bytes& packet : bad) inbox.push_back(packet);
    rt.Run(2);
    SetConsoleLogEnabled(true);
    EXPECT_EQ(net.BadPackets(), bad.size());
    EXPECT_TRUE(net.InRoom()) << "the client carries on";
    // A refused packet must leave no trace: had the short PlayerJoined been half applied, the
    // count would be 2.
    EXPECT_EQ(net.Room()->PlayerCount(), 1);
    EXPECT_TRUE(net.Room()->CustomProperties.empty());
}

TEST(ClientInput, ABatchDeliversItsMessagesInTheirOrder) {
    testing::TestRuntime rt;
    std::vector<Bytes> inbox;
    NetworkClient& net = rt->System<NetworkClient>();
    JoinAlone(rt, net, inbox);
    ASSERT_TRUE(net.InRoom());

    DatagramBatch batch;
    // Round is set to 1 here and to 2 by the last message, so the value left at the end shows the
    // order; applied backwards it would be 1.
    ASSERT_TRUE(batch.Add(wire::Encode(wire::Msg::PropertiesChanged, {0, VariantMap{{"Round", 1}}, 1})));
    // The explicit Variant makes the player array a single argument of the message.
    ASSERT_TRUE(batch.Add(
        wire::Encode(wire::Msg::PlayerJoined, {Variant(VariantArray{2, "Bob", "", false, VariantMap{}})})));
    ASSERT_TRUE(batch.Add(wire::Encode(wire::Msg::PropertiesChanged, {0, VariantMap{{"Round", 2}}, 1})));
    // The client receives one packet and has to unpack all three messages within one frame.
    inbox.push_back(batch.Take());
    rt.Run(1);
    EXPECT_EQ(net.BadPackets(), 0u);
    EXPECT_EQ(net.Room()->PlayerCount(), 2);
    ASSERT_NE(net.Room()->Property("Round"), nullptr);
    EXPECT_EQ(*net.Room()->Property("Round"), Variant(2)) << "the batch's messages apply in order";
}

}  // namespace
}  // namespace skirmish::platform
