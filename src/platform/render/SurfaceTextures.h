#pragma once
// The surface textures, made from value noise when the renderer starts instead of shipped as
// pictures: terrain grass, dirt and rock in colour, and concrete, wood and metal as detail
// around one half that tints a box's own colour. Each tiles seamlessly.
#include "platform/render/RgbaImage.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace skirmish::platform {

enum class SurfaceLayer { Grass, Dirt, Rock, Concrete, Wood, Metal, Count };

// Smooth noise in [0, 1] on a lattice of whole numbers that repeats every `period` cells.
float ValueNoise(glm::vec2 point, int period, std::uint32_t seed);
// Octaves of value noise, each twice as fine and half as strong; repeats every `period`.
float FractalNoise(glm::vec2 point, int period, int octaves, std::uint32_t seed);
// One layer at size x size pixels (a power of two, at least 8).
RgbaImage MakeSurfaceTexture(SurfaceLayer layer, int size = 128);

}  // namespace skirmish::platform
