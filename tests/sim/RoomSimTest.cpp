// Three clients and one relay in one process: what crosses the network.
#include "sim/SimFixtures.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace skirmish::sim {
namespace {

using platform::ActorNumber;
using platform::PropertyMap;
using platform::RpcTarget;
using platform::Variant;

// Each test starts with three clients already in one room, and the tests tell them apart by index.
// Client 0 acts as the master until it leaves. GoogleTest builds a new fixture per test, so views,
// properties and pauses never carry over.
class RoomSim : public ::testing::Test {
protected:
    RoomSim() : sim(SimOptions(3)) {}
    void SetUp() override {
        // The template is written before anyone joins, so every test can instantiate "Box" by
        // name. A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs
        // on a half-joined room.
        sim.WriteTemplate("Box", kBoxTemplate);
        ASSERT_TRUE(sim.AllInRoom());
    }
    SimHarness sim;
};

TEST_F(RoomSim, ConcurrentPropertySetsEndTheSameEverywhere) {
    // Each client writes the same keys in the same frame; the relay's order decides for all.
    for (std::size_t i = 0; i < 3; ++i) {
        // The values differ per client (0 and "P0", 1 and "P1", 2 and "P2"), so a client that kept
        // its own write instead of the relay's last one would show up in the comparison.
        sim.Net(i).SetRoomProperties(
            {{"Team1Score", static_cast<int>(i)}, {"Owner", "P" + std::to_string(i)}});
        sim.Net(i).SetLocalPlayerProperties({{"Kills", static_cast<int>(10 + i)}});
    }
    sim.Step(5);
    const PropertyMap reference = sim.Net(0).Room()->CustomProperties;
    // Without this check, three empty maps would compare equal and the test would pass with
    // nothing delivered.
    ASSERT_TRUE(reference.contains("Team1Score"));
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(sim.Net(i).Room()->CustomProperties, reference) << "room properties differ on client " << i;
        for (const auto* player : sim.Net(0).PlayerList()) {
            // Players are matched by actor number because each client holds its own player
            // objects; only their contents can be compared.
            const auto* copy = sim.Net(i).Player(player->ActorNumber);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->CustomProperties, player->CustomProperties) << "player " << player->NickName;
        }
    }
}

TEST_F(RoomSim, CheckAndSetLetsConcurrentCountersLoseNothing) {
    // Every client raises the counter with an expected value; the losers retry from the new value.
    sim.Net(0).SetRoomProperties({{"Team2Score", 0}});
    sim.Step(3);
    int done = 0;
    std::vector<bool> raised(3, false);
    // The cap of 20 rounds ends the loop even if the counter stalls; the final expectation then
    // reports the wrong total.
    for (int round = 0; round < 20 && done < 3; ++round) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (raised[i]) continue;
            const int current = *sim.Net(i).Room()->Property("Team2Score")->TryGet<std::int32_t>();
            // The second map holds the expected values. In round one all three read 0 and ask for
            // 1 if it is still 0: one succeeds and the other two no longer match. The two tries of
            // the next round bring it to 2, and the last one to 3.
            sim.Net(i).SetRoomProperties({{"Team2Score", current + 1}}, {{"Team2Score", current}});
        }
        // The new value has to reach every client before the next round reads it, or the retry
        // would again expect an outdated number.
        sim.Step(2);
        // A client knows it won when the relay reports its own change; here we count the total.
        done = *sim.Net(0).Room()->Property("Team2Score")->TryGet<std::int32_t>();
        // The flags are filled from the front by the total, whoever actually won. After one
        // success client 0 stops trying, which leaves exactly as many clients trying as raises are
        // still missing.
        for (std::size_t i = 0; i < static_cast<std::size_t>(done) && i < 3; ++i) raised[i] = true;
    }
    EXPECT_EQ(*sim.Net(2).Room()->Property("Team2Score"), Variant(3));
}

TEST_F(RoomSim, PropertyNotificationsCarryOnlyTheChangedKeys) {
    std::vector<PropertyMap> seen;
    sim.Net(1).OnPlayerPropertiesUpdate.Subscribe(
        [&](const platform::NetPlayer&, const PropertyMap& changed) { seen.push_back(changed); });
    sim.Net(0).SetLocalPlayerProperties({{"Team", "Delta"}, {"Kills", 0}});
    sim.Step(3);
    sim.Net(0).SetLocalPlayerProperties({{"Kills", 1}});
    sim.Step(3);
    // One notification per call, not per key: the first set two keys at once and still counts
    // once.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (PropertyMap{{"Kills", 1}}));
    // The second update left "Team" alone, so a partial change is merged into the stored
    // properties and doesn't replace them.
    EXPECT_EQ(*sim.Net(1).Player(sim.Net(0).LocalActor())->Property("Team"), Variant("Delta"));
}

TEST_F(RoomSim, BufferedCallsReachALateJoinerInOrderAndGoWithTheirView) {
    auto box = sim.With(0, [&] { return sim.Net(0).Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    ASSERT_TRUE(box);
    auto* view = box->GetComponent<platform::NetworkView>();
    const int viewId = view->ViewID();
    // The three targets differ in two ways, whether the sender runs the call and whether the relay
    // keeps it. Client 0 therefore records one call, client 1 all three, and a late joiner the two
    // buffered ones.
    sim.With(0, [&] {
        view->Rpc("Note", RpcTarget::AllBuffered, {"first"});
        view->Rpc("Note", RpcTarget::Others, {"not kept"});
        view->Rpc("Note", RpcTarget::OthersBuffered, {"second"});
    });
    sim.Step(3);
    // Texts gives string arguments with their quotes, hence the escaped ones here; a number such
    // as 2 comes out bare.
    EXPECT_EQ(RecorderOf(sim.Net(0), viewId)->Texts("Note"), (std::vector<std::string>{"\"first\""}))
        << "a call to all runs on the sender at once, a call to others does not";
    EXPECT_EQ(RecorderOf(sim.Net(1), viewId)->Texts("Note").size(), 3u);

    const std::size_t late = sim.AddClient();
    ASSERT_TRUE(sim.Connect(late, "Late"));
    ASSERT_TRUE(sim.Join(late, "Arena"));
    sim.Step(2);
    CallRecorder* lateRecorder = RecorderOf(sim.Net(late), viewId);
    ASSERT_NE(lateRecorder, nullptr) << "the late joiner got the instantiation";
    EXPECT_EQ(lateRecorder->Texts("Note"), (std::vector<std::string>{"\"first\"", "\"second\""}));
    // A replayed call still carries the actor who first made it.
    EXPECT_EQ(lateRecorder->calls.front().sender, sim.Net(0).LocalActor());

    sim.With(0, [&] { sim.Net(0).Destroy(*view); });
    sim.Step(3);
    // Count includes the late joiner, so the removal is checked on four clients.
    for (std::size_t i = 0; i < sim.Count(); ++i)
        EXPECT_EQ(sim.Net(i).FindView(viewId), nullptr) << "client " << i;

    const std::size_t later = sim.AddClient();
    ASSERT_TRUE(sim.Connect(later, "Later"));
    ASSERT_TRUE(sim.Join(later, "Arena"));
    sim.Step(2);
    EXPECT_EQ(sim.Net(later).FindView(viewId), nullptr) << "nothing of the destroyed view is replayed";
}

TEST_F(RoomSim, MasterLeavingHandsOverTheRoomAndItsObjects) {
    // The crate belongs to the room and the other box to client 0. Both come from the same
    // template and creator, so only the way they were instantiated can explain their different
    // fates below.
    auto crate =
        sim.With(0, [&] { return sim.Net(0).InstantiateRoomObject("Box", {}, glm::quat(1, 0, 0, 0)); });
    auto own = sim.With(0, [&] { return sim.Net(0).Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    ASSERT_TRUE(crate && own);
    const int crateId = crate->GetComponent<platform::NetworkView>()->ViewID();
    const int ownId = own->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(3);
    ASSERT_NE(sim.Net(1).FindView(crateId), nullptr);
    EXPECT_FALSE(sim.Net(1).FindView(crateId)->IsMine());

    const ActorNumber second = sim.Net(1).LocalActor();
    std::vector<ActorNumber> switched;
    sim.Net(2).OnMasterClientSwitched.Subscribe(
        [&](const platform::NetPlayer& p) { switched.push_back(p.ActorNumber); });
    sim.Net(0).LeaveRoom();
    sim.Step(3);

    EXPECT_EQ(switched, (std::vector<ActorNumber>{second})) << "the earliest remaining player becomes master";
    EXPECT_TRUE(sim.Net(1).IsMasterClient());
    ASSERT_NE(sim.Net(1).FindView(crateId), nullptr) << "room objects outlive their creator";
    EXPECT_TRUE(sim.Net(1).FindView(crateId)->IsMine());
    EXPECT_FALSE(sim.Net(2).FindView(crateId)->IsMine());
    EXPECT_EQ(sim.Net(2).FindView(ownId), nullptr) << "the leaver's own objects are cleaned up";
}

TEST_F(RoomSim, ObjectsOfALeaverStayWithoutCleanUpAndAnswerToTheMaster) {
    // Everyone leaves the fixture's room first, because this test needs a room created with its
    // own options.
    sim.Net(0).LeaveRoom();
    sim.Net(1).LeaveRoom();
    sim.Net(2).LeaveRoom();
    sim.Step(3);
    platform::RoomOptions options;
    options.CleanupCacheOnLeave = false;
    ASSERT_TRUE(sim.Create(0, "Keep", options));
    ASSERT_TRUE(sim.Join(1, "Keep"));
    // The owner is client 1 and the room's creator is client 0, so the view has to change hands
    // when its owner goes.
    auto box = sim.With(1, [&] { return sim.Net(1).Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = box->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(3);
    sim.Net(1).LeaveRoom();
    sim.Step(3);
    ASSERT_NE(sim.Net(0).FindView(viewId), nullptr);
    EXPECT_TRUE(sim.Net(0).FindView(viewId)->IsMine()) << "the master speaks for a view whose owner left";
}

TEST_F(RoomSim, APausedQueueDeliversInOrderOnResume) {
    // Both clients register a view under the same id, 7, which is how a call sent from one finds
    // its counterpart on the other.
    auto& view1 = AddSceneView(sim.Runtime(1), 7);
    AddSceneView(sim.Runtime(0), 7);
    sim.Net(1).SetQueuePaused(true);
    sim.With(0, [&] {
        auto* view0 = sim.Net(0).FindView(7);
        view0->Rpc("Note", RpcTarget::Others, {"a"});
        sim.Net(0).SetRoomProperties({{"RoomTime", 12.5f}});
        view0->Rpc("Note", RpcTarget::Others, {"b"});
    });
    std::vector<std::string> order;
    sim.Net(1).OnRoomPropertiesUpdate.Subscribe([&](const PropertyMap&) { order.push_back("props"); });
    sim.Step(10);
    auto* recorder = view1.Object().GetComponent<CallRecorder>();
    EXPECT_TRUE(recorder->calls.empty()) << "nothing is delivered while paused";
    EXPECT_EQ(sim.Net(1).Room()->Property("RoomTime"), nullptr);

    sim.Net(1).SetQueuePaused(false);
    // A single step is enough to deliver the whole backlog, both calls and the property change
    // between them.
    sim.Step(1);
    ASSERT_EQ(recorder->Texts("Note"), (std::vector<std::string>{"\"a\"", "\"b\""}));
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(*sim.Net(1).Room()->Property("RoomTime"), Variant(12.5f));
}

TEST_F(RoomSim, PausingOnJoinHoldsTheReplayUntilResumed) {
    auto box = sim.With(0, [&] { return sim.Net(0).Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = box->GetComponent<platform::NetworkView>()->ViewID();
    sim.With(0, [&] {
        box->GetComponent<platform::NetworkView>()->Rpc("Note", RpcTarget::AllBuffered, {"kept"});
    });
    sim.Step(2);
    const std::size_t late = sim.AddClient();
    ASSERT_TRUE(sim.Connect(late, "Late"));
    // As the lobby does before it loads the match scene.
    sim.Net(late).OnJoinedRoom.Subscribe([&] { sim.Net(late).SetQueuePaused(true); });
    ASSERT_TRUE(sim.Join(late, "Arena"));
    sim.Step(5);
    EXPECT_EQ(sim.Net(late).FindView(viewId), nullptr) << "the replay waits behind the pause";
    // A filled queue shows that the replay did arrive and is being held; the missing view alone
    // could also mean that nothing was sent.
    EXPECT_GT(sim.Net(late).QueuedCount(), 0u);
    sim.Net(late).SetQueuePaused(false);
    sim.Step(1);
    ASSERT_NE(RecorderOf(sim.Net(late), viewId), nullptr);
    EXPECT_EQ(RecorderOf(sim.Net(late), viewId)->Texts("Note"), (std::vector<std::string>{"\"kept\""}));
}

TEST_F(RoomSim, TheDispatcherTrustsOnlyTheRelaysSender) {
    auto& view0 = AddSceneView(sim.Runtime(0), 9);
    AddSceneView(sim.Runtime(1), 9);
    auto& view2 = AddSceneView(sim.Runtime(2), 9);
    // The capture has to exist before the calls are made, since the refusals are checked by their
    // log text at the end.
    platform::LogCapture log;
    sim.With(2, [&] {
        // Not the master: a master-only call from here is dropped on every client.
        view2.Rpc("MasterOnly", RpcTarget::All, {1});
        // Wrong argument types and an unknown call are dropped too.
        view2.Rpc("Note", RpcTarget::Others, {42});
        view2.Rpc("Nothing", RpcTarget::Others, {});
    });
    // The same call from the master is accepted. It goes to the others only, so clients 1 and 2
    // record "2" and client 0 records nothing.
    sim.With(0, [&] { view0.Rpc("MasterOnly", RpcTarget::Others, {2}); });
    sim.Step(3);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* recorder = RecorderOf(sim.Net(i), 9);
        const auto masterCalls = recorder->Texts("MasterOnly");
        EXPECT_EQ(masterCalls, i == 0 ? std::vector<std::string>{} : std::vector<std::string>{"2"})
            << "client " << i;
        EXPECT_TRUE(recorder->Texts("Note").empty());
        for (const auto& call : recorder->calls) EXPECT_EQ(call.sender, sim.Net(0).LocalActor());
    }
    EXPECT_TRUE(log.Contains("may not send it"));
    EXPECT_TRUE(log.Contains("do not fit"));
    EXPECT_TRUE(log.Contains("nothing here answers it"));
}

TEST_F(RoomSim, OwnerOnlyCallsComeOnlyFromTheOwner) {
    auto box = sim.With(1, [&] { return sim.Net(1).Instantiate("Box", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = box->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(3);
    // Client 2 is neither owner nor master. Its call goes out first, so if it were accepted a "5"
    // would stand before the "6" on client 0.
    sim.With(2, [&] { sim.Net(2).FindView(viewId)->Rpc("OwnerOnly", RpcTarget::Others, {5}); });
    sim.With(1, [&] { sim.Net(1).FindView(viewId)->Rpc("OwnerOnly", RpcTarget::Others, {6}); });
    sim.Step(3);
    EXPECT_EQ(RecorderOf(sim.Net(0), viewId)->Texts("OwnerOnly"), (std::vector<std::string>{"6"}));
}

TEST_F(RoomSim, CallsToTheMasterAndToOnePlayerReachOnlyThem) {
    // Every client gets the view, so an empty recorder means the call was not addressed there, not
    // that it found no target.
    for (std::size_t i = 0; i < 3; ++i) AddSceneView(sim.Runtime(i), 3);
    sim.With(2, [&] {
        sim.Net(2).FindView(3)->Rpc("Note", RpcTarget::MasterClient, {"to master"});
        sim.Net(2).FindView(3)->RpcTo("Note", sim.Net(1).LocalActor(), {"to one"});
    });
    sim.Step(3);
    EXPECT_EQ(RecorderOf(sim.Net(0), 3)->Texts("Note"), (std::vector<std::string>{"\"to master\""}));
    EXPECT_EQ(RecorderOf(sim.Net(1), 3)->Texts("Note"), (std::vector<std::string>{"\"to one\""}));
    EXPECT_TRUE(RecorderOf(sim.Net(2), 3)->Texts("Note").empty());
}

TEST_F(RoomSim, CallsViaTheRelayReachTheirSendersTooAndInOneOrderEverywhere) {
    for (std::size_t i = 0; i < 3; ++i) AddSceneView(sim.Runtime(i), 3);
    // Uneven delays mean either call may reach the relay first, so the test takes client 0's order
    // as the reference instead of a fixed one. They are also why it steps 20 times.
    sim.Network().SetConditions({.latency = 0.03, .jitter = 0.05});
    sim.With(1, [&] { sim.Net(1).FindView(3)->Rpc("Note", RpcTarget::AllViaServer, {"from 1"}); });
    sim.With(2, [&] { sim.Net(2).FindView(3)->Rpc("Note", RpcTarget::AllViaServer, {"from 2"}); });
    EXPECT_TRUE(RecorderOf(sim.Net(1), 3)->Texts("Note").empty()) << "not run at once on the sender";
    sim.Step(20);
    const std::vector<std::string> order = RecorderOf(sim.Net(0), 3)->Texts("Note");
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(RecorderOf(sim.Net(1), 3)->Texts("Note"), order);
    EXPECT_EQ(RecorderOf(sim.Net(2), 3)->Texts("Note"), order);
}

TEST_F(RoomSim, EventsReachTheChosenReceivers) {
    std::vector<std::vector<int>> got(3);
    for (std::size_t i = 0; i < 3; ++i) {
        // The index is captured by value because the handler runs in later steps, after the loop
        // variable is gone.
        sim.Net(i).OnEvent.Subscribe(
            [&, i](std::uint8_t code, const Variant&, ActorNumber) { got[i].push_back(code); });
    }
    platform::EventOptions toOne;
    toOne.TargetActors = {sim.Net(2).LocalActor()};
    sim.Net(1).RaiseEvent(101, Variant("kick"), toOne);
    platform::EventOptions all;
    all.Receivers = platform::EventReceivers::All;
    sim.Net(0).RaiseEvent(7, Variant(), all);
    sim.Step(3);
    EXPECT_EQ(got[0], (std::vector<int>{7}));
    EXPECT_EQ(got[1], (std::vector<int>{7}));
    // Client 2 is the only one named as a target, and also one of all, so it gets both events in
    // the order they were raised.
    EXPECT_EQ(got[2], (std::vector<int>{101, 7}));
}

TEST_F(RoomSim, EnteringAndLeavingAreReportedToTheOthers) {
    std::vector<std::string> seen;
    sim.Net(0).OnPlayerEnteredRoom.Subscribe(
        [&](const platform::NetPlayer& p) { seen.push_back("in " + p.NickName); });
    sim.Net(0).OnPlayerLeftRoom.Subscribe(
        [&](const platform::NetPlayer& p) { seen.push_back("out " + p.NickName); });
    const std::size_t late = sim.AddClient();
    ASSERT_TRUE(sim.Connect(late, "Late"));
    ASSERT_TRUE(sim.Join(late, "Arena"));
    sim.Step(2);
    sim.RemoveClient(late);  // its link drops without a goodbye
    sim.Step(3);
    // The exact list also shows that the three players already present are not announced again,
    // and that a dropped link is reported just like a departure.
    EXPECT_EQ(seen, (std::vector<std::string>{"in Late", "out Late"}));
    EXPECT_EQ(sim.Net(0).Room()->PlayerCount(), 3);
    const auto players = sim.Net(2).PlayerList();
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0]->NickName, "P0") << "players are in room order";
    EXPECT_EQ(players[2]->NickName, "P2");
}

}  // namespace
}  // namespace skirmish::sim
