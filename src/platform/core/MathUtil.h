#pragma once
// Rotation conventions of the engine: +X right, +Y up, +Z forward; angles in degrees.
// Euler angles apply Z, then X, then Y (roll, pitch, yaw) and read back in [0, 360).
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace skirmish::platform {

constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);
// The rotation whose forward is `forward` and whose up is as close to `up` as it can be.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
float WrapAngle360(float degrees);
// Signed difference in (-180, 180].
float DeltaAngle(float from, float to);
float Clamp01(float value);
float MoveTowards(float current, float target, float maxDelta);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float LerpAngle(float from, float to, float t);
glm::quat AngleAxis(float degrees, const glm::vec3& axis);

}  // namespace skirmish::platform
