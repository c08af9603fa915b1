// Lobby, matchmaking, passwords, friends and offline play across clients.
#include "sim/SimFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skirmish::sim {
namespace {

using platform::ClientState;
using platform::JoinFailure;
using platform::RoomOptions;
using platform::Variant;

// Drives several clients through the lobby and checks what they are told: room lists, counts, join
// failures, friends and disconnects. Requests are answered later, so the tests step the simulation
// or wait for a condition before reading a result, and collect failures through callbacks
// subscribed beforehand. Most rooms with a password get their options from this helper, which
// lists both properties for the lobby as well; the tests look the password up under exactly this
// key.
RoomOptions WithPassword(const std::string& password) {
    RoomOptions options;
    options.CustomRoomPropertiesForLobby = {"GameMode", "RoomPassworld"};
    options.CustomRoomProperties = {{"GameMode", "TDM"}, {"RoomPassworld", password}};
    return options;
}

TEST(LobbySim, TheRoomListShowsLobbyPropertiesAndHidesPasswords) {
    SimHarness sim(SimOptions(2));
    ASSERT_TRUE(sim.Connect(0, "Host") && sim.Connect(1, "Guest"));
    // The guest enters the lobby before the room exists, so the room has to reach it as an update
    // to the list.
    sim.Net(1).JoinLobby();
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).InLobby(); }));
    ASSERT_TRUE(sim.Create(0, "Secret", WithPassword("hunter2")));
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).RoomList().size() == 1; }));

    const platform::RoomInfo& info = sim.Net(1).RoomList().front();
    EXPECT_EQ(info.Name, "Secret");
    EXPECT_EQ(info.PlayerCount, 1);
    EXPECT_TRUE(info.HasPassword);
    EXPECT_EQ(info.CustomProperties.at("GameMode"), Variant("TDM"));
    // The key is still listed, as at() would throw without it; only the value must differ from the
    // password.
    EXPECT_NE(info.CustomProperties.at("RoomPassworld"), Variant("hunter2"));
    EXPECT_NE(*sim.Net(0).Room()->Property("RoomPassworld"), Variant("hunter2"))
        << "not even the creator gets it back";
    EXPECT_EQ(sim.Net(1).CountOfRooms(), 1);
    // Both clients are connected: the host is in the room and the guest, though in the lobby,
    // counts as on the master, so 2 = 1 + 1.
    EXPECT_EQ(sim.Net(1).CountOfPlayers(), 2);
    EXPECT_EQ(sim.Net(1).CountOfPlayersInRooms(), 1);
    EXPECT_EQ(sim.Net(1).CountOfPlayersOnMaster(), 1);
}

TEST(LobbySim, TheRoomListFollowsEachChangeAndRemoval) {
    SimHarness sim(SimOptions(3));
    ASSERT_TRUE(sim.Connect(0, "Host") && sim.Connect(1, "Guest") && sim.Connect(2, "Other"));
    sim.Net(1).JoinLobby();
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).InLobby(); }));
    ASSERT_TRUE(sim.Create(0, "First") && sim.Create(2, "Second"));
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).RoomList().size() == 2; }));
    // A changed property must leave First listed once, while Second disappears because its only
    // player leaves.
    sim.With(0, [&] { sim.Net(0).SetRoomProperties({{"Mode", "CTF"}}); });
    sim.With(2, [&] { sim.Net(2).LeaveRoom(); });
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).RoomList().size() == 1; }));
    EXPECT_EQ(sim.Net(1).RoomList().front().Name, "First");
    EXPECT_EQ(sim.Net(1).CountOfRooms(), 1);
    EXPECT_EQ(sim.Net(1).CountOfPlayersInRooms(), 1);
}

TEST(LobbySim, JoinFailuresComeBackWithTheirReason) {
    SimHarness sim(SimOptions(3));
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(sim.Connect(i, "P" + std::to_string(i)));
    RoomOptions small = WithPassword("pw");
    // Room for the host and P1 only, so P2's attempt with the right password fails because the
    // room is full.
    small.MaxPlayers = 2;
    ASSERT_TRUE(sim.Create(0, "Small", small));

    // Both clients report into one list, so its order is the order of the requests. Each request
    // is therefore given its steps before the next one starts.
    std::vector<JoinFailure> failures;
    sim.Net(1).OnJoinRoomFailed.Subscribe(
        [&](JoinFailure reason, const std::string&) { failures.push_back(reason); });
    sim.Net(2).OnJoinRoomFailed.Subscribe(
        [&](JoinFailure reason, const std::string&) { failures.push_back(reason); });
    sim.Net(2).OnCreateRoomFailed.Subscribe(
        [&](JoinFailure reason, const std::string&) { failures.push_back(reason); });

    sim.Net(1).JoinRoom("Nowhere");
    sim.Step(3);
    sim.Net(1).JoinRoom("Small", "wrong");
    sim.Step(3);
    EXPECT_EQ(sim.Net(1).State(), ClientState::ConnectedToMaster)
        << "a failed join returns to the previous state";
    // The same client gets in after two failures, which also fills the last place.
    ASSERT_TRUE(sim.Join(1, "Small", "pw"));
    sim.Net(2).JoinRoom("Small", "pw");
    sim.Step(3);
    sim.Net(2).CreateRoom("Small", {});
    sim.Step(3);
    sim.Net(0).SetRoomOpen(false);
    // P1's leaving frees a place, so P2's last attempt can only be refused because the room is
    // closed, not because it is full.
    sim.Net(1).LeaveRoom();
    sim.Step(3);
    sim.Net(2).JoinRoom("Small", "pw");
    sim.Step(3);
    EXPECT_EQ(failures, (std::vector<JoinFailure>{JoinFailure::GameDoesNotExist, JoinFailure::PasswordWrong,
                                                  JoinFailure::GameFull, JoinFailure::GameIdAlreadyExists,
                                                  JoinFailure::GameClosed}));
}

TEST(LobbySim, JoinRandomNeverPicksAPasswordRoom) {
    SimHarness sim(SimOptions(3));
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(sim.Connect(i, "P" + std::to_string(i)));
    ASSERT_TRUE(sim.Create(0, "Locked", WithPassword("pw")));
    std::vector<JoinFailure> failures;
    sim.Net(2).OnJoinRandomFailed.Subscribe(
        [&](JoinFailure reason, const std::string&) { failures.push_back(reason); });
    sim.Net(2).JoinRandomRoom();
    sim.Step(3);
    // The locked room is the only one there is, so a random join finds no match at all.
    EXPECT_EQ(failures, (std::vector<JoinFailure>{JoinFailure::NoRandomMatchFound}));

    RoomOptions hidden;
    hidden.IsVisible = false;
    ASSERT_TRUE(sim.Create(1, "Hidden", hidden));
    sim.Net(2).JoinRandomRoom();
    sim.Step(3);
    // The list keeps the first failure, so a second entry means this attempt failed too.
    EXPECT_EQ(failures.size(), 2u) << "an invisible room is not matched either";

    // P1 has to be out of the hidden room before it can create the next one.
    sim.Net(1).LeaveRoom();
    sim.Step(2);
    ASSERT_TRUE(sim.Create(1, "Open", WithPassword("")));
    sim.Net(2).JoinRandomRoom();
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(2).InRoom(); }));
    // Locked and Open both exist by now, and the name shows which one was picked.
    EXPECT_EQ(sim.Net(2).Room()->Name, "Open");
}

TEST(LobbySim, OnlyEqualApplicationVersionsMeet) {
    SimHarness sim(SimOptions(2));
    ASSERT_TRUE(sim.Connect(0, "New", "2.0"));
    ASSERT_TRUE(sim.Connect(1, "Old", "1.0"));
    ASSERT_TRUE(sim.Create(0, "Arena"));
    bool failed = false;
    sim.Net(1).OnJoinRoomFailed.Subscribe([&](JoinFailure, const std::string&) { failed = true; });
    // The name is right and the room is open; only the version given to Connect differs, 1.0
    // against 2.0.
    sim.Net(1).JoinRoom("Arena");
    sim.Step(3);
    EXPECT_TRUE(failed);
}

TEST(LobbySim, FriendsQueryTellsWhoIsOnlineAndWhere) {
    SimHarness sim(SimOptions(3));
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(sim.Connect(i, "P" + std::to_string(i)));
    ASSERT_TRUE(sim.Create(1, "Arena"));
    std::vector<platform::FriendInfo> result;
    sim.Net(0).OnFriendListUpdate.Subscribe([&](const std::vector<platform::FriendInfo>& f) { result = f; });
    sim.Net(0).FindFriends({"P1", "P2", "Nobody"});
    // Stays empty until the answer comes, which makes it the sign to go on.
    ASSERT_TRUE(sim.StepUntil([&] { return !result.empty(); }));
    // One entry for each name asked, in the same order: a name nobody uses comes back as offline
    // instead of being left out.
    ASSERT_EQ(result.size(), 3u);
    EXPECT_TRUE(result[0].IsOnline);
    EXPECT_EQ(result[0].Room, "Arena");
    EXPECT_TRUE(result[1].IsOnline);
    EXPECT_FALSE(result[1].IsInRoom());
    EXPECT_FALSE(result[2].IsOnline);
}

TEST(LobbySim, OfflineModeGivesALocalRoomWithTheLocalPlayerAsMaster) {
    SimHarness sim(SimOptions(1));
    // The template has to be there before Instantiate asks for it by name.
    sim.WriteTemplate("Box", kBoxTemplate);
    auto& net = sim.Net(0);
    // Takes the place of Connect: the client reaches ConnectedToMaster by itself.
    net.SetOfflineMode(true);
    ASSERT_TRUE(sim.StepUntil([&] { return net.State() == ClientState::ConnectedToMaster; }));
    // Nobody has created a room, yet offline this leads into one instead of failing with no match.
    net.JoinRandomRoom();
    ASSERT_TRUE(sim.StepUntil([&] { return net.InRoom(); }));
    EXPECT_TRUE(net.IsMasterClient());
    auto box = sim.With(0, [&] { return net.Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    ASSERT_TRUE(box);
    auto* view = box->GetComponent<platform::NetworkView>();
    EXPECT_TRUE(view->IsMine());
    sim.With(0, [&] { view->Rpc("Note", platform::RpcTarget::All, {"solo"}); });
    net.SetLocalPlayerProperties({{"Kills", 1}});
    sim.Step(2);
    // A call to All runs once on the only client, neither lost nor doubled.
    EXPECT_EQ(box->GetComponent<CallRecorder>()->Texts("Note").size(), 1u);
    EXPECT_EQ(*net.LocalPlayer()->Property("Kills"), Variant(1));
}

TEST(LobbySim, DisconnectIsReportedWithItsCause) {
    SimHarness sim(SimOptions(1));
    ASSERT_TRUE(sim.Connect(0, "P0"));
    ASSERT_TRUE(sim.Create(0, "Arena"));
    std::vector<std::string> seen;
    sim.Net(0).OnLeftRoom.Subscribe([&] { seen.push_back("left"); });
    sim.Net(0).OnDisconnected.Subscribe(
        [&](platform::DisconnectCause cause) { seen.emplace_back(ToString(cause)); });
    // No step follows, so both callbacks have to run within Disconnect itself, leaving the room
    // first and the cause after it.
    sim.Net(0).Disconnect();
    EXPECT_EQ(seen, (std::vector<std::string>{"left", "DisconnectByClientLogic"}));
    EXPECT_FALSE(sim.Net(0).IsConnected());
    EXPECT_EQ(sim.Network().Relay().RoomCount(), 0u) << "an empty room with no time to live closes";
}

}  // namespace
}  // namespace skirmish::sim
