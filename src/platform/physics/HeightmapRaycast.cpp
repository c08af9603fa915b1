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

// Whether the segment between `enter` and `exit` stays above or below heights lo..hi.
bool PassesClear(const GridSegment& s, float enter, float exit, float lo, float hi) {
    const float y0 = s.At(enter).y, y1 = s.At(exit).y;
    return std::max(y0, y1) < lo - kHeightSlack || std::min(y0, y1) > hi + kHeightSlack;
}

// Visits, in order, the squares of a grid of `count` x `count` squares of `size` grid units
// that the segment crosses between t0 and t1, as visit(i, j, enter, exit); a visit that
// returns true ends the walk, and the walk then returns true.
template <typename Visit>
bool WalkGrid(const GridSegment& s, float size, int count, float t0, float t1, Visit&& visit) {
    const glm::vec3 start = s.At(t0);
    int i = std::clamp(static_cast<int>(std::floor(start.x / size)), 0, count - 1);
    int j = std::clamp(static_cast<int>(std::floor(start.z / size)), 0, count - 1);
    // The segment's t at the next border along an axis, and between borders.
    struct Axis {
        int step;
        float next, each;
    };
    auto axis = [size](float origin, float delta, int index) {
        const int step = delta > 0.0f ? 1 : -1;
        if (delta == 0.0f) return Axis{step, kNever, kNever};
        const float border = static_cast<float>(index + (step > 0)) * size;
        return Axis{step, (border - origin) / delta, size / std::abs(delta)};
    };
    Axis x = axis(s.from.x, s.delta.x, i), z = axis(s.from.z, s.delta.z, j);
    float enter = t0;
    for (;;) {
        const float exit = std::min({x.next, z.next, t1});
        if (visit(i, j, enter, exit)) return true;
        if (exit >= t1) return false;
        if (x.next < z.next) {
            i += x.step;
            x.next += x.each;
        } else {
            j += z.step;
            z.next += z.each;
        }
        if (i < 0 || i >= count || j < 0 || j >= count) return false;
        enter = exit;
    }
}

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

    // Blocks whose heights the segment passes wholly above or below are skipped without
    // looking at their cells: most of a level shot's path over the ground.
    std::optional<HeightmapRayHit> found;
    WalkGrid(
        s, static_cast<float>(kBlockCells), m_blocksPerSide, t0, t1,
        [&](int bi, int bj, float enter, float exit) {
            const glm::vec2 heights = m_blockHeights[static_cast<std::size_t>(bj) * m_blocksPerSide + bi];
            if (PassesClear(s, enter, exit, heights.x, heights.y)) return false;
            return WalkGrid(s, 1.0f, cells, enter, exit, [&](int i, int j, float cellEnter, float cellExit) {
                found = CrossCell(s.from, s.delta, i, j, cellEnter, cellExit);
                return found.has_value();
            });
        });
    return found;
}

std::optional<HeightmapRayHit> Heightmap::CrossCell(const glm::vec3& gridFrom, const glm::vec3& gridDelta,
                                                    int i, int j, float enter, float exit) const {
    const GridSegment s{gridFrom, gridDelta};
    const std::size_t row = static_cast<std::size_t>(j) * m_resolution + i;
    const float h00 = m_samples[row], h10 = m_samples[row + 1];
    const float h01 = m_samples[row + m_resolution], h11 = m_samples[row + m_resolution + 1];
    if (PassesClear(s, enter, exit, std::min({h00, h10, h01, h11}), std::max({h00, h10, h01, h11})))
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
