// The relay's bounds on what one peer may send: each refused input leaves the relay and the
// other peers as they were.
#include "platform/net/RelayFixture.h"

#include <gtest/gtest.h>

namespace skirmish::platform {
namespace {

using RelayLimits = RelayFixture;

TEST_F(RelayLimits, OverLimitPropertyChangesAreRefusedAndNothingIsApplied) {
    // One byte past the name limit is the smallest key that must be refused, so a bound that is
    // off by one shows up here. bigText does the same for values.
    const std::string longKey(limits.maxNameBytes + 1, 'k');
    const std::string bigText(limits.maxPropertyValueBytes + 1, 'x');
    VariantMap tooMany;
    // The loop runs up to and including maxProperties, which makes one key more than allowed.
    for (std::size_t i = 0; i <= limits.maxProperties; ++i) tooMany["k" + std::to_string(i)] = 1;
    VariantMap tooMuchInAll;
    // Eight strings of 3000 bytes put 24000 bytes into one change. The case tests the total as
    // long as one such string stays within maxPropertyValueBytes and eight keys stay within
    // maxProperties.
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
        // Each case goes to target 0 and to target 2, because the bounds must hold whichever
        // target a change names.
        for (ActorNumber target : {0, 2}) {
            TwoInRoom();
            // The counter runs on through the whole test, so a refusal shows as a rise over the
            // value read just before the send.
            const auto bad = relay.BadPackets();
            Send(2, Msg::SetProperties, {target, c.changes, VariantMap{}});
            EXPECT_EQ(sink.Count(1, Msg::PropertiesChanged), 0) << c.what << ", target " << target;
            EXPECT_GT(relay.BadPackets(), bad) << c.what << " is counted";
            // Both players leave at the end of a round, and TwoInRoom sets up the next one, so a
            // case does not start in the room of the one before.
            Send(2, Msg::LeaveRoom, {});
            Send(1, Msg::LeaveRoom, {});
        }
    }
    // This is the control: without it, the zero counts above would also pass on a relay that
    // forwards no property change at all.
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
    // This buffer is handed to OnPacket as raw bytes, because what counts is its size, one byte
    // over maxMessageBytes, and not a message inside it.
    relay.OnPacket(2, Bytes(limits.maxMessageBytes + 1, 0xc0), Channel::Reliable, now);
    // The check counts packets of every type, so it relies on TwoInRoom leaving nothing recorded
    // for connection 1.
    EXPECT_EQ(sink.sent[1].size(), 0u) << "nothing reached the other player";
    // The count is exact: one each for the call, the instantiation and the oversized packet.
    EXPECT_EQ(relay.BadPackets(), 3u);
    // A long name is refused in the first message of a new connection too, so connection 3 gets no
    // Welcome.
    Send(3, Msg::Hello, {"1.0", "eu", longName, "x"});
    EXPECT_EQ(sink.Count(3, Msg::Welcome), 0);
}

TEST_F(RelayLimits, AFloodIsThrottledAndThenCutOff) {
    TwoInRoom();
    // Everything in one instant: the burst passes, the rest is over the rate.
    const int sent = static_cast<int>(limits.messageBurst) + limits.strikesBeforeDisconnect;
    for (int i = 0; i < sent; ++i) Send(2, Msg::Stream, {2001, i, i, VariantArray{1}});
    EXPECT_EQ(relay.BadPackets(), static_cast<std::uint64_t>(limits.strikesBeforeDisconnect));
    // Cutting a peer off must also take it out of the relay's books: one disconnect is counted,
    // one connection remains, and the other player hears of the departure once.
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
        // Time moves on by 50 ms a tick, so 1200 ticks make the minute. The flood test keeps the
        // clock still instead.
        now += 0.05;
        for (int view = 0; view < 16; ++view)
            Send(2, Msg::Stream, {2001 + view, tick, tick * 50, VariantArray{Variant(VariantArray{1})}});
        // Fifteen bots at ten shots a second make 150 calls a second, or 7.5 a tick. Rounded up to
        // 8 that is 160 a second; with 320 streams, a ping and a property change, the peer sends
        // 482 messages a second.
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
        // The spacing puts about half the allowed strikes into one window, while the whole run
        // holds three times the limit. With a limit of 10, for example, 30 bad packets would
        // arrive a fifth of a window apart, so about five count at a time.
        now += limits.strikeWindowSeconds / (limits.strikesBeforeDisconnect / 2);
        // 0xc1 is the one lead byte msgpack leaves unassigned, so the packet cannot be decoded.
        relay.OnPacket(1, Bytes{0xc1}, Channel::Reliable, now);
    }
    EXPECT_TRUE(sink.closed.empty()) << "an occasional bad packet is no reason to cut a peer off";
}

TEST_F(RelayLimits, TheReplayListIsBounded) {
    // The test needs a relay of its own, since the cap is handed over when a RelayCore is built.
    // The sink is declared before the relay that is constructed with it.
    NetLimits small;
    small.maxCachedPerRoom = 3;
    DecodingSink smallSink;
    RelayCore smallRelay{smallSink, small};
    smallRelay.OnConnect(1, now);
    smallRelay.OnPacket(1, wire::Encode(Msg::Hello, {"1.0", "eu", "Ann", "Ann"}), Channel::Reliable, now);
    smallRelay.OnPacket(1, wire::Encode(Msg::CreateRoom, {"Arena", VariantMap{}}), Channel::Reliable, now);
    // Five buffered calls meet a cap of three, so two of them must be missing from the replay.
    for (int i = 0; i < 5; ++i) {
        smallRelay.OnPacket(1,
                            wire::Encode(Msg::Rpc, {1001, "Note", static_cast<int>(RpcTarget::AllBuffered), 0,
                                                    VariantArray{i}}),
                            Channel::Reliable, now);
    }
    // The second peer connects after the last call was sent, so any RpcIn it receives comes from
    // the replay list and not from live forwarding.
    smallRelay.OnConnect(2, now);
    smallRelay.OnPacket(2, wire::Encode(Msg::Hello, {"1.0", "eu", "Bob", "Bob"}), Channel::Reliable, now);
    smallRelay.OnPacket(2, wire::Encode(Msg::JoinRoom, {"Arena", ""}), Channel::Reliable, now);
    EXPECT_EQ(smallSink.Count(2, Msg::RpcIn), 3) << "the late joiner gets the first calls up to the limit";
}

TEST_F(RelayLimits, EventCodesOutsideOneByteAreRefused) {
    TwoInRoom();
    // -1 and 256 lie directly outside the range 0 to 255; 100000 is far outside it.
    for (int code : {-1, 256, 100000}) Send(1, Msg::RaiseEvent, {code, "x", 0, VariantArray{}});
    EXPECT_EQ(sink.Count(2, Msg::EventIn), 0);
    for (int code : {0, 255}) Send(1, Msg::RaiseEvent, {code, "x", 0, VariantArray{}});
    EXPECT_EQ(sink.Count(2, Msg::EventIn), 2) << "the ends of the range still go through";
}

TEST_F(RelayLimits, AnEmptyRoomLivesNoLongerThanTheCap) {
    Hello(1, "Ann");
    // The capture starts before the room is created, so it hears the log line whichever of the
    // next two messages causes it.
    LogCapture log;
    // 2147483647 is the largest 32-bit int; as milliseconds it is almost 25 days.
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{{"EmptyRoomTtl", 2147483647}}});
    // The only player leaves, so the room is empty from this moment and its lifetime runs from
    // now.
    Send(1, Msg::LeaveRoom, {});
    EXPECT_TRUE(log.Contains("cut the empty-room lifetime"));
    // The cap is in milliseconds and the relay's clock in seconds. The room is looked at one
    // second before and one second after the cap: a cap of 60000, say, would give 59 s and 61 s.
    relay.Update(now + limits.maxEmptyRoomTtlMs / 1000.0 - 1.0);
    EXPECT_EQ(relay.RoomCount(), 1u);
    relay.Update(now + limits.maxEmptyRoomTtlMs / 1000.0 + 1.0);
    EXPECT_EQ(relay.RoomCount(), 0u);
}

// Buffered calls of about 1 KiB each into rooms whose byte caps are small.
class CachedBytes : public ::testing::Test {
protected:
    // The switch is a free function and outlasts the fixture, so the destructor turns console
    // logging back on for the tests that follow.
    CachedBytes() { SetConsoleLogEnabled(false); }
    ~CachedBytes() override { SetConsoleLogEnabled(true); }
    // Every packet arrives at the same instant, so no sending allowance builds up in between. The
    // 22 messages of a Host with 20 calls must fit into the relay's burst.
    void Say(ConnectionId id, const Bytes& packet) { relay.OnPacket(id, packet, Channel::Reliable, 1.0); }
    // Connects a peer, lets it create the room and sends the given number of buffered calls. The
    // room name doubles as the player's name and id.
    void Host(ConnectionId id, const std::string& room, int calls) {
        relay.OnConnect(id, 1.0);
        Say(id, wire::Encode(Msg::Hello, {"1.0", "eu", room, room}));
        Say(id, wire::Encode(Msg::CreateRoom, {room, VariantMap{{"CleanupCacheOnLeave", false}}}));
        const VariantArray args{Variant(Bytes(1000, 0x55))};
        for (int i = 0; i < calls; ++i) {
            // The view number is built from the connection: 1001 for connection 1, 2001 for
            // connection 2.
            Say(id, wire::Encode(Msg::Rpc, {static_cast<int>(id) * 1000 + 1, "Note",
                                            static_cast<int>(RpcTarget::AllBuffered), 0, args}));
        }
    }
    // Joins a room as a new peer and returns how many calls were replayed to it. The id must be
    // fresh, because the sink counts all that a connection ever received. The joiner stays in the
    // room until the test disconnects it.
    int LateJoinerReplay(ConnectionId id, const std::string& room) {
        relay.OnConnect(id, 1.0);
        Say(id, wire::Encode(Msg::Hello, {"1.0", "eu", "Late", "Late"}));
        Say(id, wire::Encode(Msg::JoinRoom, {room, ""}));
        return sink.Count(id, Msg::RpcIn);
    }
    // It is static so that it can initialise the member below without using the half-built
    // fixture.
    static NetLimits SmallCaps() {
        NetLimits limits;
        // Two full rooms would need 20 KiB, so with 15 KiB for all rooms the second one meets the
        // shared cap before its own.
        limits.maxCachedBytesPerRoom = 10 * 1024;
        limits.maxCachedBytesTotal = 15 * 1024;
        return limits;
    }
    // Members are built in the order they are declared, so the limits and the sink must stay above
    // the relay that takes them.
    const NetLimits small = SmallCaps();
    DecodingSink sink;
    RelayCore relay{sink, small};
};

TEST_F(CachedBytes, EachRoomAndAllRoomsTogetherKeepNoMoreThanTheirCaps) {
    LogCapture log;
    // Twenty calls of about 1015 bytes come to some 20300 bytes, about twice what one room may
    // keep.
    Host(1, "First", 20);
    EXPECT_LE(relay.CachedBytes(), small.maxCachedBytesPerRoom);
    // The lower bound proves that the room fills up: what is left free is less than about one more
    // call. Ten calls take about 10150 of the 10240 bytes, and an eleventh does not fit.
    EXPECT_GT(relay.CachedBytes(), small.maxCachedBytesPerRoom - 1100);
    EXPECT_EQ(log.Count("reached the cap"), 1) << "said once, not at every call";
    // The first room leaves about 5200 of the 15360 bytes, enough for five more calls, so the
    // second room stops at the shared cap.
    Host(2, "Second", 20);
    EXPECT_LE(relay.CachedBytes(), small.maxCachedBytesTotal);
    EXPECT_TRUE(log.Contains("the bytes of all rooms reached the cap"));
    EXPECT_EQ(LateJoinerReplay(3, "First"), 10) << "ten calls of about 1015 bytes fit in 10 KiB";

    // Closing a room gives its bytes back, so the next room may keep its own again.
    relay.OnDisconnect(1, 1.0);
    // Connection 3 joined the first room to count its replay, so that room closes only when this
    // peer has gone as well.
    relay.OnDisconnect(3, 1.0);
    EXPECT_EQ(relay.RoomCount(), 1u);
    relay.OnDisconnect(2, 1.0);
    EXPECT_EQ(relay.CachedBytes(), 0u);
    // If the closed rooms' bytes were still counted, the shared cap would leave no space for these
    // five calls.
    Host(4, "Third", 5);
    EXPECT_EQ(LateJoinerReplay(5, "Third"), 5);
}

TEST_F(RelayLimits, StreamsForViewsNeverInstantiatedOrNotOwnedAreCountedAndDropped) {
    TwoInRoom();
    Send(2, Msg::Instantiate, {2001, "Box", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, VariantArray{}, false});
    LogCapture log;
    const VariantArray values{Variant(VariantArray{1.0f})};
    // The two streams fail for different reasons: nobody instantiated view 2002, while view 2001
    // exists but belongs to connection 2.
    relay.OnPacket(2, wire::Encode(Msg::Stream, {2002, 1, 50, values}), Channel::Unreliable, now);
    relay.OnPacket(1, wire::Encode(Msg::Stream, {2001, 1, 50, values}), Channel::Unreliable, now);
    EXPECT_EQ(sink.Count(1, Msg::StreamIn) + sink.Count(2, Msg::StreamIn), 0);
    EXPECT_EQ(relay.DroppedStreams(), 2u);
    EXPECT_TRUE(log.Contains("never instantiated"));
    EXPECT_TRUE(log.Contains("does not own"));

    relay.OnPacket(2, wire::Encode(Msg::Stream, {2001, 2, 100, values}), Channel::Unreliable, now);
    relay.OnPacket(1, wire::Encode(Msg::Stream, {5, 1, 50, values}), Channel::Unreliable, now);
    EXPECT_EQ(sink.Count(1, Msg::StreamIn), 1) << "the owner's stream goes through";
    EXPECT_EQ(sink.Count(2, Msg::StreamIn), 1) << "a scene view is the master client's";
    EXPECT_EQ(relay.BadPackets(), 0u) << "a stream that overtook its object is no fault of the peer";

    // A plain byte string stands where the array of one observer's values belongs. Unlike the
    // streams dropped above, this one counts as a bad packet.
    const Variant bare(Bytes(24, 0));
    relay.OnPacket(2, wire::Encode(Msg::Stream, {2001, 3, 150, VariantArray{bare}}), Channel::Unreliable,
                   now);
    EXPECT_EQ(sink.Count(1, Msg::StreamIn), 1) << "values that are not one array per observer";
    EXPECT_EQ(relay.BadPackets(), 1u);
}

TEST_F(RelayLimits, LobbyMembersGetTheChangesTogetherAFewTimesASecond) {
    Hello(1, "Watcher");
    Send(1, Msg::JoinLobby, {});
    EXPECT_EQ(sink.Count(1, Msg::RoomList), 1) << "the whole list once, on joining the lobby";
    // Ids 2 to 51 make fifty hosts, each with a room of its own.
    for (ConnectionId id = 2; id < 52; ++id) {
        Hello(id, "Host" + std::to_string(id));
        Send(id, Msg::CreateRoom, {"Room" + std::to_string(id), VariantMap{}});
    }
    relay.Update(now);
    const int early = sink.Count(1, Msg::RoomListUpdate);
    EXPECT_LE(early, 1) << "fifty creates within one interval are at most one update";
    // Host 2 was alone in its room, so the room goes with it, and the next update must carry this
    // removal.
    relay.OnDisconnect(2, now + 0.01);
    // A little more than one interval has passed, so everything still pending goes out in exactly
    // one further update.
    relay.Update(now + limits.roomListIntervalSeconds + 0.01);
    EXPECT_EQ(sink.Count(1, Msg::RoomListUpdate), early + 1);

    // Everything sent adds up to the relay's rooms: upserts of changed rooms, removals of gone ones.
    std::set<std::string> rooms;
    // The updates are applied in the order they were sent, as a lobby client would do it: argument
    // 0 holds changed rooms, argument 1 the names of removed ones.
    for (const wire::Packet& p : sink.sent[1]) {
        if (p.type != Msg::RoomListUpdate) continue;
        for (const Variant& room : *p.args[0].TryGet<VariantArray>())
            rooms.insert(*room.TryGet<VariantMap>()->at("Name").TryGet<std::string>());
        for (const Variant& gone : *p.args[1].TryGet<VariantArray>())
            rooms.erase(*gone.TryGet<std::string>());
        EXPECT_EQ(p.args[2], Variant(static_cast<int>(relay.RoomCount()))) << "room count";
    }
    EXPECT_EQ(rooms.size(), 49u);
    EXPECT_FALSE(rooms.contains("Room2")) << "the room its host left is named as removed";
}

}  // namespace
}  // namespace skirmish::platform
