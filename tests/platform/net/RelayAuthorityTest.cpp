// Who may write what, who may wear a staff badge and what the friends query tells: each
// claim is forged from a third client and must change nothing.
#include "platform/net/RelayFixture.h"

#include "platform/net/QuickStaffHash.h"

#include <gtest/gtest.h>

namespace skirmish::platform {
namespace {

// Puts three players in one room so that a forged change by one can be watched from another.
// Connection ids equal actor numbers here because the three join in the order 1, 2, 3.
// SetProperties sends the change, and the recorded messages and the log tell whether the relay
// applied it.
class RelayAuthority : public RelayFixture {
protected:
    // Ann (1) the master, Bob (2) and Eve (3) in "Arena", whose creation keys and "RoomTime"
    // are the master's.
    void ThreeInRoom() {
        Hello(1, "Ann");
        Hello(2, "Bob");
        Hello(3, "Eve");
        const VariantMap options{
            {"MasterOnlyProperties", VariantArray{"TimeRoom", "RoomTime", "RoomPassworld"}},
            {"LobbyProperties", VariantArray{"RoomPassworld"}},
            {"Properties", VariantMap{{"TimeRoom", 600}, {"RoomPassworld", "pw"}}}};
        Send(1, Msg::CreateRoom, {"Arena", options});
        Send(2, Msg::JoinRoom, {"Arena", "pw"});
        Send(3, Msg::JoinRoom, {"Arena", "pw"});
        // Drops the messages of the setup, so later counts cover only the change under test.
        sink.sent.clear();
    }
    void SetProperties(ConnectionId from, ActorNumber target, VariantMap changes) {
        Send(from, Msg::SetProperties, {target, std::move(changes), VariantMap{}});
    }
};

TEST_F(RelayAuthority, OnlyTheRightWriterChangesAProperty) {
    // Target 0 is the room and any other target is an actor number. Eve may write her own kills,
    // but not Bob's, and room keys only when they are not reserved for the master.
    const struct {
        const char* what;
        ConnectionId from;
        ActorNumber target;
        VariantMap changes;
        bool applied;
    } cases[] = {
        {"another player's kills", 3, 2, {{"Kills", 99}}, false},
        {"another player's team", 3, 2, {{"Team", "Recon"}}, false},
        {"the master's properties", 3, 1, {{"Score", 1}}, false},
        {"its own staff role", 3, 3, {{"UserRole", "[Admin]"}}, false},
        {"its own kills", 3, 3, {{"Kills", 1}}, true},
        {"the round start time", 3, 0, {{"RoomTime", 12.5f}}, false},
        {"a creation key", 3, 0, {{"TimeRoom", 60}}, false},
        {"the password, cleared", 3, 0, {{"RoomPassworld", Variant()}}, false},
        {"the password, changed", 3, 0, {{"RoomPassworld", "mine"}}, false},
        {"a team score", 3, 0, {{"Team1Score", 5}}, true},
        {"a key nobody reserved", 3, 0, {{"Note", "hi"}}, true},
        {"the round start time, by the master", 1, 0, {{"RoomTime", 12.5f}}, true},
        {"a password that is not text, by the master", 1, 0, {{"RoomPassworld", 1234}}, false},
    };
    for (const auto& c : cases) {
        ThreeInRoom();
        LogCapture log;
        SetProperties(c.from, c.target, c.changes);
        // Bob sends none of these changes, so what he receives shows whether the relay passed the
        // change on.
        EXPECT_EQ(sink.Count(2, Msg::PropertiesChanged), c.applied ? 1 : 0) << c.what;
        // The log must agree: a refused change is reported, not just dropped, and an applied one
        // leaves no such line.
        EXPECT_EQ(log.Contains("may not change"), !c.applied) << c.what;
        // Empties the room and ends the connections, so the next case can create "Arena" again
        // with the same ids.
        Send(1, Msg::LeaveRoom, {});
        Send(2, Msg::LeaveRoom, {});
        Send(3, Msg::LeaveRoom, {});
        for (ConnectionId id : {1u, 2u, 3u}) relay.OnDisconnect(id, now);
    }
}

TEST_F(RelayAuthority, TheMasterRemovesThePasswordWithNoneAndItIsNeverEchoed) {
    ThreeInRoom();
    SetProperties(1, 0, {{"RoomPassworld", "n3w-secret"}});
    const wire::Packet* changed = sink.Last(2, Msg::PropertiesChanged);
    ASSERT_NE(changed, nullptr);
    // The others learn that the password changed, but see only the mask in place of its text.
    EXPECT_EQ(changed->args[1].TryGet<VariantMap>()->at("RoomPassworld"), Variant(kRoomPasswordMask));

    Hello(4, "Late");
    Send(4, Msg::JoinRoom, {"Arena", ""});
    // The second argument carries the reason, so a wrong password can be told from other join
    // failures.
    EXPECT_EQ(sink.Last(4, Msg::OperationFailed)->args[1],
              Variant(static_cast<int>(JoinFailure::PasswordWrong)));

    // None is the one value other than text that the master may write here; the number 1234 in the
    // table above is refused.
    SetProperties(1, 0, {{"RoomPassworld", Variant()}});
    // Looked up again because Last points into the sink's vector, which may have moved its packets
    // as it grew.
    changed = sink.Last(2, Msg::PropertiesChanged);
    // None goes out unmasked, so clients can tell a removed password from a changed one.
    EXPECT_TRUE(changed->args[1].TryGet<VariantMap>()->at("RoomPassworld").IsNone());
    Send(4, Msg::JoinRoom, {"Arena", ""});
    const wire::Packet* joined = sink.Last(4, Msg::Joined);
    ASSERT_NE(joined, nullptr) << "without a password the room opens";
    const VariantMap& room = *joined->args[0].TryGet<VariantMap>();
    EXPECT_FALSE(room.at("Properties").TryGet<VariantMap>()->contains("RoomPassworld"))
        << "none removes the key";
    EXPECT_EQ(room.at("HasPassword"), Variant(false));
}

TEST_F(RelayAuthority, ARoomWhosePasswordIsNotTextIsNotCreated) {
    Hello(1, "Ann");
    // The whole request fails. Dropping only the bad key would create a room anyone could enter.
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{{"Properties", VariantMap{{"RoomPassworld", 42}}}}});
    EXPECT_EQ(relay.RoomCount(), 0u);
    EXPECT_NE(sink.Last(1, Msg::OperationFailed), nullptr);
}

// Adds one staff account, "Boss", to the relay before anybody says hello. SignIn is the hello with
// a password as its fifth argument, which the base fixture's Hello leaves out. RoleInRoom then
// reads back the role the relay gave a player.
class RelayStaff : public RelayFixture {
protected:
    RelayStaff() {
        relay.SetStaffAccounts(
            {{"Boss", {QuickStaffHash("right-horse"), "<color=#FF0000FF>[Admin]</color>"}}});
    }
    void SignIn(ConnectionId id, const std::string& nick, const Variant& password) {
        relay.OnConnect(id, now);
        Send(id, Msg::Hello, {"1.0", "eu", nick, nick, password});
    }
    // Reads the player's own Joined message, so it tells the role as it stood on joining. The
    // player list is the fourth argument, the joiner is its last entry, and the properties are
    // that entry's fifth field.
    std::string RoleInRoom(ConnectionId id) {
        const wire::Packet* joined = sink.Last(id, Msg::Joined);
        if (!joined) return "<not in a room>";
        const VariantArray& players = *joined->args[3].TryGet<VariantArray>();
        const VariantArray& self = *players.back().TryGet<VariantArray>();
        const Variant* role = &self[4].TryGet<VariantMap>()->at("UserRole");
        return *role->TryGet<std::string>();
    }
};

TEST_F(RelayStaff, OnlyTheRightPasswordSignsInAStaffName) {
    // A staff name needs its password as text, so none and the number 7 both fail. An ordinary
    // name must come without one: "Guest" with a password is refused, not welcomed with the
    // password ignored.
    const struct {
        const char* nick;
        Variant password;
        bool welcomed;
    } cases[] = {
        {"Boss", "right-horse", true}, {"Boss", "wrong-horse", false},
        {"Boss", Variant(), false},    {"Boss", 7, false},
        {"Guest", Variant(), true},    {"Guest", "right-horse", false},
    };
    ConnectionId id = 1;
    for (const auto& c : cases) {
        LogCapture log;
        SignIn(id, c.nick, c.password);
        EXPECT_EQ(sink.Count(id, Msg::Welcome), c.welcomed ? 1 : 0) << c.nick << " " << c.password.ToString();
        if (!c.welcomed) {
            const wire::Packet* refused = sink.Last(id, Msg::OperationFailed);
            ASSERT_NE(refused, nullptr);
            // The first argument names the refused operation, here the hello itself.
            EXPECT_EQ(refused->args[0], Variant(static_cast<int>(Msg::Hello)));
        }
        // Both passwords in the table end this way, so one search covers the right and the wrong
        // one.
        EXPECT_FALSE(log.Contains("-horse")) << "a password is never logged";
        // Each case takes a new connection id, so its message counts start from zero.
        relay.OnDisconnect(id++, now);
    }
}

TEST_F(RelayStaff, TheRelayStampsTheRoleAndNobodyWritesIt) {
    SignIn(1, "Boss", "right-horse");
    // The welcome tells the client its role before it enters any room.
    EXPECT_EQ(sink.Last(1, Msg::Welcome)->args[0], Variant("<color=#FF0000FF>[Admin]</color>"));
    Hello(2, "Guest");
    Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
    Send(2, Msg::JoinRoom, {"Arena", ""});
    EXPECT_EQ(RoleInRoom(1), "<color=#FF0000FF>[Admin]</color>");
    EXPECT_EQ(RoleInRoom(2), "") << "everybody else carries an empty role";

    // Each player writes to its own properties here, so the refusal comes from the key and not
    // from the target.
    Send(2, Msg::SetProperties, {2, VariantMap{{"UserRole", "[Admin]"}}, VariantMap{}});
    Send(1, Msg::SetProperties, {1, VariantMap{{"UserRole", ""}}, VariantMap{}});
    EXPECT_EQ(sink.Count(1, Msg::PropertiesChanged), 0) << "not even staff rewrite the stamp";

    Send(2, Msg::SetNickName, {"Boss"});
    EXPECT_EQ(sink.Count(1, Msg::NickNameChanged), 0) << "a staff name is not taken by renaming";
}

TEST_F(RelayStaff, PasswordChecksAreRationed) {
    // Each check costs the relay tens of milliseconds and 64 MiB: a burst beyond the ration
    // is refused without a check, and the ration comes back with time.
    int welcomed = 0;
    // The clock stands still in this loop, so no ration returns. All ten bring the right password,
    // which leaves the ration as the only reason to refuse one.
    for (ConnectionId id = 1; id <= 10; ++id) {
        SignIn(id, "Boss", "right-horse");
        welcomed += sink.Count(id, Msg::Welcome);
    }
    EXPECT_EQ(welcomed, static_cast<int>(limits.staffChecksPerSecond));
    // One second is enough to bring back at least one check.
    now += 1.0;
    SignIn(11, "Boss", "right-horse");
    EXPECT_EQ(sink.Count(11, Msg::Welcome), 1);
}

class RelayFriends : public RelayFixture {};

TEST_F(RelayFriends, ARoomIsNamedOnlyWhereTheAskerCouldFindOrJoinIt) {
    // A hidden room is named only if the asker could join it without knowing more. In the
    // full-room case the creator alone fills the single place.
    const struct {
        const char* what;
        VariantMap options;
        std::string region;
        bool named;
    } cases[] = {
        {"a listed room", {}, "eu", true},
        {"a hidden room open to all", {{"IsVisible", false}}, "eu", true},
        {"a hidden room with a password",
         {{"IsVisible", false}, {"Properties", VariantMap{{"RoomPassworld", "pw"}}}},
         "eu",
         false},
        {"a hidden closed room", {{"IsVisible", false}, {"IsOpen", false}}, "eu", false},
        {"a hidden full room", {{"IsVisible", false}, {"MaxPlayers", 1}}, "eu", false},
        {"a room in another region", {}, "us", false},
    };
    for (const auto& c : cases) {
        Hello(1, "Friend", c.region);
        Send(1, Msg::CreateRoom, {"Hideout", c.options});
        Hello(2, "Asker");
        // One name is online and one is used by nobody; the answers come back in the order asked.
        Send(2, Msg::FindFriends, {Variant(VariantArray{"Friend", "Nobody"})});
        const wire::Packet* result = sink.Last(2, Msg::FriendsResult);
        ASSERT_NE(result, nullptr) << c.what;
        const VariantArray& friends = *result->args[0].TryGet<VariantArray>();
        const VariantArray& found = *friends[0].TryGet<VariantArray>();
        EXPECT_EQ(found[1], Variant(true)) << c.what << ": online is always told";
        // A withheld room reads as an empty name, so the answer does not reveal that there is a
        // room.
        EXPECT_EQ(found[2], Variant(c.named ? "Hideout" : "")) << c.what;
        // An entry is name, online and room. An unknown name still gets one, so the entries keep
        // matching the names asked.
        EXPECT_EQ(*friends[1].TryGet<VariantArray>(), (VariantArray{"Nobody", false, ""}));
        relay.OnDisconnect(1, now);
        relay.OnDisconnect(2, now);
        // Otherwise Last could return the previous case's answer when this one got none.
        sink.sent.clear();
    }
}

}  // namespace
}  // namespace skirmish::platform
