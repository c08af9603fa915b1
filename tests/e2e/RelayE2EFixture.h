#pragma once
// The real relay program on 127.0.0.1 and client runtimes linked to it over UDP.
#include "e2e/RelayProcess.h"
#include "platform/core/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "sim/SimFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace skirmish::e2e {

using platform::ClientState;
using platform::RpcTarget;
using platform::Variant;
using sim::RecorderOf;

class RelayE2E : public ::testing::Test {
protected:
    explicit RelayE2E(const std::vector<std::string>& relayArgs = {},
                      const std::vector<platform::ComponentRegistrar>& components = {})
        : relay(relayArgs), sim(WithComponents(components)) {}
    static sim::SimHarness::Options WithComponents(
        const std::vector<platform::ComponentRegistrar>& components) {
        sim::SimHarness::Options options = sim::SimOptions(0);
        options.registrars.insert(options.registrars.end(), components.begin(), components.end());
        return options;
    }
    void SetUp() override {
        ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
        sim.WriteTemplate("Box", sim::kBoxTemplate);
    }

    platform::EnetEndpoint Endpoint() const { return {"127.0.0.1", relay.Port()}; }

    // Frames run on the wall clock here: the packets really travel. `alongside` runs each
    // frame too, for traffic of the test's own.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            if (alongside) alongside();
            sim.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::size_t Connected(const std::string& nickName, const std::string& staffPassword = "") {
        const std::size_t i = sim.AddClient();
        platform::ConnectSettings settings;
        settings.NickName = nickName;
        settings.UserId = nickName;
        settings.StaffPassword = staffPassword;
        EXPECT_TRUE(sim.Net(i).Connect(platform::ConnectEnet(Endpoint()), settings));
        EXPECT_TRUE(Until([&] { return sim.Net(i).State() == ClientState::ConnectedToMaster; }))
            << nickName << " never connected";
        return i;
    }
    void Join(std::size_t i, const std::string& room) {
        sim.Net(i).JoinRoom(room);
        ASSERT_TRUE(Until([&] { return sim.Net(i).InRoom(); })) << "client " << i << " could not join";
    }

    // Everyone named connects, the first creates the room and the others join it; the clients
    // in that order, or none (with a failure) when one could not get in.
    std::vector<std::size_t> InOneRoom(const std::vector<std::string>& names,
                                       const std::string& room = "Arena") {
        std::vector<std::size_t> clients;
        for (const std::string& name : names) clients.push_back(Connected(name));
        sim.Net(clients.front()).CreateRoom(room, {});
        if (!Until([&] { return sim.Net(clients.front()).InRoom(); })) {
            ADD_FAILURE() << names.front() << " could not create " << room;
            return {};
        }
        for (std::size_t i = 1; i < clients.size(); ++i) {
            sim.Net(clients[i]).JoinRoom(room);
            if (!Until([&] { return sim.Net(clients[i]).InRoom(); })) {
                ADD_FAILURE() << names[i] << " could not join " << room;
                return {};
            }
        }
        return clients;
    }

    // Ann creates a room and Bob joins it; false, with a failure, when either cannot.
    bool TwoInARoom(std::size_t& ann, std::size_t& bob, const std::string& room = "Arena") {
        ann = Connected("Ann");
        sim.Net(ann).CreateRoom(room, {});
        if (!Until([&] { return sim.Net(ann).InRoom(); })) {
            ADD_FAILURE() << "Ann could not create " << room;
            return false;
        }
        bob = Connected("Bob");
        sim.Net(bob).JoinRoom(room);
        if (!Until([&] { return sim.Net(bob).InRoom(); })) {
            ADD_FAILURE() << "Bob could not join " << room;
            return false;
        }
        return true;
    }

    RelayProcess relay;
    sim::SimHarness sim;
    std::function<void()> alongside;
};

}  // namespace skirmish::e2e
