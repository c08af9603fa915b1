/*
 * Finds footsteps by sampling a sine once per call: a step falls when the sample lies near an
 * extreme and the foot flag shows the other foot fell last. The phase then moves on by the rate
 * chosen in the same call.
 */
#include "player/FootstepCadence.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace skirmish {

bool FootstepCadence::Advance(PlayerState state, float speed, float velocityMagnitude) {
    bool step = false;
    // Read before the advance, as the bob does.
    const float s = std::sin(phase);
    if (velocityMagnitude > 0.1f) {
        // The band above 0.97 covers about 0.49 radians of phase, so a larger rate can leap over
        // it.
        if (s >= 0.97f && !rightFoot) {
            rightFoot = true;
            step = true;
        } else if (s <= -0.97f && rightFoot) {
            rightFoot = false;
            step = true;
        }
    }
    if (idleRate == 0.0f) {
        rate = 0.0f;
    } else if (state == PlayerState::Running) {
        rate = speed * 0.03f * runMultiplier;
    } else if (state == PlayerState::Jumping) {
        // keeps the previous rate
    } else if (velocityMagnitude < 0.1f) {
        rate = idleRate;
    } else {
        rate = speed * 0.06f * walkMultiplier;
    }
    phase += rate;
    const float twoPi = glm::two_pi<float>();
    if (phase > twoPi) phase -= twoPi;
    return step;
}

}  // namespace skirmish
