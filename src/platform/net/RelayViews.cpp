// When the id of a destroyed view may be used again. A client that still knew the old object
// may have calls for it in flight; once it has applied the destroy (and said so on the same
// ordered channel) nothing of it can follow. When every player who got the destroy has said
// so, the id goes back to the actor whose range it is in.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <algorithm>

namespace skirmish::platform {

using wire::Msg;

void RelayCore::TrackRelease(Room& room, int viewId, ActorNumber destroyer) {
    const ActorNumber creator = viewId / kViewIdsPerActor;
    // Scene views are never reissued, and a creator that left has no use for its ids.
    if (creator == 0 || !FindPlayer(room, creator)) return;
    std::vector<ActorNumber> waiting;
    for (const Player& player : room.players) {
        if (player.actor != destroyer) waiting.push_back(player.actor);
    }
    if (waiting.empty()) return FinishRelease(room, viewId);
    room.releasing[viewId] = std::move(waiting);
}

void RelayCore::ConfirmDestroy(Room& room, int viewId, ActorNumber actor) {
    auto entry = room.releasing.find(viewId);
    // Also the answer to a destroy of a creator that left, or one no id waits on: nothing to do.
    if (entry == room.releasing.end()) return;
    std::erase(entry->second, actor);
    if (entry->second.empty()) FinishRelease(room, viewId);
}

void RelayCore::ForgetReleasesOf(Room& room, ActorNumber leaver) {
    std::vector<int> done;
    for (auto& [viewId, waiting] : room.releasing) {
        std::erase(waiting, leaver);
        if (waiting.empty() || viewId / kViewIdsPerActor == leaver) done.push_back(viewId);
    }
    for (int viewId : done) FinishRelease(room, viewId);
}

void RelayCore::FinishRelease(Room& room, int viewId) {
    room.releasing.erase(viewId);
    if (const ConnectionId creator = ConnectionOf(room, viewId / kViewIdsPerActor)) {
        SendTo(creator, Msg::ViewIdFreed, {viewId});
    }
}

}  // namespace skirmish::platform
