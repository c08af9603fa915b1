#pragma once
// Procedural terrain heights: layered value noise from a seed, with flat areas blended in
// where buildings and spawn points stand. The same settings always give the same heights,
// so the collider, the navigation mesh and the renderer agree without a stored file.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skirmish::platform {

struct HeightmapFlat {
    glm::vec2 center{0.0f};  // local x, z
    float radius = 5.0f;     // fully flat inside
    float blend = 5.0f;      // width of the slope back to the noise
    float height = 0.0f;
};

// Where a segment crosses the surface, in the heightmap's own frame.
struct HeightmapRayHit {
    float fraction = 0.0f;               // 0 at the segment's start, 1 at its end
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // faces the side the segment came from
};

struct HeightmapSettings {
    glm::vec2 size{100.0f, 100.0f};  // local extent along x and z
    int resolution = 65;             // samples per side
    float height = 10.0f;            // noise amplitude
    std::uint32_t seed = 1;
    float frequency = 3.0f;  // hills across the terrain
    int octaves = 3;
    std::vector<HeightmapFlat> flats;
};

class Heightmap {
public:
    static constexpr int kMinResolution = 2;
    static constexpr int kMaxResolution = 1025;
    // Cells per side of the blocks whose height ranges let rays skip ground they pass clear of.
    static constexpr int kBlockCells = 8;

    // Empty when the settings are out of range; `error` says why.
    static Heightmap Generate(const HeightmapSettings& settings, std::string* error = nullptr);

    bool Empty() const { return m_samples.empty(); }
    int Resolution() const { return m_resolution; }
    glm::vec2 Size() const { return m_size; }
    glm::vec2 CellSize() const;
    float MinHeight() const { return m_min; }
    float MaxHeight() const { return m_max; }
    // Row-major, z rows of x samples.
    const std::vector<float>& Samples() const { return m_samples; }
    float Sample(int x, int z) const;
    // Local height at local (x, z), interpolated on the same triangles the collider uses;
    // clamped to the edges outside.
    float HeightAt(float x, float z) const;
    // The first crossing of the segment `from`-`to` (local x, height, local z) with the
    // surface's triangles, from either side. A segment that only touches a triangle's plane at
    // an end, or lies in it, does not cross it. Walks only the cells under the segment.
    std::optional<HeightmapRayHit> Raycast(const glm::vec3& from, const glm::vec3& to) const;

private:
    // The nearest crossing inside cell (i, j), which the segment (in grid units) spans from
    // `enter` to `exit`.
    std::optional<HeightmapRayHit> CrossCell(const glm::vec3& gridFrom, const glm::vec3& gridDelta, int i,
                                             int j, float enter, float exit) const;

    void MeasureBlocks();

    std::vector<float> m_samples;
    // Lowest and highest sample of each block, row-major like the samples.
    std::vector<glm::vec2> m_blockHeights;
    int m_blocksPerSide = 0;
    int m_resolution = 0;
    glm::vec2 m_size{0.0f};
    float m_min = 0.0f;
    float m_max = 0.0f;
};

}  // namespace skirmish::platform
