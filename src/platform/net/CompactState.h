#pragma once
// A compact form of a player's streamed state, for the player stream to opt into: the update
// travels as one bytes value in the stream's values instead of nine Variants, so the generic
// stream and the relay stay as they are.
//
// Positions are quantised to 1 cm inside the map's bounds, rotations are sent as their
// smallest three components at 10 bits each, the head target as a 1 cm offset from the body
// (absolute when it is far), the velocity at 2 cm/s. The movement state, the upper-body state,
// the weapon id and the grounded flag are game-rule inputs and travel exactly: a value the
// compact form cannot hold exactly makes Encode return none, and the caller sends the generic
// form instead.
#include "platform/core/Variant.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace skirmish::platform {

struct PlayerStreamState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 headPosition{0.0f};
    glm::quat headRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t state = 0;  // 0..7
    bool grounded = false;
    std::int32_t weaponId = 0;  // any; -1..61 take the short form
    std::int32_t fpState = 0;   // 0..15
    glm::vec3 velocity{0.0f};
};

// The box positions are quantised in; a position outside is clamped onto it.
struct MapBounds {
    glm::vec3 min{-327.67f, -64.0f, -327.67f};
    glm::vec3 max{327.67f, 192.0f, 327.67f};
};

std::optional<Bytes> EncodePlayerState(const PlayerStreamState& state, const MapBounds& bounds = {});
std::optional<PlayerStreamState> DecodePlayerState(const Bytes& bytes, const MapBounds& bounds = {});

// Quantisation steps, for callers that compare what came through with what was sent.
inline constexpr float kPositionStep = 0.01f;
inline constexpr float kVelocityStep = 0.02f;

}  // namespace skirmish::platform
