/*
 * Builds a square grid of terrain heights and answers height queries on it. Generate checks the
 * settings, then fills the samples with layered noise that is scaled and pulled toward the flat
 * areas. It then records the lowest and highest sample, which MeasureBlocks needs as starting
 * values for its per-block ranges. Sample reads one grid point, and HeightAt interpolates between
 * points in local units.
 */
#include "platform/physics/Heightmap.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

std::uint32_t Hash(std::uint32_t seed, int x, int z) {
    std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(z) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps 24 bits, which a float holds exactly. The divisor is 2^24 - 1, so the result can reach
// both 0 and 1.
float Lattice(std::uint32_t seed, int x, int z) {
    return static_cast<float>(Hash(seed, x, z) & 0xFFFFFFu) / 16777215.0f;
}

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in [0, 1].
float ValueNoise(std::uint32_t seed, float x, float z) {
    const int x0 = static_cast<int>(std::floor(x));
    const int z0 = static_cast<int>(std::floor(z));
    const float tx = Smooth(x - static_cast<float>(x0));
    const float tz = Smooth(z - static_cast<float>(z0));
    const float a = Lattice(seed, x0, z0), b = Lattice(seed, x0 + 1, z0);
    const float c = Lattice(seed, x0, z0 + 1), d = Lattice(seed, x0 + 1, z0 + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Each octave has half the amplitude and twice the frequency of the one before. Dividing by the
// summed amplitudes (1 + 0.5 + 0.25 = 1.75 for three octaves) keeps the result in [0, 1]; zero
// octaves give 0.
float Fbm(const HeightmapSettings& s, float u, float v) {
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f, frequency = s.frequency;
    for (int octave = 0; octave < s.octaves; ++octave) {
        sum += ValueNoise(s.seed + static_cast<std::uint32_t>(octave) * 7919u, u * frequency, v * frequency) *
               amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

}  // namespace

Heightmap Heightmap::Generate(const HeightmapSettings& s, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return Heightmap();
    };
    if (s.resolution < kMinResolution || s.resolution > kMaxResolution)
        return fail("resolution out of range");
    // Negated comparisons, so that NaN is refused as well.
    if (!(s.size.x > 0.0f) || !(s.size.y > 0.0f)) return fail("size must be positive");
    if (s.octaves < 0 || s.octaves > 8) return fail("octaves out of range");

    Heightmap map;
    map.m_resolution = s.resolution;
    map.m_size = s.size;
    map.m_samples.resize(static_cast<std::size_t>(s.resolution) * s.resolution);
    const float step = 1.0f / static_cast<float>(s.resolution - 1);
    for (int z = 0; z < s.resolution; ++z) {
        for (int x = 0; x < s.resolution; ++x) {
            const float u = static_cast<float>(x) * step, v = static_cast<float>(z) * step;
            float h = Fbm(s, u, v) * s.height;
            const glm::vec2 local(u * s.size.x, v * s.size.y);
            // Flats apply in list order, each on the result so far, so where two overlap the later
            // one wins inside its radius.
            for (const HeightmapFlat& flat : s.flats) {
                const float d = glm::length(local - flat.center);
                float w = 1.0f;
                // With radius 5 and blend 5, a sample 7.5 away gets w = 0.5 and lands halfway
                // between noise and flat height. A zero blend gives a sheer edge without dividing
                // by zero.
                if (d > flat.radius)
                    w = flat.blend > 0.0f ? 1.0f - std::min((d - flat.radius) / flat.blend, 1.0f) : 0.0f;
                h += (flat.height - h) * Smooth(w);
            }
            map.m_samples[static_cast<std::size_t>(z) * s.resolution + x] = h;
        }
    }
    auto [lo, hi] = std::minmax_element(map.m_samples.begin(), map.m_samples.end());
    map.m_min = *lo;
    map.m_max = *hi;
    map.MeasureBlocks();
    return map;
}

void Heightmap::MeasureBlocks() {
    const int cells = m_resolution - 1;
    m_blocksPerSide = (cells + kBlockCells - 1) / kBlockCells;
    // Ranges start inverted, the low at the map's maximum and the high at its minimum, so the
    // samples can only tighten them into place.
    m_blockHeights.assign(static_cast<std::size_t>(m_blocksPerSide) * m_blocksPerSide,
                          glm::vec2(m_max, m_min));
    for (int z = 0; z < m_resolution; ++z) {
        for (int x = 0; x < m_resolution; ++x) {
            const float h = Sample(x, z);
            // A sample on a block's border belongs to the blocks on both sides.
            for (int bz : {(z - 1) / kBlockCells, z / kBlockCells}) {
                // With 8 cells per block, x = 8 updates blocks 0 and 1, while x = 0 gives block 0
                // twice, since -1 / 8 truncates to 0. At the far edge the second index can fall
                // past the last block and is skipped.
                for (int bx : {(x - 1) / kBlockCells, x / kBlockCells}) {
                    if (bz < 0 || bx < 0 || bz >= m_blocksPerSide || bx >= m_blocksPerSide) continue;
                    glm::vec2& range = m_blockHeights[static_cast<std::size_t>(bz) * m_blocksPerSide + bx];
                    range = glm::vec2(std::min(range.x, h), std::max(range.y, h));
                }
            }
        }
    }
}

glm::vec2 Heightmap::CellSize() const {
    if (m_resolution < 2) return glm::vec2(0.0f);
    return m_size / static_cast<float>(m_resolution - 1);
}

float Heightmap::Sample(int x, int z) const {
    x = std::clamp(x, 0, m_resolution - 1);
    z = std::clamp(z, 0, m_resolution - 1);
    return m_samples[static_cast<std::size_t>(z) * m_resolution + x];
}

float Heightmap::HeightAt(float x, float z) const {
    if (Empty()) return 0.0f;
    const glm::vec2 cell = CellSize();
    const float fx = std::clamp(x / cell.x, 0.0f, static_cast<float>(m_resolution - 1));
    const float fz = std::clamp(z / cell.y, 0.0f, static_cast<float>(m_resolution - 1));
    // On the far edge of 65 samples fx is 64; x0 stays at 63 with tx = 1, so x0 + 1 is still a
    // valid sample.
    const int x0 = std::min(static_cast<int>(fx), m_resolution - 2);
    const int z0 = std::min(static_cast<int>(fz), m_resolution - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float h00 = Sample(x0, z0), h10 = Sample(x0 + 1, z0), h01 = Sample(x0, z0 + 1),
                h11 = Sample(x0 + 1, z0 + 1);
    // Each cell is split along the (x0, z0)-(x0+1, z0+1) diagonal, as Bullet's heightfield does.
    if (tx >= tz) return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    // On the diagonal, where tx equals tz, both formulas reduce to h00 + (h11 - h00) * tx, so the
    // two triangles meet without a step.
    return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
}

}  // namespace skirmish::platform
