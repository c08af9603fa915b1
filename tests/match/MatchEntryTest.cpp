/*
 * Checks the step from a room on the relay to a map being played, for maps that work and maps that
 * do not. Clients are added and connected first, since creating or joining a room needs a
 * connected client. Each test then reads the outcome from the simulation, the network client and
 * the running scene.
 */
#include "match/MatchSimulation.h"
#include "match/RoomCreation.h"
#include "platform/core/Log.h"
#include "platform/nav/Navigation.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

// Both scene names are set to the same map; the other settings keep their defaults.
RoomSettings RoomOn(const std::string& map) {
    RoomSettings room;
    room.levelName = map;
    room.customSceneName = map;
    return room;
}

TEST(MatchEntry, AMapTheGameCannotPlayIsLeftWithDeliveryResumed) {
    struct Case {
        const char* map;
        const char* why;
    };
    // The menu scene loads fine but has no game manager to resume delivery.
    for (const Case& c : {Case{"Nowhere", "could not be loaded"}, Case{"MainMenu", "has no game manager"}}) {
        SCOPED_TRACE(c.map);
        MatchSimulation sim(MatchSimulation::Options{});
        sim.AddClient("P0");
        ASSERT_TRUE(sim.Connect(0));
        // The capture opens before CreateRoom because the error is logged during that call.
        platform::LogCapture capture;
        EXPECT_FALSE(sim.CreateRoom(0, "Arena", RoomOn(c.map)));
        EXPECT_TRUE(sim.MapFailed());
        EXPECT_TRUE(capture.Contains(platform::LogLevel::Error,
                                     "The map \"" + std::string(c.map) + "\" of the room " + c.why));
        EXPECT_FALSE(sim.Net(0).InRoom());
        // A queue left paused would hold back later messages, so leaving the room alone is not
        // enough.
        EXPECT_FALSE(sim.Net(0).QueuePaused());
    }
}

TEST(MatchEntry, ClientsEnterAPlayableMapAndShareOneNavigationMesh) {
    MatchSimulation sim(MatchSimulation::Options{});
    for (const char* name : {"P0", "P1"}) {
        const std::size_t i = sim.AddClient(name);
        ASSERT_TRUE(sim.Connect(i));
    }
    ASSERT_TRUE(sim.CreateRoom(0, "Arena", RoomOn("Outpost")));
    ASSERT_TRUE(sim.JoinRoom(1, "Arena"));
    sim.Step(2);  // the mesh is built when the map's objects start
    EXPECT_FALSE(sim.MapFailed());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sim.Runtime(i).GetScene().Name(), "Outpost");
        EXPECT_TRUE(sim.Runtime(i).System<platform::Navigation>().Ready());
    }
    // The first client built the mesh; the second read what it stored.
    EXPECT_FALSE(sim.Runtime(0).System<platform::Navigation>().LoadedFromCache());
    EXPECT_TRUE(sim.Runtime(1).System<platform::Navigation>().LoadedFromCache());
}

}  // namespace
}  // namespace skirmish
