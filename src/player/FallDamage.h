#pragma once
// The one place where a landing hands its damage to the player's health: the avatar's damage
// manager receives it. An object without one (a test body, a spectator) logs the damage once
// per runtime and skips it.
#include "platform/core/SceneObject.h"

namespace skirmish {

class FallDamageReceiver {
public:
    virtual ~FallDamageReceiver() = default;
    // `percent` of full health, as the movement controller measured the fall.
    virtual void GetFallDamage(float percent) = 0;
};

// Percent of full health for a fall of `distance` units; 0 up to the safe distance.
float FallDamagePercent(float distance, float safeDistance, float deathDistance);

// Calls the receiver on the player's object or below it; false when there is none.
bool ApplyFallDamage(platform::SceneObject& player, float percent);

}  // namespace skirmish
