#pragma once
// Procedural geometry on the CPU: what the renderer uploads. Triangles wind clockwise seen from
// outside, the front-face order of a left-handed world (+X right, +Y up, +Z forward).
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace skirmish::platform {

struct HeightGrid;

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec4 color{1.0f};
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    // Appends a quad a-b-c-d given clockwise seen from its front.
    void AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // Appends another mesh moved by `transform` and tinted by `color`, so many small static
    // parts (a ladder's rungs) draw as one mesh.
    void Append(const MeshData& part, const glm::mat4& transform, const glm::vec4& color = glm::vec4(1.0f));
};

// A box of the given full size, centred on the origin.
MeshData MakeBox(const glm::vec3& size);
// A sphere of the given radius; segments around, rings from pole to pole.
MeshData MakeSphere(float radius, int segments = 24, int rings = 16);
// A capsule along +Y of the given radius and total height (at least the diameter), centred.
MeshData MakeCapsule(float radius, float height, int segments = 24, int capRings = 8);
// A flat square on the XZ plane facing +Y.
MeshData MakePlane(float width, float depth);
// The terrain surface. Its vertex colour carries the weights of grass, dirt and rock (by height
// and slope) in r, g, b and the ambient occlusion of hollows in a.
MeshData MakeTerrain(const HeightGrid& grid);

}  // namespace skirmish::platform
