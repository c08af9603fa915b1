#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

// Component types of the lobby that content files may name: kx_Lobby, kx_RoomInfo,
// kx_TovoStatistics, kx_TovoGame and LobbyControl.
void RegisterLobbyComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
