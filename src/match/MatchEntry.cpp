/*
 * Starts the load of a joined room's map, and undoes that entry when it fails. BeginRoomMapLoad
 * pauses the network queue, so a caller must end with a map that resumes it or with
 * AbandonRoomMap.
 */
#include "match/MatchEntry.h"

#include "match/PropertiesKeys.h"
#include "match/kx_GameManager.h"
#include "platform/core/Log.h"

namespace skirmish {

RoomMapLoad BeginRoomMapLoad(platform::Runtime& runtime, platform::NetworkClient& net) {
    RoomMapLoad entry;
    if (const auto* room = net.Room()) {
        const platform::Variant* map = room->Property(PropertiesKeys::SceneNameKey);
        // A missing or non-text property leaves the name empty, and the load is still started.
        if (const std::string* name = map ? map->TryGet<std::string>() : nullptr) entry.map = *name;
    }
    // Everything that arrives while the map loads waits for the match scene to take it.
    net.SetQueuePaused(true);
    entry.load = runtime.Content().LoadSceneAsync(entry.map);
    return entry;
}

void AbandonRoomMap(const RoomMapLoad& entry, platform::NetworkClient& net, std::string_view why) {
    platform::LogError("The map \"{}\" of the room {}", entry.map, why);
    net.SetQueuePaused(false);
    net.LeaveRoom();
}

bool IsPlayableMap(platform::Scene& scene) {
    return scene.FindObjectOfType<kx_GameManager>(true) != nullptr;
}

}  // namespace skirmish
