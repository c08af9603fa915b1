// Procedural geometry: every triangle faces outwards and the shapes have the asked extents.
#include "platform/render/HeightGrid.h"
#include "platform/render/MeshData.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace skirmish::platform {
namespace {

struct Extent {
    glm::vec3 min{1e9f}, max{-1e9f};
};

Extent ExtentOf(const MeshData& mesh) {
    Extent e;
    for (const Vertex& v : mesh.vertices) {
        e.min = glm::min(e.min, v.position);
        e.max = glm::max(e.max, v.position);
    }
    return e;
}

TEST(MeshData, ClosedShapesWindOutwardsAndFitTheirSize) {
    struct Case {
        const char* name;
        MeshData mesh;
        glm::vec3 halfExtent;
    };
    const Case cases[] = {
        {"box", MakeBox({2, 4, 6}), {1, 2, 3}},
        {"sphere", MakeSphere(1.5f), {1.5f, 1.5f, 1.5f}},
        {"capsule", MakeCapsule(0.5f, 3.0f), {0.5f, 1.5f, 0.5f}},
        {"capsule shorter than its diameter", MakeCapsule(0.5f, 0.4f), {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.mesh.TriangleCount(), 0u) << c.name;
        for (std::size_t t = 0; t < c.mesh.indices.size(); t += 3) {
            const glm::vec3 a = c.mesh.vertices[c.mesh.indices[t]].position;
            const glm::vec3 b = c.mesh.vertices[c.mesh.indices[t + 1]].position;
            const glm::vec3 d = c.mesh.vertices[c.mesh.indices[t + 2]].position;
            const glm::vec3 face = glm::cross(b - a, d - a);
            const glm::vec3 centroid = (a + b + d) / 3.0f;
            // Clockwise seen from outside: the left-handed cross product points away from the centre.
            ASSERT_GT(glm::dot(face, centroid), 0.0f) << c.name << " triangle " << t / 3;
        }
        const Extent e = ExtentOf(c.mesh);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(e.max[axis], c.halfExtent[axis], 1e-4f) << c.name << " axis " << axis;
            EXPECT_NEAR(e.min[axis], -c.halfExtent[axis], 1e-4f) << c.name << " axis " << axis;
        }
    }
}

TEST(MeshData, TerrainFollowsItsHeightsAndFacesUp) {
    HeightGrid grid{3, {10, 20}, {0, 0, 0, 0, 4, 0, 0, 0, 0}};
    const MeshData mesh = MakeTerrain(grid);
    ASSERT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.TriangleCount(), 8u);
    EXPECT_EQ(mesh.vertices[4].position, glm::vec3(5, 4, 10)) << "the middle sample, half way across";
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[t]].position;
        const glm::vec3 b = mesh.vertices[mesh.indices[t + 1]].position;
        const glm::vec3 d = mesh.vertices[mesh.indices[t + 2]].position;
        EXPECT_GT(glm::cross(b - a, d - a).y, 0.0f) << "triangle " << t / 3;
    }
    EXPECT_TRUE(MakeTerrain(HeightGrid{3, {10, 10}, {1, 2}}).vertices.empty())
        << "a grid with missing samples draws nothing";
}

}  // namespace
}  // namespace skirmish::platform
