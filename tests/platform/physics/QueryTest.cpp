/*
 * Puts rays, sphere casts, line casts and overlaps to the physics world and compares the answers
 * with distances worked out from the scene's sizes. One parameterised test fires the same ray at a
 * target whose collider is added by a function in the case; the other tests build their own row of
 * boxes, a mesh or a terrain. Scenes are queried straight after they are built, without a step,
 * while the test of moved and disabled boxes steps the world between its changes. The last tests
 * create colliders from JSON and compare a terrain's rays with its own height function.
 */
#include "PhysicsFixture.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace skirmish::testing {
namespace {

using namespace platform;

// One collider type for the shared ray test. The function gets the target already placed, may move
// it, and returns the collider it added so that the test can compare addresses.
struct ShapeCase {
    const char* name;
    std::function<Collider&(PhysicsTest&, SceneObject&)> add;
    float expectedDistance;  // from the origin along +Z, target object at z = 10
};

// Test listings name the case, not its bytes.
void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name;
}

class RaycastShapes : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {
public:
    using PhysicsTest::Object;
};

// The ray starts at the origin and runs along +Z, so the hit's distance and its z coordinate must
// be the same number.
TEST_P(RaycastShapes, NearestHitReportsPointNormalDistanceAndObject) {
    const ShapeCase& shape = GetParam();
    SceneObject& target = Object("Target", {0, 0, 10});
    target.SetTag("Metal");
    Collider& collider = shape.add(*this, target);
    auto hit = World().Raycast({0, 0, 0}, {0, 0, 1}, 50.0f);
    ASSERT_TRUE(hit) << shape.name << " was not hit";
    EXPECT_NEAR(hit->distance, shape.expectedDistance, 0.05f) << shape.name;
    EXPECT_NEAR(hit->point.z, shape.expectedDistance, 0.05f) << shape.name;
    // A value above 0.9 allows a tilt of about 25 degrees. The terrain's slope climbs 20 over 1
    // unit, so its normal is still almost level and passes.
    EXPECT_GT(-hit->normal.z, 0.9f) << shape.name << " normal should face the ray";
    EXPECT_EQ(hit->collider, &collider);
    EXPECT_EQ(&hit->Object(), &target);
    EXPECT_EQ(hit->Tag(), "Metal");
    // The same ray, ending 0.2 before the surface, must miss: for the box that is a length of 8.8
    // against a face at 9.
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, shape.expectedDistance - 0.2f))
        << "ray shorter than the gap";
}

Collider& AddTerrainWall(PhysicsTest&, SceneObject& object) {
    // A huge flat area ends in a straight cliff: local height 0 up to z = 9, 20 from z = 10 on;
    // the ray at half height meets the steep slope between those samples.
    auto& terrain = object.AddComponent<TerrainCollider>();
    HeightmapSettings settings;
    settings.size = {20, 20};
    // 21 samples over 20 units put the samples exactly 1 apart.
    settings.resolution = 21;
    settings.height = 0;
    // The circle's near edge is at 1010 - 1000.5 = 9.5 in the middle and about 9.55 at the sides,
    // so across the whole width it falls between the samples at 9 and 10. The huge radius is what
    // keeps the cliff straight.
    settings.flats = {{{10, 1010.0f}, 1000.5f, 0, 20}};
    terrain.SetSettings(settings);
    // Lowering the object by 10 puts the ray at local height 10, half of 20. It therefore meets
    // the slope at local z = 9.5, which is 10 + 9.5 = 19.5 in the world.
    object.GetTransform().SetPosition({-10, -10, 10});
    return terrain;
}

// The winding gives this quad a normal along +Z, away from the ray, so the case also asks that a
// hit from behind report a normal turned towards the ray. The ray passes through the diagonal that
// both triangles share.
Collider& AddMeshQuad(PhysicsTest&, SceneObject& object) {
    auto& mesh = object.AddComponent<MeshCollider>();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a reference.
    EXPECT_TRUE(mesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3}));
    return mesh;
}

// Expected distances are 10 less the half depth of the shape: 1 for the box, 1.5 for the sphere,
// 0.5 for the capsule with its default size. The last argument turns the case name into the test's
// name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachColliderType, RaycastShapes,
                         ::testing::Values(ShapeCase{"box",
                                                     [](PhysicsTest&, SceneObject& o) -> Collider& {
                                                         auto& c = o.AddComponent<BoxCollider>();
                                                         c.SetSize({2, 2, 2});
                                                         return c;
                                                     },
                                                     9.0f},
                                           ShapeCase{"sphere",
                                                     [](PhysicsTest&, SceneObject& o) -> Collider& {
                                                         auto& c = o.AddComponent<SphereCollider>();
                                                         c.SetRadius(1.5f);
                                                         return c;
                                                     },
                                                     8.5f},
                                           ShapeCase{"capsule",
                                                     [](PhysicsTest&, SceneObject& o) -> Collider& {
                                                         return o.AddComponent<CapsuleCollider>();
                                                     },
                                                     9.5f},
                                           ShapeCase{"terrain", AddTerrainWall, 19.5f},
                                           ShapeCase{"mesh", AddMeshQuad, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three boxes stand in one line, so the name of the nearest hit shows which of them the filters
// let through.
TEST_F(PhysicsTest, RaycastHonoursLayerMaskAndTriggerChoice) {
    auto& trigger = Box("Volume", {0, 0, 5}, {2, 2, 2});
    trigger.SetTrigger(true);
    Box("Remote", {0, 0, 10}, {2, 2, 2}, layers::Remote);
    Box("Wall", {0, 0, 20}, {2, 2, 2});

    struct Case {
        const char* what;
        std::uint32_t mask;
        QueryTriggers triggers;
        // Null means that nothing may be hit.
        const char* expected;
    };
    const Case cases[] = {
        {"everything, triggers count", kAllLayers, QueryTriggers::Collide, "Volume"},
        {"triggers ignored", kAllLayers, QueryTriggers::Ignore, "Remote"},
        {"remote layer masked out", kAllLayers & ~LayerBit(layers::Remote), QueryTriggers::Ignore, "Wall"},
        {"only the remote layer", LayerBit(layers::Remote), QueryTriggers::Collide, "Remote"},
        {"no layer at all", 0, QueryTriggers::Collide, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->Object().Name(), c.expected) << c.what;
    }
}

TEST_F(PhysicsTest, IgnoreRaycastLayerIsSkippedByDefault) {
    Box("Hidden", {0, 0, 5}, {2, 2, 2}, layers::IgnoreRaycast);
    Box("Wall", {0, 0, 10}, {2, 2, 2});
    auto hit = World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Object().Name(), "Wall");
}

// The far box is created before the near one, so listing hits in order of creation would fail.
TEST_F(PhysicsTest, RaycastAllListsEachColliderOnceNearestFirst) {
    Box("Far", {0, 0, 20}, {2, 2, 2});
    Box("Near", {0, 0, 5}, {2, 2, 2});
    auto& mesh = Object("Sheet", {0, 0, 10}).AddComponent<MeshCollider>();
    // Two coplanar triangles crossed on their shared edge: still one hit.
    ASSERT_TRUE(mesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3}));
    auto hits = World().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Object().Name(), "Near");
    EXPECT_EQ(hits[1].Object().Name(), "Sheet");
    EXPECT_EQ(hits[2].Object().Name(), "Far");
}

// Each call aims at a wall that it would reach with usable arguments. A sphere cast of radius zero
// finds nothing rather than acting as a ray.
TEST_F(PhysicsTest, DegenerateQueriesFindNothing) {
    Box("Wall", {0, 0, 5}, {2, 2, 2});
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 0}, 10.0f));
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 0.0f));
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, -3.0f));
    EXPECT_FALSE(World().SphereCast({0, 0, 0}, 0.0f, {0, 0, 1}, 10.0f));
    EXPECT_TRUE(World().OverlapSphere({0, 0, 5}, -1.0f).empty());
}

TEST_F(PhysicsTest, SphereCastLinecastAndOverlap) {
    Box("Wall", {0, 0, 10}, {8, 2, 2});
    Box("Pole", {3, 0, 0}, {0.2f, 4, 0.2f});
    // The ray passes beside the pole; a fat sphere does not.
    EXPECT_EQ(World().Raycast({2.5f, 0, -5}, {0, 0, 1}, 20.0f)->Object().Name(), "Wall");
    auto cast = World().SphereCast({2.5f, 0, -5}, 0.6f, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->Object().Name(), "Pole");
    // The sphere touches the pole's near edge at x = 2.9, z = -0.1. Its centre runs 0.4 beside
    // that edge, so contact comes sqrt(0.36 - 0.16) = 0.447 before it: 4.9 - 0.447 = 4.453.
    EXPECT_NEAR(cast->distance, 5.0f - 0.1f - std::sqrt(0.6f * 0.6f - 0.4f * 0.4f), 0.05f);

    // The wall's front face is at z = 9: the first line ends behind it, the second half a unit
    // short.
    EXPECT_TRUE(World().Linecast({0, 0, 0}, {0, 0, 12}));
    EXPECT_FALSE(World().Linecast({0, 0, 0}, {0, 0, 8.5f}));

    // The sphere reaches z = 9.5, half a unit into the wall, and stays far from the pole.
    auto overlap = World().OverlapSphere({0, 0, 8.5f}, 1.0f);
    ASSERT_EQ(overlap.size(), 1u);
    EXPECT_EQ(overlap[0]->Object().Name(), "Wall");
    EXPECT_TRUE(World().OverlapSphere({0, 0, 8.5f}, 1.0f, LayerBit(layers::Player)).empty());
}

TEST_F(PhysicsTest, MovedAndDisabledCollidersFollowAtTheNextStep) {
    auto& box = Box("Crate", {0, 0, 5}, {2, 2, 2});
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 20.0f));
    box.GetTransform().SetPosition({10, 0, 5});
    World().Step(Runtime::kFixedStep);
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 20.0f)) << "the body stayed behind";
    // The box goes back into the ray's path before it is disabled, so the miss below can come only
    // from the disabling.
    box.GetTransform().SetPosition({0, 0, 5});
    box.SetEnabled(false);
    World().Step(Runtime::kFixedStep);
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 20.0f)) << "a disabled collider still blocks";
    box.SetEnabled(true);
    // Enabling must show at once: no step comes between it and this ray.
    EXPECT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 20.0f));
}

TEST_F(PhysicsTest, ContentFilesNameColliderTypesAndRejectBadFields) {
    LogCapture capture;
    auto built = rt->Content().InstantiateJson(nlohmann::json::parse(R"({"name": "Crate", "layer": "Remote",
            "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": false}}]})"),
                                               "crate");
    ASSERT_TRUE(built.Ok()) << built.Error().ToString();
    // The JSON gives no position, so the crate is expected at the origin; the ray starts at z = -5
    // to begin outside it.
    auto hit = World().Raycast({0, 0, -5}, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->Object().Layer(), layers::Remote);

    // Each entry breaks one rule: a zero extent, text for a number, indices past the only vertex,
    // a grid of one sample, a negative mass. Creation must fail as a whole instead of leaving out
    // the bad field.
    const char* bad[] = {
        R"({"components": [{"type": "BoxCollider", "fields": {"size": [0, 1, 1]}}]})",
        R"({"components": [{"type": "SphereCollider", "fields": {"radius": "big"}}]})",
        R"({"components": [{"type": "MeshCollider", "fields": {"vertices": [0, 0, 0], "indices": [0, 1, 2]}}]})",
        R"({"components": [{"type": "TerrainCollider", "fields": {"resolution": 1}}]})",
        R"({"components": [{"type": "Rigidbody", "fields": {"mass": -1}}]})",
    };
    for (const char* text : bad) {
        auto result = rt->Content().InstantiateJson(nlohmann::json::parse(text), "bad");
        EXPECT_FALSE(result.Ok()) << text;
    }
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

using namespace platform;

TEST_F(PhysicsTest, TerrainColliderMatchesTheHeightsItWasGivenEverywhere) {
    auto& terrain = Terrain({-30, 2, -30}, {.size = {60, 60},
                                            .resolution = 33,
                                            .height = 12,
                                            .seed = 99,
                                            .frequency = 4,
                                            .flats = {{{30, 30}, 6, 4, 5.0f}}});
    Random random(3);
    for (int i = 0; i < 200; ++i) {
        // The terrain spans -30 to 30 on both axes; staying half a unit inside keeps every ray off
        // its edges.
        const float x = random.Range(-29.5f, 29.5f), z = random.Range(-29.5f, 29.5f);
        auto hit = World().Raycast({x, 50, z}, {0, -1, 0}, 100.0f);
        ASSERT_TRUE(hit) << x << ", " << z;
        EXPECT_NEAR(hit->point.y, terrain.SurfaceHeight(x, z), 0.01f) << "at " << x << ", " << z;
    }
    // The flat's centre at local (30, 30) is the world's origin, and its height of 5 is added to
    // the corner's 2.
    EXPECT_NEAR(terrain.SurfaceHeight(0, 0), 2.0f + 5.0f, 1e-4f) << "flat areas keep their exact height";
}

}  // namespace
}  // namespace skirmish::testing
