// A segment against the heightmap's triangles, walking the grid cells under it in order.
#include "platform/physics/Heightmap.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace skirmish::platform {
namespace {

// Points this close to a cell's edges (in cells) count as inside, so a segment through a
// shared edge or vertex is not lost between two triangles.
constexpr float kEdgeSlack = 1e-4f;
// Height slack of the cheap tests that skip whole cells and the space above and below the map.
constexpr float kHeightSlack = 1e-3f;
constexpr float kNever = std::numeric_limits<float>::infinity();

// The segment in grid units: x and z in cells, y in height units; cell (i, j) spans
// [i, i + 1] x [j, j + 1].
struct GridSegment {
    glm::vec3 from;
    glm::vec3 delta;
    glm::vec3 At(float t) const { return from + delta * t; }
};

// One triangle of a cell: height = base + du * u + dv * v over the cell's (u, v) in [0, 1]².
struct CellPlane {
    float base, du, dv;
    bool lowerRight;  // the half with u >= v, else the half with u <= v
};

bool ClipToBox(const GridSegment& s, const glm::vec3& lo, const glm::vec3& hi, float& t0, float& t1) {
    for (int axis = 0; axis < 3; ++axis) {
        const float d = s.delta[axis];
        if (d == 0.0f) {
            if (s.from[axis] < lo[axis] || s.from[axis] > hi[axis]) return false;
            continue;
        }
        float a = (lo[axis] - s.from[axis]) / d, b = (hi[axis] - s.from[axis]) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

struct Crossing {
    float t;
    bool fromBelow;
};

// Where the whole segment crosses the triangle's plane, if inside the triangle. The sign test
// uses the segment's ends, so touching the plane at an end or running along it is no crossing.
std::optional<Crossing> CrossTriangle(const GridSegment& s, int i, int j, const CellPlane& plane) {
    auto above = [&](const glm::vec3& p) {
        return p.y - (plane.base + plane.du * (p.x - static_cast<float>(i)) +
                      plane.dv * (p.z - static_cast<float>(j)));
    };
    const float start = above(s.from), end = above(s.from + s.delta);
    if (start * end >= 0.0f) return std::nullopt;
    const float t = start / (start - end);
    const glm::vec3 p = s.At(t);
    const float u = p.x - static_cast<float>(i), v = p.z - static_cast<float>(j);
    const bool inCell =
        u >= -kEdgeSlack && u <= 1.0f + kEdgeSlack && v >= -kEdgeSlack && v <= 1.0f + kEdgeSlack;
    const bool inHalf = plane.lowerRight ? u - v >= -kEdgeSlack : v - u >= -kEdgeSlack;
    if (!inCell || !inHalf) return std::nullopt;
    return Crossing{t, start < 0.0f};
}

}  // namespace

std::optional<HeightmapRayHit> Heightmap::Raycast(const glm::vec3& from, const glm::vec3& to) const {
    if (Empty()) return std::nullopt;
    auto finite = [](const glm::vec3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    if (!finite(from) || !finite(to)) return std::nullopt;
    const glm::vec2 cell = CellSize();
    const int cells = m_resolution - 1;
    const GridSegment s{{from.x / cell.x, from.y, from.z / cell.y},
                        {(to.x - from.x) / cell.x, to.y - from.y, (to.z - from.z) / cell.y}};
    // No triangle lies outside the map's box: only the part of the segment inside it is walked.
    float t0 = 0.0f, t1 = 1.0f;
    const float extent = static_cast<float>(cells);
    if (!ClipToBox(s, {-kEdgeSlack, m_min - kHeightSlack, -kEdgeSlack},
                   {extent + kEdgeSlack, m_max + kHeightSlack, extent + kEdgeSlack}, t0, t1))
        return std::nullopt;

    const glm::vec3 start = s.At(t0);
    int i = std::clamp(static_cast<int>(std::floor(start.x)), 0, cells - 1);
    int j = std::clamp(static_cast<int>(std::floor(start.z)), 0, cells - 1);
    // The segment's t at the next cell border along x and along z, and between borders.
    auto border = [](float origin, float delta, int index, int& step, float& next, float& each) {
        step = delta > 0.0f ? 1 : -1;
        next = delta == 0.0f ? kNever : (static_cast<float>(index + (step > 0)) - origin) / delta;
        each = delta == 0.0f ? kNever : 1.0f / std::abs(delta);
    };
    int stepI = 0, stepJ = 0;
    float nextI = 0.0f, nextJ = 0.0f, eachI = 0.0f, eachJ = 0.0f;
    border(s.from.x, s.delta.x, i, stepI, nextI, eachI);
    border(s.from.z, s.delta.z, j, stepJ, nextJ, eachJ);

    float enter = t0;
    for (;;) {
        const float exit = std::min({nextI, nextJ, t1});
        if (auto hit = CrossCell(s.from, s.delta, i, j, enter, exit)) return hit;
        if (exit >= t1) return std::nullopt;
        if (nextI < nextJ) {
            i += stepI;
            nextI += eachI;
        } else {
            j += stepJ;
            nextJ += eachJ;
        }
        if (i < 0 || i >= cells || j < 0 || j >= cells) return std::nullopt;
        enter = exit;
    }
}

std::optional<HeightmapRayHit> Heightmap::CrossCell(const glm::vec3& gridFrom, const glm::vec3& gridDelta,
                                                    int i, int j, float enter, float exit) const {
    const GridSegment s{gridFrom, gridDelta};
    const std::size_t row = static_cast<std::size_t>(j) * m_resolution + i;
    const float h00 = m_samples[row], h10 = m_samples[row + 1];
    const float h01 = m_samples[row + m_resolution], h11 = m_samples[row + m_resolution + 1];
    // Most cells under a shot lie wholly below or above its part of the segment.
    const float y0 = s.At(enter).y, y1 = s.At(exit).y;
    if (std::max(y0, y1) < std::min({h00, h10, h01, h11}) - kHeightSlack ||
        std::min(y0, y1) > std::max({h00, h10, h01, h11}) + kHeightSlack)
        return std::nullopt;

    // Split along the (i, j)-(i + 1, j + 1) diagonal, as the collider's shape is. A point on
    // both halves (the diagonal, a corner) takes the first one's normal, as Bullet's does.
    const CellPlane halves[2] = {{h00, h11 - h01, h01 - h00, false}, {h00, h10 - h00, h11 - h10, true}};
    std::optional<HeightmapRayHit> nearest;
    for (const CellPlane& plane : halves) {
        const std::optional<Crossing> crossing = CrossTriangle(s, i, j, plane);
        if (!crossing || (nearest && nearest->fraction <= crossing->t)) continue;
        const glm::vec2 cell = CellSize();
        const glm::vec3 up = glm::normalize(glm::vec3(-plane.du / cell.x, 1.0f, -plane.dv / cell.y));
        // Facing the side the segment came from, so a shot from below sees the underside.
        nearest = HeightmapRayHit{crossing->t, crossing->fromBelow ? -up : up};
    }
    return nearest;
}

}  // namespace skirmish::platform
