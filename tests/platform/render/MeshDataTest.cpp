// Procedural geometry: every triangle faces outwards and the shapes have the asked extents.
#include "platform/render/HeightGrid.h"
#include "platform/render/MeshData.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace skirmish::platform {
namespace {

struct Extent {
    // The limits start inverted so that the first vertex replaces both. A mesh without vertices
    // keeps them inverted and fails any size check.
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
    // Half extents are half the asked size. A capsule's height includes its caps, so 3 gives 1.5
    // along y. A height of 0.4 is less than the diameter of 1, and the shape then stays a full
    // sphere of radius 0.5.
    const Case cases[] = {
        {"box", MakeBox({2, 4, 6}), {1, 2, 3}},
        {"sphere", MakeSphere(1.5f), {1.5f, 1.5f, 1.5f}},
        {"capsule", MakeCapsule(0.5f, 3.0f), {0.5f, 1.5f, 0.5f}},
        {"capsule shorter than its diameter", MakeCapsule(0.5f, 0.4f), {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        // Without this an empty mesh would pass the loop below unchecked.
        ASSERT_GT(c.mesh.TriangleCount(), 0u) << c.name;
        for (std::size_t t = 0; t < c.mesh.indices.size(); t += 3) {
            const glm::vec3 a = c.mesh.vertices[c.mesh.indices[t]].position;
            const glm::vec3 b = c.mesh.vertices[c.mesh.indices[t + 1]].position;
            const glm::vec3 d = c.mesh.vertices[c.mesh.indices[t + 2]].position;
            // The test against the centroid works because these shapes are convex and centred on
            // the origin, so outwards is simply away from zero. The strict comparison also rejects
            // triangles without area, whose cross product is zero.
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
    // Three samples a side over 10 by 20 units, stored row by row along x. Index 4 is x 1, z 1,
    // which lands at (5, 4, 10). The 2x2 cells give two triangles each, hence eight.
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

TEST(MeshData, AppendedPartsKeepTheirOwnTrianglesWhereTheyAreMoved) {
    MeshData merged = MakeBox(glm::vec3(1.0f));
    const std::size_t firstVertices = merged.vertices.size();
    const MeshData rung = MakeBox({2.0f, 0.1f, 0.1f});
    glm::mat4 up(1.0f);
    // glm matrices are stored by column, so column 3 holds the translation.
    up[3] = glm::vec4(0, 5, 0, 1);
    merged.Append(rung, up, {1, 0, 0, 1});
    ASSERT_EQ(merged.vertices.size(), firstVertices + rung.vertices.size());
    EXPECT_EQ(merged.TriangleCount(), MakeBox(glm::vec3(1.0f)).TriangleCount() + rung.TriangleCount());
    // Both parts are boxes with equally many indices, so the second half of the merged list
    // belongs to the rung.
    for (std::size_t i = merged.indices.size() / 2; i < merged.indices.size(); ++i)
        EXPECT_GE(merged.indices[i], firstVertices) << "the part's indices point at its own vertices";
    EXPECT_NEAR(merged.vertices[firstVertices].position.y, rung.vertices[0].position.y + 5.0f, 1e-5f);
    EXPECT_EQ(merged.vertices[firstVertices].color, glm::vec4(1, 0, 0, 1));
}

TEST(MeshData, TerrainWeightsFollowSlopeAndHeightAndHollowsAreDarker) {
    // A flat low plain, a high flat top and a steep face between them, and a pit.
    HeightGrid grid{9, {16, 16}, std::vector<float>(81, 0.0f)};
    // Nine samples over 16 units are 2 apart, so the ground climbs 10 within the single cell
    // between x 5 and x 6. The pit at x 2, z 2 lies well away from both that step and the flat
    // sample at x 1, z 6.
    for (int z = 0; z < 9; ++z)
        for (int x = 6; x < 9; ++x) grid.samples[static_cast<std::size_t>(z * 9 + x)] = 10.0f;
    grid.samples[2 * 9 + 2] = -3.0f;
    const MeshData mesh = MakeTerrain(grid);
    auto at = [&](int x, int z) { return mesh.vertices[static_cast<std::size_t>(z * 9 + x)].color; };
    EXPECT_GT(at(1, 6).r, 0.9f) << "low and flat: grass";
    EXPECT_GT(at(5, 6).b, 0.9f) << "the steep face: rock";
    EXPECT_GT(at(8, 6).g, 0.9f) << "the high flat top: dirt";
    // Red, green and blue are blend weights that must add up to one. Alpha is separate and carries
    // the occlusion, with 1 meaning fully open.
    for (const Vertex& v : mesh.vertices) EXPECT_NEAR(v.color.r + v.color.g + v.color.b, 1.0f, 1e-4f);
    EXPECT_LT(at(2, 2).a, at(1, 6).a) << "the pit is occluded";
    EXPECT_EQ(at(1, 6).a, 1.0f);
}

}  // namespace
}  // namespace skirmish::platform
