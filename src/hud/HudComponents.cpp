/*
 * Registers the HUD's component types with the registry it is given, each under a string spelled
 * exactly like its class. Nothing is created here and no state is kept. One header can supply
 * several types: HudNotices.h brings kx_KillFeedUI, kx_LocalKillUI and kx_UILeftNotifier. A new
 * HUD component needs its own Register call here, with its header included above.
 */
#include "hud/HudComponents.h"

#include "hud/HudNotices.h"
#include "hud/kx_ClampIcon.h"
#include "hud/kx_DrawName.h"
#include "hud/kx_KillCamUI.h"
#include "hud/kx_KillFeed.h"
#include "hud/kx_KillNotifier.h"
#include "hud/kx_PlayerScoreboardUI.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UCrosshair.h"
#include "hud/kx_UIReferences.h"

namespace skirmish {

void RegisterHudComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_UIReferences>("kx_UIReferences");
    registry.Register<kx_KillFeed>("kx_KillFeed");
    registry.Register<kx_KillFeedUI>("kx_KillFeedUI");
    registry.Register<kx_LocalKillUI>("kx_LocalKillUI");
    registry.Register<kx_UILeftNotifier>("kx_UILeftNotifier");
    registry.Register<kx_KillNotifierManager>("kx_KillNotifierManager");
    registry.Register<kx_KillNotifier>("kx_KillNotifier");
    registry.Register<kx_PlayerScoreboardUI>("kx_PlayerScoreboardUI");
    registry.Register<kx_PlayerUIBank>("kx_PlayerUIBank");
    registry.Register<kx_UCrosshair>("kx_UCrosshair");
    registry.Register<kx_UCrosshairInfo>("kx_UCrosshairInfo");
    registry.Register<kx_KillCamUI>("kx_KillCamUI");
    registry.Register<kx_DrawName>("kx_DrawName");
    registry.Register<kx_ClampIcon>("kx_ClampIcon");
}

}  // namespace skirmish
