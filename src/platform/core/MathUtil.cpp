/*
 * Converts between Euler angles in degrees and quaternions, builds look rotations, and steps or
 * blends numbers and angles. The functions keep no state. WrapAngle360 is the base of the angle
 * code: QuatToEuler passes its results through it, and DeltaAngle uses it to find the shorter way
 * round, which LerpAngle then follows.
 */
#include "platform/core/MathUtil.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, kRight);
    const glm::quat qy = glm::angleAxis(r.y, kUp);
    const glm::quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

float WrapAngle360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // Adding 360 to a tiny negative such as -1e-8 rounds to exactly 360 in float, so this keeps
    // the result below 360.
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}

glm::vec3 QuatToEuler(const glm::quat& rotation) {
    // Rotation matrix R = Ry * Rx * Rz; glm stores columns, so m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the element just past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At pitch 90 only yaw minus roll is defined: Euler (90, 30, 10) reads back as (90, 20,
        // 0).
        z = 0.0f;
    }
    return {WrapAngle360(glm::degrees(x)), WrapAngle360(glm::degrees(y)), WrapAngle360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-10f) {
        // Forward is parallel to up: any perpendicular right vector will do.
        x = glm::cross(std::abs(z.y) < 0.99f ? kUp : kForward, z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float from, float to) {
    float delta = WrapAngle360(to - from);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    // The second test matters for a negative maxDistance, where a zero distance would otherwise be
    // divided by.
    if (distance <= maxDistance || distance < 1e-9f) return target;
    return current + delta / distance * maxDistance;
}

// The result isn't wrapped: 350 towards 10 at t = 1 gives 370.
float LerpAngle(float from, float to, float t) {
    return from + DeltaAngle(from, to) * Clamp01(t);
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

}  // namespace skirmish::platform
