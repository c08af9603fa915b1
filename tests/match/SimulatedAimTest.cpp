// The reflexes of a simulated player: the turn limit, the aim error that settles on target,
// the bursts of the fire button and the choice to reload.
#include "match/SimulatedAim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace skirmish {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(SimulatedAim, TurnStepsTheShortWayAndNoFasterThanTheRate) {
    struct Case {
        float current, goal, rate, dt, step;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 100.0f, 0.05f, 5.0f},      // limited
        {0.0f, 3.0f, 100.0f, 0.05f, 3.0f},       // reaches the goal, no overshoot
        {0.0f, -30.0f, 100.0f, 0.1f, -10.0f},    // either way
        {170.0f, -170.0f, 100.0f, 1.0f, 20.0f},  // across the back, not 340 the long way
        {-170.0f, 170.0f, 100.0f, 1.0f, -20.0f},
        {45.0f, 405.0f, 100.0f, 1.0f, 0.0f},  // a full turn away is already there
        {0.0f, 90.0f, 0.0f, 1.0f, 0.0f},      // no rate, no turn
        {0.0f, 90.0f, 100.0f, -1.0f, 0.0f},   // time never runs backwards into a turn
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TurnStep(c.current, c.goal, c.rate, c.dt), c.step, 1e-4f)
            << c.current << " -> " << c.goal << " at " << c.rate << "/s for " << c.dt << " s";
    }
}

TEST(SimulatedAim, TheErrorSettlesOnTargetAndWaitsOffIt) {
    const SimulatedSkill skill;
    platform::Random rng(5);
    for (int target = 0; target < 20; ++target) {
        AimError error(skill);
        error.Acquire(rng);
        EXPECT_LE(error.Size(), skill.startError + 1e-4f);
        const float start = error.Size();
        // Out of sight nothing changes.
        for (int f = 0; f < 30; ++f) error.Update(kFrame, false, rng);
        EXPECT_FLOAT_EQ(error.Size(), start);
        // One half-life on target halves it (the wobble aside).
        const int halfLife = static_cast<int>(std::round(skill.errorHalfLife / kFrame));
        for (int f = 0; f < halfLife; ++f) error.Update(kFrame, true, rng);
        EXPECT_LE(error.Size(), std::max(start * 0.55f, skill.steadyError) + 1e-4f);
        // Settled, the aim wanders within the wobble and no further.
        for (int f = 0; f < 180; ++f) {
            error.Update(kFrame, true, rng);
            if (f > 120) {
                EXPECT_LE(error.Size(), skill.steadyError + 1e-4f);
            }
        }
    }
}

TEST(SimulatedAim, TheTriggerFiresInBurstsOnlyWhileAimed) {
    SimulatedSkill skill;
    platform::Random rng(9);
    BurstTrigger trigger(skill);
    std::vector<float> bursts;
    std::vector<float> pauses;
    float run = 0.0f;
    bool held = false;
    for (int f = 0; f < 60 * 60; ++f) {
        // Every fourth second the aim is off the target.
        const bool aimed = (f / 60) % 4 != 3;
        const bool now = trigger.Update(kFrame, aimed, rng);
        if (!aimed) {
            EXPECT_FALSE(now) << "held off target at frame " << f;
        }
        if (now == held) {
            run += kFrame;
            continue;
        }
        // A run that an aim change cut short says nothing of the burst lengths.
        const bool cut = !aimed || (f / 60) % 4 == 0;
        if (!cut && f > 0) (held ? bursts : pauses).push_back(run);
        held = now;
        run = kFrame;
    }
    ASSERT_GT(bursts.size(), 20u);
    ASSERT_GT(pauses.size(), 20u);
    for (float b : bursts) {
        EXPECT_GE(b, skill.burstMin - 1.5f * kFrame);
        EXPECT_LE(b, skill.burstMax + 1.5f * kFrame);
    }
    for (float p : pauses) EXPECT_LE(p, skill.pauseMax + 1.5f * kFrame);
}

TEST(SimulatedAim, ReloadsWhenLowOutOfAFightAndOnlyWhenEmptyInOne) {
    struct Case {
        int inMagazine, size, reserve;
        bool reloading, enemy;
        bool reload;
    };
    const Case cases[] = {
        {0, 30, 90, false, true, true},     // empty: always
        {0, 30, 90, false, false, true},    //
        {5, 30, 90, false, true, false},    // low in a fight: keep shooting
        {5, 30, 90, false, false, true},    // low out of one
        {15, 30, 90, false, false, true},   // at the share
        {16, 30, 90, false, false, false},  // above it
        {30, 30, 90, false, false, false},  // full
        {0, 30, 0, false, false, false},    // nothing to load
        {0, 30, 90, true, false, false},    // already reloading
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldReload(c.inMagazine, c.size, c.reserve, c.reloading, c.enemy, 0.5f), c.reload)
            << c.inMagazine << "/" << c.size << " reserve " << c.reserve << (c.reloading ? " reloading" : "")
            << (c.enemy ? " enemy in sight" : "");
    }
}

}  // namespace
}  // namespace skirmish
