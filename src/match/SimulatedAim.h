#pragma once
// The reflexes of a simulated person, kept apart from the scene so they read (and test) on
// their own: how fast a thumb turns the view, how far off the first aim at a new target is and
// how it settles, when the fire button is held, and when a magazine is worth reloading.
#include "platform/core/Random.h"

#include <glm/vec2.hpp>

namespace skirmish {

struct SimulatedSkill {
    // Degrees per second the view turns at most, sideways and up or down.
    float turnRate = 240.0f;
    float pitchRate = 160.0f;
    // The first aim at a new target is off by up to this many degrees...
    float startError = 8.0f;
    // ...and halves every this many seconds while the target stays in sight...
    float errorHalfLife = 0.35f;
    // ...down to the wobble of a steady hand.
    float steadyError = 0.5f;
    // Bursts and the pauses between them, in seconds.
    float burstMin = 0.2f;
    float burstMax = 0.6f;
    float pauseMin = 0.15f;
    float pauseMax = 0.5f;
    // Out of a fight, a magazine at or below this share of its size is reloaded.
    float reloadShare = 0.5f;
};

// Wraps an angle in degrees into (-180, 180].
float WrapDegrees(float degrees);

// How far to turn this frame from `current` towards `goal` (degrees; the short way round),
// never more than `rate` × `dt`.
float TurnStep(float current, float goal, float rate, float dt);

// The aim's offset from the target, in degrees (x sideways, y up).
class AimError {
public:
    explicit AimError(const SimulatedSkill& skill) : m_skill(skill) {}

    // A new target: the aim starts off by up to the starting error, in a random direction.
    void Acquire(platform::Random& rng);
    // On target the error settles towards the steady wobble; out of sight it stays as it is,
    // so a target that ducks and comes back is met with the aim it left.
    void Update(float dt, bool onTarget, platform::Random& rng);
    glm::vec2 Offset() const { return m_offset; }
    float Size() const;

private:
    SimulatedSkill m_skill;
    glm::vec2 m_offset{0.0f};
};

// The fire button of a person who shoots in bursts: held for a while, let go for a while,
// and never held while the aim is not on a target.
class BurstTrigger {
public:
    explicit BurstTrigger(const SimulatedSkill& skill) : m_skill(skill) {}

    // Whether the button is held this frame.
    bool Update(float dt, bool aimed, platform::Random& rng);
    bool Held() const { return m_held; }

private:
    SimulatedSkill m_skill;
    bool m_held = false;
    float m_left = 0.0f;  // of the burst while held, of the pause while not
};

// Whether to press reload now. A full magazine, an empty reserve or a reload under way never
// reloads; in sight of an enemy only an empty magazine does (reloading mid-fight loses it);
// otherwise a magazine at or below `lowShare` of its size does.
bool ShouldReload(int inMagazine, int magazineSize, int reserve, bool reloading, bool enemyInSight,
                  float lowShare);

}  // namespace skirmish
