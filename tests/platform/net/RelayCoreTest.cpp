// The relay core on its own, fed raw packets through a sink that records what it sends.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace skirmish::platform {
namespace {

using wire::Msg;

// Keeps packets as the raw bytes the relay sent, so that AnyContains can search them without
// knowing which field might hold a text. Take decodes what one connection got and empties its
// list, so each call shows only what came since the last. Tests use it both to read replies and to
// discard the traffic of the setup.
struct RecordingSink : RelaySink {
    std::map<ConnectionId, std::vector<Bytes>> sent;
    void SendTo(ConnectionId connection, const Bytes& packet, Channel) override {
        sent[connection].push_back(packet);
    }
    void Close(ConnectionId) override {}

    std::vector<wire::Packet> Take(ConnectionId connection) {
        std::vector<wire::Packet> out;
        for (const Bytes& bytes : sent[connection]) out.push_back(*wire::Decode(bytes));
        sent[connection].clear();
        return out;
    }
    bool AnyContains(const std::string& text) const {
        for (const auto& [id, packets] : sent) {
            for (const Bytes& bytes : packets) {
                if (std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end())
                    return true;
            }
        }
        return false;
    }
};

// Drives the relay through its public calls, as a transport would. Connections open at time 0 and
// packets sent through Send arrive at time 1, so no time passes between those packets.
class RelayCoreTest : public ::testing::Test {
protected:
    void Hello(ConnectionId id, const std::string& nick) {
        relay.OnConnect(id, 0.0);
        Send(id, Msg::Hello, {"1.0", "eu", nick, nick});
    }
    void Send(ConnectionId id, Msg type, const VariantArray& args) {
        relay.OnPacket(id, wire::Encode(type, args), Channel::Reliable, 1.0);
    }
    // Also lists the password key among the lobby properties, the setting under which a room list
    // would be likeliest to carry it.
    VariantMap Options(const std::string& password) {
        return {{"LobbyProperties", VariantArray{"RoomPassworld"}},
                {"Properties", VariantMap{{"RoomPassworld", password}}}};
    }
    // Declared before the relay, which is built with it: members are constructed in this order and
    // destroyed in reverse.
    RecordingSink sink;
    RelayCore relay{sink};
};

TEST_F(RelayCoreTest, BadPacketsAreCountedAndTheRelayGoesOn) {
    SetConsoleLogEnabled(false);
    relay.OnConnect(1, 0.0);
    relay.OnPacket(1, Bytes{0xc1, 0x00}, Channel::Reliable, 0.0);  // undecodable
    Send(1, Msg::JoinLobby, {});                                   // before hello
    Hello(1, "A");
    Send(1, Msg::CreateRoom, {42, VariantMap{}});                                 // wrong shape
    Send(1, Msg::Rpc, {1, "X", 0, 0, VariantArray{}});                            // outside a room
    Send(1, Msg::Hello, {"1.0", "eu", "B", "B"});                                 // second hello
    // One byte over the limit, the shortest name that must be refused.
    Send(1, Msg::SetNickName, {std::string(RelayCore::kMaxNameBytes + 1, 'x')});  // too long
    SetConsoleLogEnabled(true);
    // The six marked packets count once each; the valid hello between them does not.
    EXPECT_EQ(relay.BadPackets(), 6u);
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
    EXPECT_EQ(relay.RoomCount(), 1u) << "the connection still works";
}

TEST_F(RelayCoreTest, ThePasswordNeverLeavesTheRelayInClear) {
    Hello(1, "Host");
    Hello(2, "Lobby");
    // Puts a player in the lobby before the room exists, so the search below also covers what the
    // lobby is told about it.
    Send(2, Msg::JoinLobby, {});
    Send(1, Msg::CreateRoom, {"Secret", Options("s3cret-pw")});
    Send(1, Msg::SetProperties, {0, VariantMap{{"RoomPassworld", "other-pw"}}, VariantMap{}});
    // Searches the packets to every connection, the creator's own included.
    EXPECT_FALSE(sink.AnyContains("s3cret-pw"));
    EXPECT_FALSE(sink.AnyContains("other-pw"));

    Hello(3, "Guest");
    Send(3, Msg::JoinRoom, {"Secret", "s3cret-pw"});
    auto replies = sink.Take(3);
    // The welcome comes first in this list, so the refusal is its last entry. Take then empties
    // it, which is why the next reply is at the front.
    EXPECT_EQ(replies.back().type, Msg::OperationFailed) << "the old password no longer opens the room";
    Send(3, Msg::JoinRoom, {"Secret", "other-pw"});
    replies = sink.Take(3);
    EXPECT_EQ(replies.front().type, Msg::Joined);
}

TEST_F(RelayCoreTest, TheSenderIsStampedByTheRelay) {
    Hello(1, "Host");
    Hello(2, "Guest");
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
    Send(2, Msg::JoinRoom, {"Arena", ""});
    sink.Take(1);
    // The guest appends a field claiming to be actor 1; receivers see actor 2 regardless.
    Send(2, Msg::Rpc, {5, "SyncDamage", static_cast<int>(RpcTarget::Others), 0, VariantArray{10.0f}, 1});
    Send(2, Msg::RaiseEvent, {101, "x", 0, VariantArray{}, 1});
    auto got = sink.Take(1);
    // Both messages arrive, so the extra field is ignored and does not get the packet refused.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, Msg::RpcIn);
    // The first argument is the sender's actor number, set by the relay from the connection.
    EXPECT_EQ(got[0].args[0], Variant(2));
    EXPECT_EQ(got[1].type, Msg::EventIn);
    EXPECT_EQ(got[1].args[0], Variant(2));
}

TEST_F(RelayCoreTest, ViewIdsOutsideTheSendersRangeAreRefused) {
    Hello(1, "Host");
    Hello(2, "Guest");
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
    Send(2, Msg::JoinRoom, {"Arena", ""});
    sink.Take(1);
    LogCapture log;
    // Id 1001 belongs to the range of actor 1, while the sender is actor 2.
    const VariantArray stolen{1001, "Box", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, VariantArray{}, false};
    Send(2, Msg::Instantiate, stolen);
    // Id 2001 is in the guest's own range, so the final flag, which asks for a room object, is the
    // only reason to refuse it.
    const VariantArray roomObject{2001, "Box", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, VariantArray{}, true};
    Send(2, Msg::Instantiate, roomObject);
    // Neither attempt may reach the host.
    EXPECT_TRUE(sink.Take(1).empty());
    EXPECT_TRUE(log.Contains("refused view id 1001"));
    EXPECT_TRUE(log.Contains("not the master client"));
}

// Follows one view id through two rounds of destroy and answer. In the first round the owner
// destroys the view, in the second the master does, and both times the id returns only when nobody
// is left to answer.
TEST_F(RelayCoreTest, ADestroyedViewsIdReturnsOnlyWhenEveryoneElseAppliedTheDestroy) {
    Hello(1, "Host");
    Hello(2, "Guest");
    Hello(3, "Third");
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
    Send(2, Msg::JoinRoom, {"Arena", ""});
    Send(3, Msg::JoinRoom, {"Arena", ""});
    const VariantArray box{2001, "Box", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, VariantArray{}, false};
    // Take empties the list, so each call counts only the notices since the previous call for that
    // connection.
    const auto freedFor = [&](ConnectionId id) {
        const auto got = sink.Take(id);
        return std::count_if(got.begin(), got.end(), [](const wire::Packet& p) {
            return p.type == Msg::ViewIdFreed && p.args[0] == Variant(2001);
        });
    };
    LogCapture log;
    Send(2, Msg::Instantiate, box);
    Send(2, Msg::Destroy, {2001});
    Send(2, Msg::Instantiate, box);
    EXPECT_TRUE(log.Contains("refused view id 2001")) << "reused while others may still address the old one";
    // Actor 2 sent the destroy, so only actors 1 and 3 have to answer.
    Send(1, Msg::DestroyDone, {2001});
    EXPECT_EQ(freedFor(2), 0) << "actor 3 has not applied the destroy yet";
    Send(1, Msg::DestroyDone, {2001});  // a repeat counts once
    Send(3, Msg::DestroyDone, {2001});
    EXPECT_EQ(freedFor(2), 1);
    // The refusal above is still in the log and would fail the next check.
    log.Clear();
    Send(2, Msg::Instantiate, box);
    EXPECT_FALSE(log.Contains("refused")) << "the id is free again";

    // The master destroys it; a player who leaves before answering does not hold the id up.
    sink.Take(1);
    // Now the master is the sender, so the answers awaited are those of actors 2 and 3.
    Send(1, Msg::Destroy, {2001});
    Send(2, Msg::DestroyDone, {2001});
    // The owner's own answer is not enough while actor 3 has yet to answer.
    EXPECT_EQ(freedFor(2), 0);
    // Leaving takes actor 3 off the list of those awaited, and as the last one it frees the id at
    // once.
    Send(3, Msg::LeaveRoom, {});
    EXPECT_EQ(freedFor(2), 1);
    EXPECT_EQ(freedFor(1), 0) << "only the actor whose range holds the id hears of it";
}

}  // namespace
}  // namespace skirmish::platform
