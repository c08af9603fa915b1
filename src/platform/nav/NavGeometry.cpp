/*
 * Flattens the scene's static colliders into one list of world-space triangles.
 * GatherStaticGeometry picks the colliders and sends each to the routine for its shape, which
 * appends its vertices first and then the triangles that index them. The shapes share the same two
 * arrays, so a routine notes the vertex count before adding anything and offsets its indices by
 * it. Hash digests the finished arrays, order included.
 */
#include "platform/nav/NavGeometry.h"

#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/TerrainCollider.h"

#include <cstring>

namespace skirmish::platform {
namespace {

void AddTerrain(NavGeometry& out, const TerrainCollider& terrain) {
    const Heightmap& map = terrain.Heights();
    if (map.Empty()) return;
    // Terrain ignores scale, as its collider does.
    const Transform& t = terrain.GetTransform();
    const glm::vec3 origin = t.Position();
    const glm::quat rotation = t.Rotation();
    const glm::vec2 cell = map.CellSize();
    const int n = map.Resolution();
    const int base = static_cast<int>(out.VertexCount());
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const glm::vec3 local(static_cast<float>(x) * cell.x, map.Sample(x, z),
                                  static_cast<float>(z) * cell.y);
            out.AddVertex(origin + rotation * local);
        }
    }
    // Same diagonal as the collider and Heightmap::HeightAt; wound so the faces point up.
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            // Vertices were added row by row with x running fastest, so one step in z is n
            // indices. With base 0, n = 3 and x = z = 1 the corners are 4, 5, 7 and 8, giving
            // triangles (4, 7, 8) and (4, 8, 5).
            const int i00 = base + z * n + x, i10 = i00 + 1, i01 = i00 + n, i11 = i01 + 1;
            out.AddTriangle(i00, i01, i11);
            out.AddTriangle(i00, i11, i10);
        }
    }
}

void AddMesh(NavGeometry& out, const MeshCollider& mesh) {
    const glm::mat4 toWorld = mesh.GetTransform().LocalToWorld();
    const int base = static_cast<int>(out.VertexCount());
    for (const glm::vec3& v : mesh.Vertices()) out.AddVertex(glm::vec3(toWorld * glm::vec4(v, 1.0f)));
    const auto& indices = mesh.Indices();
    // One or two indices left over at the end make no triangle and are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        out.AddTriangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
    }
}

}  // namespace

void NavGeometry::AddVertex(const glm::vec3& v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
}

void NavGeometry::AddTriangle(int a, int b, int c) {
    triangles.insert(triangles.end(), {a, b, c});
}

void NavGeometry::AddBox(const glm::mat4& toWorld, const glm::vec3& center, const glm::vec3& size) {
    const int base = static_cast<int>(VertexCount());
    const glm::vec3 h = size * 0.5f;
    // The low three bits of i pick the sign on x, y and z. For size (2, 4, 6), corner 5 has bits 1
    // and 4 set and lies at (1, -2, 3) from the centre. The face table relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        AddVertex(glm::vec3(toWorld * glm::vec4(center + corner, 1.0f)));
    }
    // Faces wound outwards (counter-clockwise seen from outside, y up).
    static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        AddTriangle(base + f[0], base + f[1], base + f[2]);
        AddTriangle(base + f[0], base + f[2], base + f[3]);
    }
}

std::uint64_t NavGeometry::Hash() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    // The counts go in first, so the same bytes divided differently between the two arrays feed a
    // different stream.
    const std::uint64_t counts[2] = {vertices.size(), triangles.size()};
    mix(counts, sizeof counts);
    mix(vertices.data(), vertices.size() * sizeof(float));
    mix(triangles.data(), triangles.size() * sizeof(int));
    return h;
}

NavGeometry GatherStaticGeometry(const Scene& scene) {
    NavGeometry out;
    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        if (!collider->IsActiveAndEnabled() || !collider->IsStaticGeometry()) continue;
        // A collider type that matches no branch adds nothing.
        if (auto* terrain = dynamic_cast<TerrainCollider*>(collider)) {
            AddTerrain(out, *terrain);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(collider)) {
            AddMesh(out, *mesh);
        } else if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
            out.AddBox(box->GetTransform().LocalToWorld(), box->Center(), box->Size());
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) {
            out.AddBox(sphere->GetTransform().LocalToWorld(), sphere->Center(),
                       glm::vec3(sphere->Radius() * 2.0f));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider)) {
            // Height is taken as the full length along local y: radius 0.5 and height 2 give a 1 x
            // 2 x 1 box.
            const float d = capsule->Radius() * 2.0f;
            out.AddBox(capsule->GetTransform().LocalToWorld(), capsule->Center(),
                       glm::vec3(d, capsule->Height(), d));
        }
    }
    return out;
}

}  // namespace skirmish::platform
