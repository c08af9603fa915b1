/*
 * Answers a bot's questions about angles and lines of fire from plain positions, and turns its
 * body. Angles and turns are taken on the ground plane, with height dropped by Flat, so a target
 * on a roof is judged by its compass direction alone.
 */
#include "bots/BotSenses.h"

#include "platform/core/MathUtil.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {
namespace {

glm::vec3 Flat(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

float FacingAngle(const glm::vec3& botPosition, const glm::vec3& botForward, const glm::vec3& point) {
    const glm::vec3 to = Flat(point - botPosition);
    const glm::vec3 forward = Flat(botForward);
    const float lengths = glm::length(to) * glm::length(forward);
    if (lengths < 1e-6f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos returns NaN. For forward (0,0,1) and
    // an offset of (1,5,1) the cosine is about 0.707, which gives 45 degrees.
    const float cosine = std::clamp(glm::dot(to, forward) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

bool IsInFront(const glm::vec3& botPosition, const glm::vec3& botForward, const glm::vec3& point) {
    return FacingAngle(botPosition, botForward, point) < kFrontAngle;
}

glm::vec3 HitFacingDirection(const glm::vec3& botPosition, const glm::vec3& botForward,
                             const glm::vec3& hitFrom) {
    const glm::vec3 toAttacker = hitFrom - botPosition;
    if (glm::length(Flat(toAttacker)) < 1e-4f) return botForward * 10.0f;
    return toAttacker;
}

bool ObstacleBetween(const glm::vec3& muzzle, const glm::vec3& aim, std::uint32_t obstacles) {
    auto& physics = platform::PhysicsWorld::Current();
    const auto hit = physics.Linecast(muzzle, aim, obstacles, platform::QueryTriggers::Ignore);
    if (!hit || !hit->collider) return false;
    // The root is tested because the collider that was hit may sit on a child of the tagged
    // object.
    return !hit->Object().GetTransform().Root().Object().CompareTag("Player");
}

void TurnTowards(platform::Transform& bot, const glm::vec3& direction, float t) {
    const glm::vec3 flat = Flat(direction);
    if (glm::length(flat) < 1e-4f) return;
    const glm::quat goal = platform::LookRotation(glm::normalize(flat));
    // `t` is a share of the turn still left: 0.25 of an 80 degree gap leaves 60.
    bot.SetRotation(glm::slerp(bot.Rotation(), goal, std::clamp(t, 0.0f, 1.0f)));
}

}  // namespace skirmish
