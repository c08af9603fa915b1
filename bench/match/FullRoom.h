#pragma once
// A room of `players` clients on Outpost for a ten-minute round, entered one by one the way the
// lobby enters a match, every other player in Delta and the rest in Recon.
#include "match/MatchSimulation.h"
#include "match/kx_RoomMenu.h"

#include <string>

namespace skirmish::bench {

inline bool EnterFullRoom(MatchSimulation& sim, int players) {
    RoomSettings room;
    room.levelName = "Outpost";
    room.customSceneName = "Outpost";
    room.timeRoom = 600;
    room.maxPlayers = players;
    bool ok = true;
    for (int i = 0; i < players; ++i) {
        const std::size_t client = sim.AddClient("P" + std::to_string(i));
        ok &= sim.Connect(client);
        ok &= i == 0 ? sim.CreateRoom(client, "Bench", room) : sim.JoinRoom(client, "Bench");
        sim.Step(2);
    }
    for (int i = 0; i < players; ++i) {
        sim.With(i, [&] {
            if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->JoinTeam(i % 2 + 1);
        });
    }
    return ok;
}

}  // namespace skirmish::bench
