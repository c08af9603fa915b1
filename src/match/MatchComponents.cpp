/*
 * Binds each match component type to the name that content files use for it, then lets the HUD add
 * its own types to the same registry.
 */
#include "match/MatchComponents.h"

#include "hud/HudComponents.h"
#include "match/kx_GameFinish.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoomSettings.h"
#include "match/kx_RoundTime.h"
#include "match/kx_SpawnPoint.h"
#include "match/kx_UpdateManager.h"

namespace skirmish {

void RegisterMatchComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_UpdateManager>("kx_UpdateManager");
    registry.Register<kx_GameManager>("kx_GameManager");
    registry.Register<kx_SpawnPoint>("kx_SpawnPoint");
    registry.Register<kx_RoomSettings>("kx_RoomSettings");
    registry.Register<kx_RoundTime>("kx_RoundTime");
    registry.Register<kx_GameFinish>("kx_GameFinish");
    registry.Register<kx_RoomMenu>("kx_RoomMenu");
    // HUD types are added here, so a caller needs just this one call for both groups.
    RegisterHudComponents(registry);
}

}  // namespace skirmish
