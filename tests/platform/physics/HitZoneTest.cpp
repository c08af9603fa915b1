// Hit zones (kinematic bodies on a character's bones) are placed only where something looks
// for them; wherever anything looks, they must be where their character is, and nowhere else.
#include "PhysicsFixture.h"

#include <functional>
#include <string>

namespace skirmish::testing {
namespace {

using namespace platform;

// Builds one character whose two boxes stand in for the hit zones: each is a kinematic body,
// stacked by parenting, so moving the character's transform moves both. Each test moves only the
// character and then asks the world what it finds at the old and the new place.
class HitZoneTest : public PhysicsTest {
protected:
    void SetUp() override {
        Ground();
        character = &Object("Character", kThere);
        auto& hips = Scene().CreateObject("Hips", &character->GetTransform());
        hips.GetTransform().SetLocalPosition({0, 1.0f, 0});
        hips.AddComponent<BoxCollider>().SetSize({0.6f, 0.6f, 0.4f});
        hips.AddComponent<Rigidbody>().SetKinematic(true);
        auto& chest = Scene().CreateObject("Chest", &hips.GetTransform());
        // The offset is local to the hips, so the chest's centre is at 1.0 + 0.6 = 1.6 and its box
        // spans heights 1.3 to 1.9.
        chest.GetTransform().SetLocalPosition({0, 0.6f, 0});
        chest.AddComponent<BoxCollider>().SetSize({0.6f, 0.6f, 0.4f});
        chest.AddComponent<Rigidbody>().SetKinematic(true);
        zones = {&hips, &chest};
        World().Step(Runtime::kFixedStep);
    }
    // Zones are told apart by object address, so the ground or a ball never counts. A null
    // collider gives false.
    bool IsZone(const Collider* collider) const {
        return collider && (&collider->Object() == zones[0] || &collider->Object() == zones[1]);
    }

    static constexpr glm::vec3 kThere{0, 0, 0};
    static constexpr glm::vec3 kElsewhere{10, 0, 12};
    SceneObject* character = nullptr;
    std::vector<SceneObject*> zones;
};

TEST_F(HitZoneTest, QueriesMeetTheZonesWhereTheirCharacterWentAndNotWhereItWas) {
    struct Case {
        const char* name;
        // The vector is the chest's centre in world space, not only a height.
        std::function<bool(PhysicsWorld&, const glm::vec3& chestHeight)> meetsZone;
    };
    const Case cases[] = {
        {"ray",
         [&](PhysicsWorld& world, const glm::vec3& at) {
             auto hit = world.Raycast(at + glm::vec3(0, 0, -5), {0, 0, 1}, 10);
             return hit && IsZone(hit->collider);
         }},
        {"sphere cast",
         [&](PhysicsWorld& world, const glm::vec3& at) {
             auto hit = world.SphereCast(at + glm::vec3(-5, 0, 0), 0.2f, {1, 0, 0}, 10);
             return hit && IsZone(hit->collider);
         }},
        {"overlap",
         [&](PhysicsWorld& world, const glm::vec3& at) {
             for (Collider* found : world.OverlapSphere(at, 0.2f))
                 if (IsZone(found)) return true;
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the character at kElsewhere, so each case brings it back first.
        character->GetTransform().SetPosition(kThere);
        World().Step(Runtime::kFixedStep);
        const glm::vec3 chest(0, 1.6f, 0);
        // Proves that the query can meet a zone at all; without it, a query that finds nothing
        // would pass the check of the old place.
        ASSERT_TRUE(c.meetsZone(World(), kThere + chest));
        // The character runs off while nothing looks at it, then something looks at both places.
        character->GetTransform().SetPosition(kElsewhere);
        World().Step(Runtime::kFixedStep);
        EXPECT_FALSE(c.meetsZone(World(), kThere + chest)) << "met where the character was";
        EXPECT_TRUE(c.meetsZone(World(), kElsewhere + chest)) << "missed where the character is";
    }
}

TEST_F(HitZoneTest, AFallingBodyLandsOnTheZonesWhereTheCharacterIsAndFallsThroughWhereItWas) {
    struct Case {
        const char* name;
        glm::vec3 above;
        float restsAt;
    };
    // The ball's centre rests one radius above what holds it: 0 + 0.1 on the ground, 1.9 + 0.1 =
    // 2.0 on top of the chest.
    const Case cases[] = {
        {"where it was", kThere, 0.1f},     // on the ground
        {"where it is", kElsewhere, 2.0f},  // on the chest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character->GetTransform().SetPosition(kThere);
        auto& ball = Object("Ball", c.above + glm::vec3(0, 12, 0));
        ball.AddComponent<SphereCollider>().SetRadius(0.1f);
        ball.AddComponent<Rigidbody>();
        World().Step(Runtime::kFixedStep);
        // Placed where it stands, the character leaves while the ball is still high above.
        ASSERT_TRUE(World().Raycast(kThere + glm::vec3(0, 1.6f, -5), {0, 0, 1}, 10).has_value());
        character->GetTransform().SetPosition(kElsewhere);
        // The ball's height is read once after the loop, so the steps must cover both the fall and
        // the settling.
        for (int i = 0; i < 150; ++i) World().Step(Runtime::kFixedStep);
        EXPECT_NEAR(ball.GetTransform().Position().y, c.restsAt, 0.05f);
        Scene().DestroyImmediate(ball);
    }
}

}  // namespace
}  // namespace skirmish::testing
