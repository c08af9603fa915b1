#pragma once
// Terrain heights as the renderer draws them: a square grid spanning `size.x` by `size.y`
// metres from the object's origin towards +X and +Z, row-major (z rows of x samples), in
// metres. Whoever builds the map fills it from the same source as the terrain collider.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace skirmish::platform {

struct HeightGrid {
    int resolution = 0;  // samples per side, at least 2 to draw anything
    glm::vec2 size{0.0f};
    std::vector<float> samples;

    bool Valid() const {
        return resolution >= 2 && size.x > 0.0f && size.y > 0.0f &&
               samples.size() == static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    }
    float Sample(int x, int z) const;  // clamped to the grid
    glm::vec3 PointAt(int x, int z) const;
    // From the central differences of the neighbouring samples.
    glm::vec3 NormalAt(int x, int z) const;
};

}  // namespace skirmish::platform
