/*
 * Turns a fall distance into a percent of health and hands it to the receiver found on the player.
 */
#include "player/FallDamage.h"

#include "platform/core/Log.h"
#include "platform/core/RuntimeLocal.h"

namespace skirmish {
namespace {

platform::RuntimeLocal<bool> g_warnedNoReceiver;

}  // namespace

float FallDamagePercent(float distance, float safeDistance, float deathDistance) {
    if (!(distance > safeDistance) || deathDistance <= 0.0f) return 0.0f;
    // The whole fall counts, not just the part beyond the safe distance: 12 units with safe 5 and
    // death 20 give 60. Longer falls can exceed 100.
    return distance / deathDistance * 100.0f;
}

bool ApplyFallDamage(platform::SceneObject& player, float percent) {
    if (FallDamageReceiver* receiver = player.GetComponentInChildren<FallDamageReceiver>(true)) {
        receiver->GetFallDamage(percent);
        return true;
    }
    bool& warned = g_warnedNoReceiver.Get(player.GetRuntime());
    if (!warned) {
        warned = true;
        platform::LogInfo("Fall damage of {:.1f} skipped: the player has no damage component", percent);
    }
    return false;
}

}  // namespace skirmish
