#pragma once
// What a bot sees of its target: whether it stands in front, where a hit came from, and
// whether anything but a player stands in the line of fire. Free functions, so the rules
// read (and test) without a scene.
#include <glm/vec3.hpp>

#include <cstdint>

namespace skirmish::platform {
class Transform;
}

namespace skirmish {

// Half the cone a bot counts as "in front": the angle it also uses to switch to a nearer enemy.
constexpr float kFrontAngle = 55.0f;

// Angle in degrees between the bot's forward and the way to `point`, on the ground plane; 0
// when the point is straight above or below.
float FacingAngle(const glm::vec3& botPosition, const glm::vec3& botForward, const glm::vec3& point);
// The point lies within the front cone: a target behind the bot never counts, however near
// its forward axis.
bool IsInFront(const glm::vec3& botPosition, const glm::vec3& botForward, const glm::vec3& point);

// Where a hit bot turns to face: towards the attacker's position `hitFrom`, or ahead when the
// shot came from its own position.
glm::vec3 HitFacingDirection(const glm::vec3& botPosition, const glm::vec3& botForward,
                             const glm::vec3& hitFrom);

// A line test from the muzzle to the aim point against `obstacles`, triggers ignored: true
// when it meets something whose root is not a player (players are what the bot shoots at).
bool ObstacleBetween(const glm::vec3& muzzle, const glm::vec3& aim, std::uint32_t obstacles);

// The rotation a bot turns to in one frame: towards facing `direction` (flattened) by `t`.
void TurnTowards(platform::Transform& bot, const glm::vec3& direction, float t);

}  // namespace skirmish
