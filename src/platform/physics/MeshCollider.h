#pragma once
// A static triangle mesh given as vertex positions (local units) and triangle indices.
#include "platform/physics/Collider.h"

#include <vector>

namespace skirmish::platform {

class MeshCollider : public Collider {
public:
    const std::vector<glm::vec3>& Vertices() const { return m_vertices; }
    const std::vector<int>& Indices() const { return m_indices; }
    // Fails (and keeps the old mesh) when an index is out of range or the count is not a multiple of 3.
    bool SetMesh(std::vector<glm::vec3> vertices, std::vector<int> indices);

    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    bool CanMove() const override { return false; }

private:
    static bool Valid(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices);

    std::vector<glm::vec3> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace skirmish::platform
