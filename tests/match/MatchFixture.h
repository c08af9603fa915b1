/*
 * Drives a simulated match for the tests, from adding clients to reading what each one sees. Enter
 * must come first: it adds, connects and places a client in the room, and the accessors below it
 * dereference objects that exist only once the map is running. Those accessors go through On,
 * which runs code as one chosen client, because every client has its own set of match singletons.
 * Clients are addressed by their index in the simulation, and time moves only when the simulation
 * is stepped.
 */
#pragma once
// A room of several clients in the test arena, entered the way the lobby enters a match.
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/MatchSimulation.h"
#include "match/PropertiesKeys.h"
#include "match/RoomCreation.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoomSettings.h"
#include "match/kx_RoundTime.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerDamageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace skirmish::testing {

// Tests fill this by position, for example {GameMode::TDM, 300, RoundStyle::Rounds, false, 5} for
// a limit of 5 kills, so moving or inserting a field silently changes their meaning. The round
// time is in seconds.
struct RoomSetup {
    GameMode mode = GameMode::TDM;
    int roundTime = 60;
    RoundStyle style = RoundStyle::Rounds;
    bool autoTeam = false;
    int maxKills = 0;
    int maxPlayers = 6;
    bool withBots = false;
    std::string map = "TestArena";
    int maxPing = 100;
};

class MatchFixture {
public:
    explicit MatchFixture(std::uint64_t seed = 1) : sim(WithSeed(seed)) {}
    explicit MatchFixture(MatchSimulation::Options options) : sim(std::move(options)) {}

    static MatchSimulation::Options WithSeed(std::uint64_t seed) {
        MatchSimulation::Options options;
        options.seed = seed;
        return options;
    }

    static RoomSettings Settings(const RoomSetup& setup) {
        RoomSettings room;
        room.timeRoom = setup.roundTime;
        room.mode = setup.mode;
        room.levelName = setup.map;
        room.customSceneName = setup.map;
        room.roundStyle = setup.style;
        room.autoTeam = setup.autoTeam;
        room.maxKills = setup.maxKills;
        room.maxPlayers = setup.maxPlayers;
        room.withBots = setup.withBots;
        room.maxPing = setup.maxPing;
        return room;
    }

    // Adds a client, connects it and brings it into the room (client 0 creates the room).
    std::size_t Enter(const RoomSetup& setup) {
        // The counter never goes down, so names stay unique after a client is removed: three
        // entries, one removal and another entry give P3, not a second P2.
        const std::size_t i = sim.AddClient("P" + std::to_string(m_named++));
        EXPECT_TRUE(sim.Connect(i)) << "client " << i << " did not connect";
        // Only client 0 uses the setup; a joiner gets the settings the room was created with.
        const bool entered = i == 0 ? sim.CreateRoom(i, "Arena", Settings(setup)) : sim.JoinRoom(i, "Arena");
        EXPECT_TRUE(entered) << "client " << i << " did not enter the match";
        EXPECT_FALSE(sim.MapFailed()) << "client " << i << " could not play the map";
        sim.Step(5);
        return i;
    }

    // decltype(auto) hands back exactly what With returns, so a reference stays a reference.
    template <typename F>
    decltype(auto) On(std::size_t i, F&& action) {
        return sim.With(i, std::forward<F>(action));
    }
    kx_GameManager& Manager(std::size_t i) {
        // The lookup happens inside On so that it finds client i's instance. It must exist, as the
        // pointer is dereferenced unchecked.
        return *On(i, [] { return kx_GameManager::Instance(); });
    }
    kx_RoundTime& Clock(std::size_t i) {
        return *On(i, [] { return kx_RoundTime::Instance(); });
    }
    kx_RoomMenu& Menu(std::size_t i) {
        return *On(i, [] { return kx_RoomMenu::Instance(); });
    }
    kx_RoomSettings& Settings(std::size_t i) {
        return *On(i, [] { return kx_RoomSettings::Instance(); });
    }
    kx_UIReferences& Hud(std::size_t i) {
        return *On(i, [] { return kx_UIReferences::Instance(); });
    }
    // The network view id of `owner`'s avatar, -1 while it has none.
    int AvatarViewId(std::size_t owner) {
        platform::SceneObject* avatar = Manager(owner).OurPlayer.Get();
        return avatar ? avatar->GetComponent<platform::NetworkView>()->ViewID() : -1;
    }
    // Client `viewer`'s copy of `owner`'s avatar.
    kx_PlayerDamageManager* AvatarCopy(std::size_t owner, std::size_t viewer) {
        // The id is read on the owner's side and looked up on the viewer's, so the result is null
        // until the avatar has reached the viewer.
        platform::NetworkView* view = sim.Net(viewer).FindView(AvatarViewId(owner));
        return view ? view->Object().GetComponent<kx_PlayerDamageManager>() : nullptr;
    }
    // As the team buttons do: through the HUD, which closes the team choice.
    void JoinTeam(std::size_t i, int id) {
        On(i, [&] { Hud(i).JoinTeam(id); });
    }
    // Two players in a team room, one in each team; tells whether both got their characters.
    bool TwoPlayersInPlay() {
        const RoomSetup room{GameMode::TDM, 300};
        Enter(room);
        Enter(room);
        JoinTeam(0, 1);
        JoinTeam(1, 2);
        return sim.StepUntil([&] { return Manager(0).OurPlayer && Manager(1).OurPlayer; });
    }
    std::string TeamOf(std::size_t viewer, std::size_t player) {
        return On(viewer, [&] {
            // Reads the viewer's own record of the player, so it also shows whether the team
            // property has arrived. "?" means the viewer does not know the player, unlike "None",
            // which is a player without a team.
            const platform::NetPlayer* p = sim.Net(viewer).Player(sim.Net(player).LocalActor());
            return p ? MatchRoom::PlayerText(*p, PropertiesKeys::TeamKey) : std::string("?");
        });
    }
    bool AllFinished() {
        for (std::size_t i = 0; i < sim.Count(); ++i) {
            if (!Clock(i).isFinish) return false;
        }
        return true;
    }

    MatchSimulation sim;

private:
    int m_named = 0;
};

}  // namespace skirmish::testing
