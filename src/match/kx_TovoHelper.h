#pragma once
// Base of most match components: connection, ownership, team and game-mode questions.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {
class NetworkClient;
class NetworkView;
}  // namespace skirmish::platform

namespace skirmish {

class kx_TovoHelper : public platform::Component {
public:
    GameMode mGameMode = GameMode::FFA;
    bool GameModeDownloaded = false;
    // Scratch list rebuilt by GetPlayersInTeam.
    std::vector<const platform::NetPlayer*> PlayerList;

    // Connected to the service in any state but created and disconnected, or offline.
    bool isConnected() const;
    // Connected and in a room.
    bool isRoomReady() const;
    // The local player's "Team" text; none when absent.
    std::optional<std::string> myTeam() const;
    // The local player's nickname; "None" without a local player or a connection.
    std::string LocalName() const;
    // The player's "Team" text; none for a missing player or without connection.
    std::optional<std::string> GetTeam(const platform::NetPlayer* player) const;
    // Recon and Delta by name; everything else, a missing player included, is All.
    Team GetTeamEnum(const platform::NetPlayer* player) const;
    // The room's mode, read once per component and kept (FFA outside a room, not kept).
    GameMode GetGameMode();
    bool isOneTeamMode() { return GetGameMode() == GameMode::FFA; }
    // Players whose "Team" text equals `team`; rebuilds PlayerList.
    const std::vector<const platform::NetPlayer*>& GetPlayersInTeam(std::string_view team);

    // The network view of this component: on its object or the nearest parent.
    platform::NetworkView* photonView() const;
    // The view is the local player's, or this is the master client and the owner is gone.
    bool isMine() const;
    platform::SceneObject* FindPlayerRoot(int viewId) const;
    platform::NetworkView* FindPlayerView(int viewId) const;
    // The view on the object itself, else the first one among its children.
    static platform::NetworkView* GetTovoView(const platform::SceneObject& object);
    // The scene object named like the player's nickname.
    platform::SceneObject* FindTovoPlayer(const platform::NetPlayer& player) const;

    platform::Transform& Root() const { return GetTransform().Root(); }
    platform::Transform* Parent() const { return GetTransform().Parent(); }

protected:
    // The client of this component's runtime, if the runtime has one.
    platform::NetworkClient* Client() const;
};

}  // namespace skirmish
