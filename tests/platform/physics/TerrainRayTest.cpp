// The world's rays trace terrain by their own grid march: they must give Bullet's answers.
#include "PhysicsFixture.h"

#include "platform/core/Random.h"

#include <btBulletDynamicsCommon.h>

#include <glm/geometric.hpp>

#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace skirmish::testing {
namespace {

using namespace platform;

// The common form in which both ray tests are compared: distance in world units from the start,
// and a normal of unit length.
struct RayAnswer {
    float distance;
    glm::vec3 normal;
};

std::string Text(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

btVector3 Bt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}

// Puts the same segment to Bullet and to the world and compares the two answers. Bullet is asked
// about the terrain's body alone, the world about the whole scene, so the comparison holds only
// while the terrain is all that the segment can meet.
class TerrainRays : public PhysicsTest {
protected:
    // 20 x 20 units of hills in cells of 2, corner at (-10, 1, -10), with a flat at height 3
    // over the cell from (-6, -6) to (-4, -4).
    TerrainCollider& MakeTerrain(float yaw = 0.0f) {
        // 11 samples over 20 units give the cells of 2. The flat's radius of 2 around local (5, 5)
        // takes in the four corners of its cell, each 1.41 away, so the whole cell lies at 1 + 2 =
        // 3.
        auto& terrain = Terrain({-10, 1, -10}, {.size = {20, 20},
                                                .resolution = 11,
                                                .height = 6,
                                                .seed = 5,
                                                .frequency = 3,
                                                .octaves = 2,
                                                .flats = {{{5, 5}, 2, 2, 2}}});
        // The terrain turns about its corner, not its middle, so a yaw also shifts the ground that
        // the random segments meet.
        terrain.GetTransform().SetEulerAngles({0, yaw, 0});
        // BulletSays reads the body's transform directly, so the body has to take up the new
        // rotation before the terrain is handed out.
        World().Synchronize();
        return terrain;
    }

    // What Bullet's own ray test of the terrain's body says, along the same segment as the world's ray.
    static std::optional<RayAnswer> BulletSays(const TerrainCollider& terrain, const glm::vec3& from,
                                               const glm::vec3& to) {
        const float length = glm::length(to - from);
        // Going through direction times length can round differently from `to`, and a graze can
        // hang on such a difference. The two points must differ, since a zero vector has no
        // direction.
        const glm::vec3 end = from + glm::normalize(to - from) * length;
        btCollisionObject* body = terrain.Body();
        btCollisionWorld::ClosestRayResultCallback callback(Bt(from), Bt(end));
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), Bt(from)),
                                        btTransform(btQuaternion::getIdentity(), Bt(end)), body,
                                        body->getCollisionShape(), body->getWorldTransform(), callback);
        if (!callback.hasHit()) return std::nullopt;
        const btVector3 n = callback.m_hitNormalWorld.normalized();
        // Bullet reports the hit as a fraction of the segment from 0 to 1, so 0.25 on a segment of
        // 40 is a distance of 10.
        return RayAnswer{callback.m_closestHitFraction * length, {n.x(), n.y(), n.z()}};
    }

    std::optional<RayAnswer> WorldSays(const glm::vec3& from, const glm::vec3& to) {
        auto hit = World().Linecast(from, to);
        if (!hit) return std::nullopt;
        return RayAnswer{hit->distance, hit->normal};
    }

    // Where several triangles meet at the hit, either normal is right: `sameNormal` false skips it.
    void ExpectSameAnswer(const TerrainCollider& terrain, const glm::vec3& from, const glm::vec3& to,
                          bool sameNormal = true) {
        const auto bullet = BulletSays(terrain, from, to);
        const auto world = WorldSays(from, to);
        // Must come before the answers are read, since either may be empty. A fatal failure here
        // leaves only this helper, so a caller that wants to stop has to check for it.
        ASSERT_EQ(world.has_value(), bullet.has_value()) << (bullet ? "Bullet hits" : "Bullet misses");
        if (!bullet) return;
        EXPECT_NEAR(world->distance, bullet->distance, 1e-3f);
        if (!sameNormal) return;
        // A dot product of 0.999 allows about 2.6 degrees between the two normals.
        EXPECT_GT(glm::dot(world->normal, bullet->normal), 0.999f)
            << "normals " << Text(world->normal) << " and " << Text(bullet->normal);
    }
};

// `hits` is what Bullet itself must say of the segment; it is checked before the world is compared
// with it.
struct RayCase {
    const char* name;
    glm::vec3 from, to;
    bool hits;
    bool sameNormal = true;
};

TEST_F(TerrainRays, GiveBulletsAnswerForHitsMissesGrazesAndEdges) {
    TerrainCollider& terrain = MakeTerrain();
    // The heightmap's heights are local, so the corner's height of 1 is added; SurfaceHeight below
    // already answers in world space.
    const float top = 1.0f + terrain.Heights().MaxHeight();
    const float ground = terrain.SurfaceHeight(1.3f, 2.7f);
    // A segment from half a unit above the ground at (x0, z0) to half a unit below it at (x1, z1).
    auto into = [&](float x0, float z0, float x1, float z1) {
        // The surface has no gaps, so a segment that starts above it and ends below it must cross
        // it, whatever the hills are like.
        return std::pair{glm::vec3(x0, terrain.SurfaceHeight(x0, z0) + 0.5f, z0),
                         glm::vec3(x1, terrain.SurfaceHeight(x1, z1) - 0.5f, z1)};
    };
    const auto diagonal = into(-9.0f, -9.0f, -1.0f, -1.0f);    // along cell diagonals, through grid points
    const auto antiDiagonal = into(-9.0f, 9.0f, -1.0f, 1.0f);  // across cell diagonals, through grid points
    const auto border = into(-4.0f, -9.0f, -4.0f, 1.0f);       // along a border between cells
    const auto shortStep = into(3.1f, -2.2f, 9.9f, 4.4f);      // a bullet's two steps over many borders
    // The vertical cases pin down single points of the grid, such as a sample, a diagonal, an edge
    // or a corner, where rounding decides which cell or triangle is met. The level and slanted
    // ones make the march cross many cells or run along their borders. Only the grid point gives
    // up the comparison of normals.
    const RayCase cases[] = {
        {"down inside a cell", {1.3f, 20, 2.7f}, {1.3f, -20, 2.7f}, true},
        {"down onto a grid point, where six triangles meet", {2, 20, 4}, {2, -20, 4}, true, false},
        {"down onto a cell diagonal", {-3.3f, 20, -3.3f}, {-3.3f, -20, -3.3f}, true},
        {"down onto the terrain's side edge", {-10, 20, 3.3f}, {-10, -20, 3.3f}, true},
        // Bullet's bounds take in the near edges and stop short of the far ones.
        {"down onto the terrain's far edge", {10, 20, 3.3f}, {10, -20, 3.3f}, false},
        {"down onto the terrain's near corner", {-10, 20, -10}, {-10, -20, -10}, true},
        {"down just inside the far corner", {9.999f, 20, 9.999f}, {9.999f, -20, 9.999f}, true},
        {"down just outside the edge", {-10.01f, 20, 3.3f}, {-10.01f, -20, 3.3f}, false},
        {"up from below", {1.3f, -20, 2.7f}, {1.3f, 20, 2.7f}, true},
        {"stopping short of the ground", {1.3f, 20, 2.7f}, {1.3f, ground + 0.01f, 2.7f}, false},
        {"level just over the highest point", {-11, top + 0.01f, 0.3f}, {11, top + 0.01f, 0.3f}, false},
        {"level through the hills, from outside", {-11, ground, 2.7f}, {11, ground, 2.7f}, true},
        {"in the plane of a flat area", {-5.9f, 3, -5}, {-4.1f, 3, -5}, false},
        {"a millimetre over a flat area", {-5.9f, 3.001f, -5}, {-4.1f, 3.001f, -5}, false},
        {"dipping into a flat area", {-5.9f, 3.5f, -5.5f}, {-4.1f, 2.5f, -4.5f}, true},
        {"along cell diagonals", diagonal.first, diagonal.second, true},
        {"across cell diagonals", antiDiagonal.first, antiDiagonal.second, true},
        {"along a cell border", border.first, border.second, true},
        {"two bullet steps over cell borders", shortStep.first, shortStep.second, true},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case meant to hit could pass because both sides miss.
        ASSERT_EQ(BulletSays(terrain, c.from, c.to).has_value(), c.hits) << "the case is not what it says";
        ExpectSameAnswer(terrain, c.from, c.to, c.sameNormal);
    }
    // The surface has to stop rays from both sides, and the normal must turn towards the side the
    // ray came from.
    auto below = World().Linecast({1.3f, -20, 2.7f}, {1.3f, 20, 2.7f});
    ASSERT_TRUE(below);
    EXPECT_LT(below->normal.y, 0.0f) << "a shot from below sees the underside";
    EXPECT_EQ(below->collider, &terrain);
}

TEST_F(TerrainRays, GiveBulletsAnswerForRandomSegmentsOnPlainAndTurnedTerrain) {
    for (float yaw : {0.0f, 30.0f}) {
        SCOPED_TRACE(yaw);
        TerrainCollider& terrain = MakeTerrain(yaw);
        // Made anew for each yaw from the same seed, so both terrains are tested with the same
        // segments.
        Random random(17);
        for (int i = 0; i < 400; ++i) {
            // Long rays over the whole map and short ones close to the ground, as bullets cast.
            const glm::vec3 from(random.Range(-14.0f, 14.0f), random.Range(-1.0f, 9.0f),
                                 random.Range(-14.0f, 14.0f));
            // Odd turns give the long rays of 30, even ones the short rays of 4.
            const float reach = i % 2 ? 30.0f : 4.0f;
            const glm::vec3 to = from + random.OnUnitSphere() * reach;
            SCOPED_TRACE(Text(from) + " to " + Text(to));
            ExpectSameAnswer(terrain, from, to);
            // Stops at the first segment on which hit and miss disagree, instead of repeating the
            // failure up to 400 times.
            if (HasFatalFailure()) return;
        }
        Scene().Destroy(terrain.Object());
        // The destroyed terrain has to be gone before the next one is built, or the world's ray
        // could meet the old ground while Bullet is asked only about the new.
        rt.Run(1);
    }
}

TEST_F(TerrainRays, KeepOtherCollidersAndListTheTerrainInEveryHit) {
    TerrainCollider& terrain = MakeTerrain();
    const float ground = terrain.SurfaceHeight(1.3f, 2.7f);
    // The crate is 1 high, so its centre half a unit above the ground puts its underside level
    // with the ground at that point and its top 1 above it.
    BoxCollider& crate = Box("Crate", {1.3f, ground + 0.5f, 2.7f}, {1, 1, 1});
    World().Synchronize();
    auto nearest = World().Raycast({1.3f, 20, 2.7f}, {0, -1, 0}, 40.0f);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->collider, &crate) << "the crate stands in front of the ground";
    auto all = World().RaycastAll({1.3f, 20, 2.7f}, {0, -1, 0}, 40.0f);
    // The terrain must be listed too, though the crate in front of it has already been hit.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, &crate);
    EXPECT_EQ(all[1].collider, &terrain);
    EXPECT_NEAR(all[1].point.y, ground, 1e-3f);
    // Crate and terrain are both on layer 0, so a mask without that bit must leave the ray nothing
    // to hit.
    EXPECT_FALSE(World().Raycast({1.3f, 20, 2.7f}, {0, -1, 0}, 40.0f, ~LayerBit(0)))
        << "the layer mask holds for terrain as for the rest";
}

// Calls the heightmap directly, in its own coordinates from 0 to 20, without a scene or a body.
TEST(HeightmapRaycast, SegmentsOfUnusableNumbersFindNothing) {
    const Heightmap map = Heightmap::Generate({.size = {20, 20}, .resolution = 11, .flats = {}});
    ASSERT_FALSE(map.Empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last segment is 6e38 long in x, past the largest float of about 3.4e38, so the
    // difference of its ends becomes infinite though both ends are finite.
    const std::pair<glm::vec3, glm::vec3> segments[] = {
        {{nan, 5, 5}, {5, -5, 5}},
        {{5, 5, 5}, {5, -inf, 5}},
        {{-3e38f, 5, 5}, {3e38f, -5, 5}},  // each end is a number, their distance is not
    };
    for (const auto& [from, to] : segments) {
        SCOPED_TRACE(Text(from) + " to " + Text(to));
        EXPECT_FALSE(map.Raycast(from, to));
    }
    EXPECT_TRUE(map.Raycast({5, 50, 5}, {5, -50, 5})) << "while a plain one still hits";
}

}  // namespace
}  // namespace skirmish::testing
