/*
 * Turns a list of vertices and triangle indices into a Bullet triangle mesh shape. ReadFields and
 * SetMesh store the mesh, and CreateShape makes a scaled copy that belongs to the new shape. Later
 * edits therefore leave an existing shape untouched until the physics world builds another.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Fields.h"

#include <btBulletCollisionCommon.h>

namespace skirmish::platform {
namespace {

// Bullet reads the triangles in place, so the shape owns them.
struct MeshData {
    std::vector<float> positions;
    std::vector<int> indices;
    // Holds raw pointers into the two vectors above, so neither may be resized after construction,
    // and a copy of this struct would still point at the original's data.
    btTriangleIndexVertexArray array;
    MeshData(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
             const glm::vec3& scale)
        : indices(triangles) {
        positions.reserve(vertices.size() * 3);
        for (const glm::vec3& v : vertices) {
            // The scale is baked into the copied vertices, so a new scale needs a new shape.
            positions.insert(positions.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
        }
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(vertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
        mesh.m_vertexStride = 3 * sizeof(float);
        array.addIndexedMesh(mesh, PHY_INTEGER);
    }
};

struct MeshHolder {
    std::unique_ptr<MeshData> data;
};

// Bases are constructed in the order listed, so the holder has the data ready when Bullet's
// constructor reads the triangles to build its tree. Destruction runs in reverse, so the data also
// outlives the Bullet shape.
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
public:
    explicit OwnedMeshShape(std::unique_ptr<MeshData> mesh)
        : MeshHolder{std::move(mesh)}, btBvhTriangleMeshShape(&data->array, true) {}
};

}  // namespace

bool MeshCollider::Valid(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices) {
    if (indices.empty() || indices.size() % 3 != 0) return false;
    for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) return false;
    }
    return true;
}

bool MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices) {
    // Checked before the moves, which would already have replaced the old mesh.
    if (!Valid(vertices, indices)) return false;
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    MarkDirty();
    return true;
}

void MeshCollider::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    std::vector<float> flat;
    fields.Read("vertices", flat);
    fields.Read("indices", m_indices);
    if (flat.size() % 3 != 0) return fields.Fail("vertices", "expected x, y, z triples");
    m_vertices.clear();
    for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
        m_vertices.emplace_back(flat[i], flat[i + 1], flat[i + 2]);
    // CreateShape repeats this check, so a mesh that fails here still yields no shape.
    if (!Valid(m_vertices, m_indices)) fields.Fail("indices", "expected triangles indexing the vertices");
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale) const {
    if (!Valid(m_vertices, m_indices)) return nullptr;
    return std::make_unique<OwnedMeshShape>(std::make_unique<MeshData>(m_vertices, m_indices, scale));
}

}  // namespace skirmish::platform
