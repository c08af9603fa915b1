#pragma once
// Where a player of capture the flag heads: for the other side's flag, home with it, or to
// its own flag when that lies dropped.
#include <glm/vec3.hpp>

#include <optional>

namespace skirmish {

// The place the current runtime's own character should run to; none outside `CTF`, while the
// character is dead or absent, or when the map has no flags.
std::optional<glm::vec3> FlagObjective();

}  // namespace skirmish
