// The bots' grenade arc: a throw that can reach its target lands on it; one that cannot still
// goes off towards it.
#include "bots/kx_AIShooterWeapon.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace skirmish {
namespace {

// Where a throw from `from` at `velocity` crosses the target's height on its way down.
glm::vec3 Landing(glm::vec3 from, glm::vec3 velocity, const glm::vec3& gravity, float targetHeight) {
    const float dt = 0.0005f;
    for (int step = 0; step < 200000; ++step) {
        velocity += gravity * dt;
        from += velocity * dt;
        if (velocity.y < 0.0f && from.y <= targetHeight) return from;
    }
    return from;
}

TEST(LaunchVelocity, AReachableTargetIsHitOnTheHighArcAtTheThrowSpeed) {
    const glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    const glm::vec3 from{0.0f, 1.5f, 0.0f};
    for (const glm::vec3 target : {glm::vec3(0, 0, 14), glm::vec3(10, 3, 8), glm::vec3(-5, -2, 12)}) {
        const glm::vec3 v = LaunchVelocity(from, target, gravity, kx_AIShooterWeapon::kGrenadeThrowSpeed);
        EXPECT_NEAR(glm::length(v), kx_AIShooterWeapon::kGrenadeThrowSpeed, 0.01f);
        EXPECT_GT(v.y, glm::length(glm::vec2(v.x, v.z))) << "the higher of the two arcs";
        EXPECT_LT(glm::distance(Landing(from, v, gravity, target.y), target), 0.1f);
    }
}

TEST(LaunchVelocity, ATargetOutOfReachGetsAFlatThrowTowardsIt) {
    const glm::vec3 v = LaunchVelocity({0, 0, 0}, {0, 0, 100}, {0, -9.81f, 0}, 15.0f);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.7f * 15.0f);
    EXPECT_FLOAT_EQ(v.z, 15.0f);
}

}  // namespace
}  // namespace skirmish
