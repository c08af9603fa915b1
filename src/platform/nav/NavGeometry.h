#pragma once
// The triangles a navigation mesh is built from: the scene's static colliders (terrain,
// boxes, meshes; spheres and capsules as their bounding boxes), in world space.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace skirmish::platform {

class Scene;

struct NavGeometry {
    std::vector<float> vertices;  // x, y, z triples
    std::vector<int> triangles;   // index triples

    std::size_t VertexCount() const { return vertices.size() / 3; }
    std::size_t TriangleCount() const { return triangles.size() / 3; }
    bool Empty() const { return triangles.empty(); }
    void AddVertex(const glm::vec3& v);
    void AddTriangle(int a, int b, int c);
    // An oriented box given by its local-to-world matrix and local centre and size.
    void AddBox(const glm::mat4& toWorld, const glm::vec3& center, const glm::vec3& size);
    // Changes whenever a vertex or triangle does.
    std::uint64_t Hash() const;
};

// Everything static and active in the scene; triggers, bodies and characters are left out.
NavGeometry GatherStaticGeometry(const Scene& scene);

}  // namespace skirmish::platform
