#pragma once
// The one way into a match: once in a room, incoming traffic waits while the map named by the
// room's "LevelName" loads over frames; the map's game manager resumes delivery. The lobby and
// the simulated clients of the headless match and the tests all enter through here.
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"

#include <string>
#include <string_view>

namespace skirmish {

struct RoomMapLoad {
    std::string map;
    platform::AsyncSceneLoad load;
};

// Pauses delivery and starts loading the joined room's map.
RoomMapLoad BeginRoomMapLoad(platform::Runtime& runtime, platform::NetworkClient& net);
// The map could not be entered (`why` ends the log line): delivery resumes and the room is left.
void AbandonRoomMap(const RoomMapLoad& entry, platform::NetworkClient& net,
                    std::string_view why = "could not be loaded");
// A map the game can play carries the match systems (its game manager).
bool IsPlayableMap(platform::Scene& scene);

}  // namespace skirmish
