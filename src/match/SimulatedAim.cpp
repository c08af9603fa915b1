/*
 * Works out the timing and inaccuracy of a simulated person's hands: limited view turns, an aim
 * error that decays, a fire button held in bursts, and the choice to reload. Nothing here touches
 * the scene; callers pass in the frame time and random source.
 */
#include "match/SimulatedAim.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {

float WrapDegrees(float degrees) {
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 270 becomes -90, and -180 becomes 180.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped <= -180.0f) wrapped += 360.0f;
    if (wrapped > 180.0f) wrapped -= 360.0f;
    return wrapped;
}

float TurnStep(float current, float goal, float rate, float dt) {
    // The floor of 0 keeps the clamp's lower bound from exceeding its upper one. Turning from 350
    // to 10 at rate 240 with dt 0.1 has a gap of 20 within a limit of 24, so the step is 20.
    const float limit = std::max(0.0f, rate * dt);
    return std::clamp(WrapDegrees(goal - current), -limit, limit);
}

void AimError::Acquire(platform::Random& rng) {
    m_offset = rng.InsideUnitCircle() * m_skill.startError;
}

void AimError::Update(float dt, bool onTarget, platform::Random& rng) {
    if (!onTarget || dt <= 0.0f) return;
    // Decay by half-life does not depend on the frame rate: at the default 0.35, one step of 0.35
    // s or ten of 0.035 s both halve the error. A half-life of 0 removes it at once.
    const float keep = m_skill.errorHalfLife > 0.0f ? std::exp2(-dt / m_skill.errorHalfLife) : 0.0f;
    m_offset *= keep;
    // The hand never holds perfectly still: once settled the aim wanders within the wobble.
    const float floor = m_skill.steadyError;
    if (Size() < floor) {
        m_offset += rng.InsideUnitCircle() * floor * 0.25f;
        if (Size() > floor) m_offset = glm::normalize(m_offset) * floor;
    }
}

float AimError::Size() const {
    return glm::length(m_offset);
}

bool BurstTrigger::Update(float dt, bool aimed, platform::Random& rng) {
    // The time runs down even off target, so after a long wait the first aimed frame starts a
    // burst at once. When the aim slips mid-burst, the rest of that burst has to pass before
    // firing can resume.
    m_left -= dt;
    if (!aimed) {
        m_held = false;
        return false;
    }
    if (m_left > 0.0f) return m_held;
    m_held = !m_held;
    m_left = m_held ? rng.Range(m_skill.burstMin, m_skill.burstMax)
                    : rng.Range(m_skill.pauseMin, m_skill.pauseMax);
    return m_held;
}

bool ShouldReload(int inMagazine, int magazineSize, int reserve, bool reloading, bool enemyInSight,
                  float lowShare) {
    if (reloading || reserve <= 0 || inMagazine >= magazineSize) return false;
    // An empty magazine is tested before the enemy, so it reloads even in a fight. With 30 rounds
    // and a share of 0.5, 15 left reloads and 16 does not.
    if (inMagazine <= 0) return true;
    if (enemyInSight) return false;
    return static_cast<float>(inMagazine) <= lowShare * static_cast<float>(magazineSize);
}

}  // namespace skirmish
