/*
 * Turns the row-major height samples into local-space points and normals, with both going through
 * the clamped lookup.
 */
#include "platform/render/HeightGrid.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish::platform {

float HeightGrid::Sample(int x, int z) const {
    x = std::clamp(x, 0, resolution - 1);
    z = std::clamp(z, 0, resolution - 1);
    return samples[static_cast<std::size_t>(z) * static_cast<std::size_t>(resolution) +
                   static_cast<std::size_t>(x)];
}

glm::vec3 HeightGrid::PointAt(int x, int z) const {
    // Needs a resolution of at least 2. With 5 samples per side the step is 0.25, so x = 4 lands
    // exactly on size.x.
    const float step = 1.0f / static_cast<float>(resolution - 1);
    return {static_cast<float>(x) * step * size.x, Sample(x, z), static_cast<float>(z) * step * size.y};
}

glm::vec3 HeightGrid::NormalAt(int x, int z) const {
    const float cellX = size.x / static_cast<float>(resolution - 1);
    const float cellZ = size.y / static_cast<float>(resolution - 1);
    // Rise over the two cells between the neighbours: heights 1 and 3 with 2 m cells give 2 / 4 =
    // 0.5.
    const float dx = (Sample(x + 1, z) - Sample(x - 1, z)) / (2.0f * cellX);
    const float dz = (Sample(x, z + 1) - Sample(x, z - 1)) / (2.0f * cellZ);
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

}  // namespace skirmish::platform
