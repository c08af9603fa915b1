#pragma once
// When footsteps fall: a phase advanced every physics step at a rate chosen from the movement
// state, with a step at each crest and trough of its sine, feet alternating. The weapon bob
// of the first-person view runs this cadence; the controller runs its own until one exists.
#include "match/MatchTypes.h"

namespace skirmish {

struct FootstepCadence {
    float walkMultiplier = 1.0f;
    float runMultiplier = 1.0f;
    float idleRate = 0.05f;
    float phase = 0.0f;
    float rate = 0.0f;
    bool rightFoot = false;

    // Advances one physics step; true when a footstep falls now.
    bool Advance(PlayerState state, float speed, float velocityMagnitude);
};

}  // namespace skirmish
