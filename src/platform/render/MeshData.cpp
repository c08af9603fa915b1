/*
 * Builds indexed triangle meshes for boxes, spheres, capsules, planes and terrain, and merges
 * finished meshes into one. The generators store vertices first and then pass index triples to
 * AddTriangle, which reads the stored positions and normals to settle the winding, so vertices
 * with outward normals must be in place before their triangles. Spheres and capsules share the
 * ring grid of AddLathe, boxes and planes go through AddQuad, and terrain lays out its own grid.
 * Append skips that winding step and relies on the part being wound already.
 */
#include "platform/render/MeshData.h"

#include "platform/render/HeightGrid.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace skirmish::platform {
namespace {

// Keeps the order clockwise seen from the side the normals point to, whatever order the
// generator produced, so back-face culling never eats a face.
void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vertex& va = mesh.vertices[a];
    const Vertex& vb = mesh.vertices[b];
    const Vertex& vc = mesh.vertices[c];
    // The length of the cross product is twice the triangle's area, and the cut-off below compares
    // its square: a right angle with legs of 0.0003 gives 9e-8, squared 8.1e-15, so it is dropped.
    const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    // Zero-area triangles (poles, a capsule with no straight part) would only cost fill time.
    if (glm::dot(face, face) < 1e-14f) return;
    const glm::vec3 normal = va.normal + vb.normal + vc.normal;
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

std::uint32_t AddVertex(MeshData& mesh, const glm::vec3& position, const glm::vec3& normal) {
    mesh.vertices.push_back({position, normal, glm::vec4(1.0f)});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

// A grid of rings around +Y: ring r at height y(r) with radius rad(r).
void AddLathe(MeshData& mesh, int segments, int rings, auto ringAt) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // The last vertex of a ring repeats the place of the first after a full turn, so a ring
        // holds segments + 1 vertices and the last cell needs no wrap-around index.
        for (int s = 0; s <= segments; ++s) {
            const float angle = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const auto [position, normal] = ringAt(r, angle);
            AddVertex(mesh, position, normal);
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i0 =
                base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i0 + stride + 1;
            AddTriangle(mesh, i0, i1, i2);
            AddTriangle(mesh, i1, i3, i2);
        }
    }
}

}  // namespace

void MeshData::AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The braces copy all four vertices before the vector grows, so the arguments may refer to
    // elements of this same mesh.
    vertices.insert(vertices.end(), {a, b, c, d});
    AddTriangle(*this, base, base + 1, base + 2);
    AddTriangle(*this, base, base + 2, base + 3);
}

void MeshData::Append(const MeshData& part, const glm::mat4& transform, const glm::vec4& color) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals square to the surface under uneven scale: with x
    // doubled, (0.71, 0.71, 0) becomes about (0.45, 0.89, 0). The transform must be invertible and
    // must not mirror, since the indices are copied in their old order. `part` must be another
    // mesh, as the loop grows `vertices` while reading it.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (const Vertex& vertex : part.vertices) {
        vertices.push_back({glm::vec3(transform * glm::vec4(vertex.position, 1.0f)),
                            glm::normalize(normalMatrix * vertex.normal), vertex.color * color});
    }
    for (const std::uint32_t index : part.indices) indices.push_back(base + index);
}

MeshData MakeBox(const glm::vec3& size) {
    MeshData mesh;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // u and v do not change with the sign, so the corners of two opposite faces run the
            // same way round; AddTriangle swaps those of the positive face.
            const glm::vec3 u = axes[(axis + 1) % 3];
            const glm::vec3 v = axes[(axis + 2) % 3];
            const glm::vec3 c = n * h;
            const glm::vec3 du = u * h, dv = v * h;
            auto vert = [&](const glm::vec3& p) { return Vertex{p, n, glm::vec4(1.0f)}; };
            mesh.AddQuad(vert(c - du - dv), vert(c - du + dv), vert(c + du + dv), vert(c + du - dv));
        }
    }
    return mesh;
}

MeshData MakeSphere(float radius, int segments, int rings) {
    MeshData mesh;
    segments = std::max(segments, 3);
    // With a single ring every vertex would sit on a pole and no triangle would have any area.
    rings = std::max(rings, 2);
    AddLathe(mesh, segments, rings, [&](int r, float angle) {
        const float polar = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec3 n(std::sin(polar) * std::cos(angle), -std::cos(polar),
                          std::sin(polar) * std::sin(angle));
        return std::pair{n * radius, n};
    });
    return mesh;
}

MeshData MakeCapsule(float radius, float height, int segments, int capRings) {
    MeshData mesh;
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // Radius 0.5 and height 2 give 0.5, so the caps end at -1 and 1. A height below the diameter
    // gives 0: the two equators coincide, the band between them is dropped as flat, and a sphere
    // is left.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    // Rings: bottom cap up to the equator, then the same equator raised, then the top cap.
    const int rings = capRings * 2 + 1;
    AddLathe(mesh, segments, rings, [&](int r, float angle) {
        const bool top = r > capRings;
        // With capRings 8, rings 8 and 9 both get index 8, the equator, and differ only in their
        // offset; the band between them is the straight side.
        const int capIndex = top ? r - 1 : r;
        const float polar =
            glm::pi<float>() * static_cast<float>(capIndex) / static_cast<float>(capRings * 2);
        const glm::vec3 n(std::sin(polar) * std::cos(angle), -std::cos(polar),
                          std::sin(polar) * std::sin(angle));
        const glm::vec3 offset(0.0f, top ? half : -half, 0.0f);
        return std::pair{n * radius + offset, n};
    });
    return mesh;
}

MeshData MakePlane(float width, float depth) {
    MeshData mesh;
    const float x = width * 0.5f, z = depth * 0.5f;
    const glm::vec3 n(0.0f, 1.0f, 0.0f);
    auto vert = [&](float px, float pz) { return Vertex{{px, 0.0f, pz}, n, glm::vec4(1.0f)}; };
    mesh.AddQuad(vert(-x, -z), vert(-x, z), vert(x, z), vert(x, -z));
    return mesh;
}

MeshData MakeTerrain(const HeightGrid& grid) {
    MeshData mesh;
    if (!grid.Valid()) return mesh;
    float lo = grid.samples.front(), hi = lo;
    for (float s : grid.samples) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    // The floor keeps t finite on level ground, where hi equals lo.
    const float range = std::max(hi - lo, 1e-3f);
    const int n = grid.resolution;
    const glm::vec2 cell = grid.size / static_cast<float>(n - 1);
    mesh.vertices.reserve(static_cast<std::size_t>(n) * n);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const glm::vec3 normal = grid.NormalAt(x, z);
            const float height = grid.Sample(x, z);
            const float t = (height - lo) / range;
            // Steep slopes show rock whatever their height; bare dirt only towards the tops.
            const float rock = std::clamp((0.8f - normal.y) * 5.0f, 0.0f, 1.0f);
            // Rock goes from 0 at normal.y 0.8 to 1 at 0.6, dirt from 0 at t 0.55 to 1 at 0.95.
            // With normal.y 0.7 and t 0.75, rock is 0.5, dirt 0.5 * 0.5 = 0.25 and grass the
            // remaining 0.25, so the three add up to 1.
            const float dirt = std::clamp((t - 0.55f) * 2.5f, 0.0f, 1.0f) * (1.0f - rock);
            const float grass = std::max(1.0f - rock - dirt, 0.0f);
            // A sample below the ring of samples around it sits in a hollow the sky barely sees.
            float around = 0.0f;
            // Along the borders this asks Sample for indices from -2 to n + 1, so it has to accept
            // them.
            for (const auto& [dx, dz] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}})
                around += grid.Sample(x + dx, z + dz);
            const float depth = around * 0.25f - height;
            // The depth is set against the two-cell distance to those samples: with cells of 1, a
            // hollow 0.5 deep gives 0.75, one of 0.9 or more stays at 0.55, and a ridge stays at
            // 1.
            const float occlusion = std::clamp(1.0f - depth / (2.0f * std::max(cell.x, cell.y)), 0.55f, 1.0f);
            mesh.vertices.push_back({grid.PointAt(x, z), normal, glm::vec4(grass, dirt, rock, occlusion)});
        }
    }
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            // Relies on the vertices above being stored row by row along x: with n = 5, the cell x
            // = 1, z = 2 starts at 11.
            const auto i00 = static_cast<std::uint32_t>(z * n + x);
            const auto i10 = i00 + 1, i01 = i00 + static_cast<std::uint32_t>(n), i11 = i01 + 1;
            // The same diagonal as the heightfield collider, so what you see is what you stand on.
            AddTriangle(mesh, i00, i10, i11);
            AddTriangle(mesh, i00, i11, i01);
        }
    }
    return mesh;
}

}  // namespace skirmish::platform
