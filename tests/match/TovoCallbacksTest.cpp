/*
 * Checks that a kx_TovoCallbacks component passes the network notifications of its own client on
 * as events that stay within one runtime. A Listener subscribes to those events and turns what it
 * hears into short strings. The tests drive rooms and properties through the simulation harness,
 * step it so that the messages arrive, and compare the strings in order.
 */
#include "match/kx_TovoCallbacks.h"
#include "platform/core/Scene.h"
#include "sim/SimHarness.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

// Subscribes to the five events in one runtime and writes down what it hears.
struct Listener {
    std::vector<std::string> heard;
    std::vector<platform::SubscriptionId> ids;
    void Attach() {
        ids = {
            kx_TovoCallbacks::PlayerPropertiesUpdate().Subscribe(
                [this](const platform::NetPlayer& p, const platform::PropertyMap& changed) {
                    // The size of the changed set is recorded, so Team and Kills sent in one call
                    // give a single "props P1 2".
                    heard.push_back("props " + p.NickName + " " + std::to_string(changed.size()));
                }),
            kx_TovoCallbacks::PlayerLeftRoom().Subscribe(
                [this](const platform::NetPlayer& p) { heard.push_back("left " + p.NickName); }),
            kx_TovoCallbacks::PlayerEnteredRoom().Subscribe(
                [this](const platform::NetPlayer& p) { heard.push_back("entered " + p.NickName); }),
            kx_TovoCallbacks::RoomPropertiesUpdate().Subscribe([this](const platform::PropertyMap& changed) {
                heard.push_back("room " + std::to_string(changed.size()));
            }),
            kx_TovoCallbacks::LeftRoom().Subscribe([this] { heard.push_back("we left"); })};
    }
};

TEST(TovoCallbacks, ForwardsTheFiveNotificationsIntoItsOwnRuntimeOnly) {
    // The listeners outlive the clients, which still speak as they disconnect.
    Listener first;
    Listener second;
    sim::SimHarness::Options options;
    options.clients = 2;
    options.registrars = {&RegisterTovoComponents};
    sim::SimHarness sim(options);
    for (std::size_t i = 0; i < 2; ++i) {
        // Subscribe names no runtime. Running inside With is what ties first to client 0 and
        // second to client 1.
        sim.With(i, [&] {
            sim.Runtime(i).GetScene().CreateObject("Callbacks").AddComponent<kx_TovoCallbacks>();
            (i == 0 ? first : second).Attach();
        });
    }
    ASSERT_TRUE(sim.Connect(0, "P0") && sim.Connect(1, "P1"));
    ASSERT_TRUE(sim.Create(0, "Arena"));
    ASSERT_TRUE(sim.Join(1, "Arena"));
    sim.Step(2);
    sim.Net(1).SetLocalPlayerProperties({{"Team", "Delta"}, {"Kills", 0}});
    sim.Net(0).SetRoomProperties({{"Team1Score", 0}});
    sim.Step(3);
    sim.Net(1).LeaveRoom();
    sim.Step(3);

    // Client 0 was in the room first, so it hears P1 enter and later leave. Client 1 gets no
    // "entered" or "left" line about itself, just "we left".
    EXPECT_EQ(first.heard, (std::vector<std::string>{"entered P1", "props P1 2", "room 1", "left P1"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"props P1 2", "room 1", "we left"}));
}

TEST(TovoCallbacks, ADisabledForwarderIsSilent) {
    Listener listener;
    sim::SimHarness::Options options;
    options.clients = 1;
    sim::SimHarness sim(options);
    sim.With(0, [&] {
        auto& callbacks =
            sim.Runtime(0).GetScene().CreateObject("Callbacks").AddComponent<kx_TovoCallbacks>();
        // The component stays in the scene but is disabled before the connection. The same
        // property change that gives "room 1" in the test above must now leave no entry.
        callbacks.SetEnabled(false);
        listener.Attach();
    });
    ASSERT_TRUE(sim.Connect(0, "P0"));
    ASSERT_TRUE(sim.Create(0, "Arena"));
    sim.Net(0).SetRoomProperties({{"Team1Score", 0}});
    sim.Step(3);
    EXPECT_TRUE(listener.heard.empty());
}

}  // namespace
}  // namespace skirmish
