// The real relay program on 127.0.0.1 and client runtimes linked to it over UDP.
#include "e2e/RelayE2EFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace skirmish::e2e {
namespace {

// Takes the relay process and two or three client runtimes through a room's life, a peer that
// sends garbage, and a relay that stops while a player is in a room. Connected yields a client's
// index in the harness, and sim.Net(i) is then that client's network side. What one client does
// shows at another after frames have been stepped, so checks on remote state wait in Until. Each
// test ends the relay with Stop, which gives 0 for a clean exit, and two of them then search its
// log.
TEST_F(RelayE2E, RoomLifeAcrossProcesses) {
    const std::size_t a = Connected("Ann");
    const std::size_t b = Connected("Bob");
    sim.Net(a).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(a).InRoom(); }));
    Join(b, "Arena");
    EXPECT_TRUE(sim.Net(a).IsMasterClient());

    sim.Net(a).SetRoomProperties({{"RoomFrienlyFire", true}});
    sim.Net(b).SetLocalPlayerProperties({{"Team", 2}});
    const platform::ActorNumber bob = sim.Net(b).LocalActor();
    // The two updates travel in opposite directions and may land in either order, so one wait
    // covers both.
    ASSERT_TRUE(Until([&] {
        const platform::NetPlayer* seen = sim.Net(a).Player(bob);
        return sim.Net(b).Room()->Property("RoomFrienlyFire") && seen && seen->Property("Team");
    })) << "properties did not cross";
    EXPECT_EQ(*sim.Net(b).Room()->Property("RoomFrienlyFire"), Variant(true));
    EXPECT_EQ(*sim.Net(a).Player(bob)->Property("Team"), Variant(2));

    auto box = sim.With(a, [&] { return sim.Net(a).Instantiate("Box", {1, 2, 3}, glm::quat(1, 0, 0, 0)); });
    ASSERT_TRUE(box);
    const int viewId = box->GetComponent<platform::NetworkView>()->ViewID();
    // Called before Cat connects, so she can have it only from what the relay kept for late
    // joiners.
    sim.With(a, [&] {
        box->GetComponent<platform::NetworkView>()->Rpc("Note", RpcTarget::AllBuffered, {"kept"});
    });

    const std::size_t c = Connected("Cat");
    Join(c, "Arena");
    ASSERT_TRUE(Until([&] {
        // The recorder is null until the object exists on Cat's side, and the call may come after
        // it, so both are awaited before front() is read.
        auto* recorder = RecorderOf(sim.Net(c), viewId);
        return recorder && !recorder->calls.empty();
    })) << "the late joiner saw neither the object nor its buffered call";
    const auto& call = RecorderOf(sim.Net(c), viewId)->calls.front();
    EXPECT_EQ(call.text, "\"kept\"");
    EXPECT_EQ(call.sender, sim.Net(a).LocalActor()) << "the relay stamps the sender";

    sim.Net(a).Disconnect();
    // Three players less Ann leaves two. Each client learns of the departure separately, so Bob's
    // new role and Cat's count are both awaited.
    ASSERT_TRUE(Until([&] { return sim.Net(b).IsMasterClient() && sim.Net(c).Room()->PlayerCount() == 2; }))
        << "the master client did not switch when its client left";
    EXPECT_EQ(sim.Net(c).MasterClient()->ActorNumber, bob);

    sim.Net(b).Disconnect();
    sim.Net(c).Disconnect();
    EXPECT_EQ(relay.Stop(), 0) << "the relay did not stop cleanly on SIGTERM:\n" << relay.Output();
    EXPECT_NE(relay.Output().find("Room \"Arena\" created"), std::string::npos) << relay.Output();
    EXPECT_NE(relay.Output().find("Room \"Arena\" closed"), std::string::npos) << relay.Output();
}

TEST_F(RelayE2E, APeerSendingGarbageIsCutOffAndOthersPlayOn) {
    const std::size_t a = Connected("Ann");
    sim.Net(a).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(a).InRoom(); }));

    auto rogue = platform::ConnectEnet(Endpoint());
    ASSERT_NE(rogue, nullptr);
    std::vector<platform::Bytes> ignored;
    const platform::Bytes garbage{0xc1, 0xff, 0x00};
    // Bounded: the relay's limit is far below this, and the link ends long before.
    for (int i = 0; i < 200 && rogue->IsOpen(); ++i) {
        rogue->Send(garbage, i % 2 ? platform::Channel::Reliable : platform::Channel::Unreliable);
        rogue->Receive(0.0, ignored);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Until([&] {
        // The harness does not step this link, so the wait itself must call Receive before it
        // looks at IsOpen.
        rogue->Receive(0.0, ignored);
        return !rogue->IsOpen();
    })) << "the relay kept a peer that sends nothing but garbage";

    const std::size_t b = Connected("Bob");
    Join(b, "Arena");
    EXPECT_EQ(sim.Net(a).Room()->PlayerCount(), 2);
    // Zero shows that none of the garbage was passed on to Ann.
    EXPECT_EQ(sim.Net(a).BadPackets(), 0u);
    EXPECT_EQ(sim.Net(a).State(), ClientState::Joined);
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(relay.Output().find("Relay disconnects connection"), std::string::npos) << relay.Output();
}

TEST_F(RelayE2E, ClientsHearOfTheRelayStopping) {
    const std::size_t a = Connected("Ann");
    sim.Net(a).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(a).InRoom(); }));
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_TRUE(Until([&] { return !sim.Net(a).IsConnected(); }))
        << "a stopped relay tells its clients rather than leaving them to time out";
    EXPECT_EQ(sim.Net(a).LastDisconnectCause(), platform::DisconnectCause::ConnectionLost);
    EXPECT_FALSE(sim.Net(a).InRoom());
}

}  // namespace
}  // namespace skirmish::e2e
