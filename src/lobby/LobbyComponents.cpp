/*
 * Ties the type names that content files use to the lobby's component classes. Each string must
 * match the content's spelling exactly, so changing one orphans existing content.
 */
#include "lobby/LobbyComponents.h"

#include "lobby/LobbyControl.h"
#include "lobby/kx_Lobby.h"
#include "lobby/kx_RoomInfo.h"
#include "lobby/kx_TovoGame.h"
#include "lobby/kx_TovoStatistics.h"

namespace skirmish {

void RegisterLobbyComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_Lobby>("kx_Lobby");
    registry.Register<kx_RoomInfo>("kx_RoomInfo");
    registry.Register<kx_TovoStatistics>("kx_TovoStatistics");
    registry.Register<kx_TovoGame>("kx_TovoGame");
    registry.Register<LobbyControl>("LobbyControl");
}

}  // namespace skirmish
