/*
 * Records the latest HUD events in one object per runtime and passes them on to the scene's HUD
 * hub or crosshair. The methods here store their values before looking for a receiver, so the
 * state is right even when the scene has none.
 */
#include "player/PlayerDamageHud.h"

#include "hud/kx_UCrosshair.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/RuntimeLocal.h"

namespace skirmish {
namespace {

platform::RuntimeLocal<PlayerDamageHud> g_hud;

}  // namespace

PlayerDamageHud& PlayerDamageHud::Of(platform::Runtime& runtime) {
    return g_hud.Get(runtime);
}

void PlayerDamageHud::OnSpawnCount(int seconds) {
    spawnCount = seconds;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->OnSpawnCount(seconds);
}

void PlayerDamageHud::OnHit() {
    ++hits;
    if (kx_UCrosshair* crosshair = kx_UCrosshair::Instance()) crosshair->OnHit();
}

void PlayerDamageHud::OnKillCam(bool active, const std::string& killer, int gunID) {
    killCamActive = active;
    killCamKiller = killer;
    killCamGunID = gunID;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->OnKillCam(active, killer, gunID);
}

}  // namespace skirmish
