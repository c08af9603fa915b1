#pragma once
// The one place where a landing hands its damage to the player's health. The player's damage
// component implements FallDamageReceiver; until a player has one, the damage is logged once
// per runtime and skipped.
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
