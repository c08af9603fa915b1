// The relay's bounds on what one peer may send: each refused input leaves the relay and the
// other peers as they were.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace skirmish::platform {
namespace {

using wire::Msg;

struct Sink : RelaySink {
    std::map<ConnectionId, std::vector<wire::Packet>> sent;
    std::set<ConnectionId> closed;
    void SendTo(ConnectionId connection, const Bytes& packet, Channel) override {
        sent[connection].push_back(*wire::Decode(packet, ClientDecoderLimits()));
    }
    void Close(ConnectionId connection) override { closed.insert(connection); }
    int Count(ConnectionId connection, Msg type) {
        int n = 0;
        for (const auto& p : sent[connection]) n += p.type == type;
        return n;
    }
};

class RelayLimits : public ::testing::Test {
protected:
    RelayLimits() { SetConsoleLogEnabled(false); }
    ~RelayLimits() override { SetConsoleLogEnabled(true); }

    void Hello(ConnectionId id, const std::string& nick) {
        relay.OnConnect(id, now);
        Send(id, Msg::Hello, {"1.0", "eu", nick, nick});
    }
    void Send(ConnectionId id, Msg type, const VariantArray& args) {
        relay.OnPacket(id, wire::Encode(type, args), Channel::Reliable, now);
    }
    // Two players in room "Arena": 1 the master, 2 the other.
    void TwoInRoom() {
        Hello(1, "Ann");
        Hello(2, "Bob");
        Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
        Send(2, Msg::JoinRoom, {"Arena", ""});
        sink.sent.clear();
    }

    NetLimits limits;
    Sink sink;
    RelayCore relay{sink, limits};
    double now = 1.0;
};

TEST_F(RelayLimits, OverLimitPropertyChangesAreRefusedAndNothingIsApplied) {
    const std::string longKey(limits.maxNameBytes + 1, 'k');
    const std::string bigText(limits.maxPropertyValueBytes + 1, 'x');
    VariantMap tooMany;
    for (std::size_t i = 0; i <= limits.maxProperties; ++i) tooMany["k" + std::to_string(i)] = 1;
    VariantMap tooMuchInAll;
    for (int i = 0; i < 8; ++i) tooMuchInAll["big" + std::to_string(i)] = std::string(3000, 'y');
    const struct {
        const char* what;
        VariantMap changes;
    } cases[] = {
        {"a key longer than a name", {{longKey, 1}}},          {"an empty key", {{"", 1}}},
        {"a value over the value limit", {{"Bio", bigText}}},  {"more keys than allowed", tooMany},
        {"more bytes than one target may hold", tooMuchInAll},
    };
    for (const auto& c : cases) {
        for (ActorNumber target : {0, 2}) {
            TwoInRoom();
            const auto bad = relay.BadPackets();
            Send(2, Msg::SetProperties, {target, c.changes, VariantMap{}});
            EXPECT_EQ(sink.Count(1, Msg::PropertiesChanged), 0) << c.what << ", target " << target;
            EXPECT_GT(relay.BadPackets(), bad) << c.what << " is counted";
            Send(2, Msg::LeaveRoom, {});
            Send(1, Msg::LeaveRoom, {});
        }
    }
    TwoInRoom();
    Send(2, Msg::SetProperties, {0, VariantMap{{"Score", 3}}, VariantMap{}});
    EXPECT_EQ(sink.Count(1, Msg::PropertiesChanged), 1) << "a change within the limits still applies";
}

TEST_F(RelayLimits, OverLongNamesAndMessagesAreDropped) {
    TwoInRoom();
    const std::string longName(limits.maxNameBytes + 1, 'n');
    Send(2, Msg::Rpc, {2001, longName, static_cast<int>(RpcTarget::Others), 0, VariantArray{}});
    Send(2, Msg::Instantiate,
         {2001, longName, glm::vec3(0), glm::quat(1, 0, 0, 0), 0, VariantArray{}, false});
    relay.OnPacket(2, Bytes(limits.maxMessageBytes + 1, 0xc0), Channel::Reliable, now);
    EXPECT_EQ(sink.sent[1].size(), 0u) << "nothing reached the other player";
    EXPECT_EQ(relay.BadPackets(), 3u);
    Send(3, Msg::Hello, {"1.0", "eu", longName, "x"});
    EXPECT_EQ(sink.Count(3, Msg::Welcome), 0);
}

TEST_F(RelayLimits, AFloodIsThrottledAndThenCutOff) {
    TwoInRoom();
    // Everything in one instant: the burst passes, the rest is over the rate.
    const int sent = static_cast<int>(limits.messageBurst) + limits.strikesBeforeDisconnect;
    for (int i = 0; i < sent; ++i) Send(2, Msg::Stream, {2001, i, VariantArray{1}});
    EXPECT_EQ(relay.BadPackets(), static_cast<std::uint64_t>(limits.strikesBeforeDisconnect));
    EXPECT_TRUE(sink.closed.contains(2));
    EXPECT_EQ(relay.DisconnectedPeers(), 1u);
    EXPECT_EQ(relay.ConnectionCount(), 1u);
    EXPECT_EQ(sink.Count(1, Msg::PlayerLeft), 1) << "the room hears the flooder left";
}

TEST_F(RelayLimits, AMasterClientWithFifteenBotsStaysWithinTheRate) {
    TwoInRoom();
    // Sixteen views streaming at 20 Hz, fifteen bots firing ten shots a second, a property
    // change and a ping a second, for a minute.
    for (int tick = 0; tick < 20 * 60; ++tick) {
        now += 0.05;
        for (int view = 0; view < 16; ++view) Send(2, Msg::Stream, {2001 + view, tick, VariantArray{1}});
        for (int shot = 0; shot < 8; ++shot)
            Send(2, Msg::Rpc, {2001, "FireSync", static_cast<int>(RpcTarget::Others), 0, VariantArray{1}});
        if (tick % 20 == 0) {
            Send(2, Msg::Ping, {tick});
            Send(2, Msg::SetProperties, {2, VariantMap{{"Kills", tick}}, VariantMap{}});
        }
    }
    EXPECT_EQ(relay.BadPackets(), 0u);
    EXPECT_TRUE(sink.closed.empty());
}

TEST_F(RelayLimits, BadPacketsSpreadOverTimeNeverAddUpToACutOff) {
    Hello(1, "Ann");
    for (int i = 0; i < limits.strikesBeforeDisconnect * 3; ++i) {
        now += limits.strikeWindowSeconds / (limits.strikesBeforeDisconnect / 2);
        relay.OnPacket(1, Bytes{0xc1}, Channel::Reliable, now);
    }
    EXPECT_TRUE(sink.closed.empty()) << "an occasional bad packet is no reason to cut a peer off";
}

TEST_F(RelayLimits, TheReplayListIsBounded) {
    NetLimits small;
    small.maxCachedPerRoom = 3;
    Sink smallSink;
    RelayCore smallRelay{smallSink, small};
    smallRelay.OnConnect(1, now);
    smallRelay.OnPacket(1, wire::Encode(Msg::Hello, {"1.0", "eu", "Ann", "Ann"}), Channel::Reliable, now);
    smallRelay.OnPacket(1, wire::Encode(Msg::CreateRoom, {"Arena", VariantMap{}}), Channel::Reliable, now);
    for (int i = 0; i < 5; ++i) {
        smallRelay.OnPacket(1,
                            wire::Encode(Msg::Rpc, {1001, "Note", static_cast<int>(RpcTarget::AllBuffered), 0,
                                                    VariantArray{i}}),
                            Channel::Reliable, now);
    }
    smallRelay.OnConnect(2, now);
    smallRelay.OnPacket(2, wire::Encode(Msg::Hello, {"1.0", "eu", "Bob", "Bob"}), Channel::Reliable, now);
    smallRelay.OnPacket(2, wire::Encode(Msg::JoinRoom, {"Arena", ""}), Channel::Reliable, now);
    EXPECT_EQ(smallSink.Count(2, Msg::RpcIn), 3) << "the late joiner gets the first calls up to the limit";
}

}  // namespace
}  // namespace skirmish::platform
