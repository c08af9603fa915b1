/*
 * Paints square material tiles texel by texel from hashed lattice noise. MakeSurfaceTexture walks
 * the pixels and asks Texel for each colour; Texel mixes FractalNoise with hard-edged features
 * such as joints and rivets. FractalNoise sums ValueNoise, which blends Hash values taken at
 * wrapped lattice corners. No state is kept, so the same layer and size give the same image. Noise
 * meets itself at the tile's edges only while its scale across the tile is a whole multiple of the
 * period passed with it.
 */
#include "platform/render/SurfaceTextures.h"

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// Unsigned arithmetic wraps by definition, so negative coordinates and large products are well
// defined. The low 24 bits fit a float exactly, and dividing by 0xFFFFFF makes both 0 and 1
// reachable.
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// The % operator keeps the sign of the value: -1 with period 4 gives -1, which is lifted to 3. The
// period must be positive, which ValueNoise ensures.
int Wrap(int value, int period) {
    const int m = value % period;
    return m < 0 ? m + period : m;
}

glm::vec3 Rgb(int r, int g, int b) {
    return glm::vec3(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)) / 255.0f;
}

// The colour of one texel; (u, v) in [0, 1) across the tile.
glm::vec3 Texel(SurfaceLayer layer, float u, float v) {
    const glm::vec2 p(u, v);
    switch (layer) {
        case SurfaceLayer::Grass: {
            const float patches = FractalNoise(p * 4.0f, 4, 3, 11);
            const float blades = FractalNoise(p * 64.0f, 64, 2, 12);
            const glm::vec3 color = glm::mix(Rgb(62, 104, 40), Rgb(104, 138, 56), patches);
            return color * (0.78f + 0.4f * blades);
        }
        case SurfaceLayer::Dirt: {
            const float clods = FractalNoise(p * 8.0f, 8, 4, 21);
            // At 128 texels, neighbours lie almost 8 hash cells apart, so each texel gets its own
            // unsmoothed speck.
            const float grit = Hash(static_cast<int>(u * 997.0f), static_cast<int>(v * 991.0f), 22);
            return glm::mix(Rgb(104, 82, 56), Rgb(146, 120, 84), clods) * (0.88f + 0.22f * grit);
        }
        case SurfaceLayer::Rock: {
            // Strata: noise stretched across, so rock faces read as layered stone.
            const float strata = FractalNoise(glm::vec2(u * 2.0f, v * 16.0f), 2, 4, 31);
            const float cracks = FractalNoise(p * 16.0f, 16, 3, 32);
            const glm::vec3 color = glm::mix(Rgb(98, 96, 92), Rgb(152, 148, 140), strata);
            return color * (cracks < 0.32f ? 0.7f : 1.0f);
        }
        case SurfaceLayer::Concrete: {
            const float stains = FractalNoise(p * 4.0f, 4, 4, 41);
            const float pores = Hash(static_cast<int>(u * 512.0f), static_cast<int>(v * 512.0f), 42);
            // Only the low edges are darkened, since the next tile's low edge closes the far side.
            // At 128 texels the joint is two texels wide.
            const float seam = (u < 0.012f || v < 0.012f) ? 0.78f : 1.0f;  // cast panel joints
            return glm::vec3(0.5f) * (0.84f + 0.24f * stains + 0.08f * pores) * seam;
        }
        case SurfaceLayer::Wood: {
            // Planks across v, grain along u.
            const float plank = std::floor(v * 4.0f);
            // Each plank spans 12 noise cells, a multiple of the period 2, so without the odd
            // offset of 7 neighbouring planks would show the same grain.
            const float grain = FractalNoise(glm::vec2(u * 2.0f, v * 48.0f + plank * 7.0f), 2, 3, 51);
            // Across the tile u turns the sine through 2 x 3 = 6 whole cycles, so the rings join
            // at the left and right edges.
            const float rings = 0.5f + 0.5f * std::sin((grain * 8.0f + u * 6.2831853f * 2.0f) * 3.0f);
            const float gap = std::fmod(v * 4.0f, 1.0f) < 0.04f ? 0.55f : 1.0f;
            const float tone = 0.85f + 0.3f * Hash(static_cast<int>(plank), 0, 52);
            return glm::vec3(0.5f) * (0.82f + 0.18f * rings + 0.12f * grain) * tone * gap;
        }
        case SurfaceLayer::Metal: {
            const float brushed = FractalNoise(glm::vec2(u * 2.0f, v * 128.0f), 2, 2, 61);
            const float blotches = FractalNoise(p * 4.0f, 4, 3, 62);
            // One rivet sits near the low corner of each cell in a 4 x 4 grid. At 128 texels a
            // cell is 32 wide and the rivet lights texels 2 and 3 both ways.
            const bool rivet =
                std::hypot(std::fmod(u * 4.0f, 1.0f) - 0.08f, std::fmod(v * 4.0f, 1.0f) - 0.08f) < 0.025f;
            const float panel =
                (std::fmod(u * 2.0f, 1.0f) < 0.01f || std::fmod(v * 2.0f, 1.0f) < 0.01f) ? 0.7f : 1.0f;
            return glm::vec3(0.5f) * (0.9f + 0.12f * brushed + 0.1f * blotches) * panel *
                   (rivet ? 1.2f : 1.0f);
        }
        case SurfaceLayer::Count:
            break;
    }
    return glm::vec3(0.5f);
}

}  // namespace

// Blends the four corners around the point. With period 4, x = 3.25 lies between corners 3 and 4,
// and 4 wraps to 0, so the right edge runs into the left.
float ValueNoise(glm::vec2 point, int period, std::uint32_t seed) {
    period = std::max(period, 1);
    const int x0 = static_cast<int>(std::floor(point.x)), y0 = static_cast<int>(std::floor(point.y));
    const float fx = point.x - static_cast<float>(x0), fy = point.y - static_cast<float>(y0);
    // Smoothstep between lattice values keeps the gradient continuous across cells.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    auto at = [&](int x, int y) { return Hash(Wrap(x, period), Wrap(y, period), seed); };
    const float top = glm::mix(at(x0, y0), at(x0 + 1, y0), sx);
    const float bottom = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx);
    return glm::mix(top, bottom, sy);
}

// Point and period double together, so each octave still repeats over the same tile. Three octaves
// weigh 0.5, 0.25 and 0.125; dividing by their sum, 0.875, keeps the result in [0, 1]. The seed
// step gives octaves separate lattice values.
float FractalNoise(glm::vec2 point, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int octave = 0; octave < std::max(octaves, 1); ++octave) {
        sum += ValueNoise(point, period, seed + static_cast<std::uint32_t>(octave) * 101u) * weight;
        total += weight;
        point *= 2.0f;
        period *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

RgbaImage MakeSurfaceTexture(SurfaceLayer layer, int size) {
    size = std::clamp(size, 8, 1024);
    RgbaImage image;
    image.width = size;
    image.height = size;
    image.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Dividing by size, not size - 1, means u and v never reach 1, so the last column does
            // not duplicate the first when tiled.
            const glm::vec3 color = glm::clamp(Texel(layer, static_cast<float>(x) / static_cast<float>(size),
                                                     static_cast<float>(y) / static_cast<float>(size)),
                                               0.0f, 1.0f);
            std::uint8_t* texel = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                               static_cast<std::size_t>(x)) *
                                              4];
            texel[0] = static_cast<std::uint8_t>(std::lround(color.r * 255.0f));
            texel[1] = static_cast<std::uint8_t>(std::lround(color.g * 255.0f));
            texel[2] = static_cast<std::uint8_t>(std::lround(color.b * 255.0f));
            texel[3] = 255;
        }
    }
    return image;
}

}  // namespace skirmish::platform
