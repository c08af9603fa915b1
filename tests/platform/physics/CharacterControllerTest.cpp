/*
 * Drives a character controller over floors, ramps, steps, walls and ceilings, and checks where it
 * ends up and which contacts it reports. Most tests first let it settle with a walk at zero speed,
 * then walk it in a direction at a given speed for a given time. Expected positions follow from
 * the boxes' faces and the controller's radius. The last test moves the controller from a
 * component's physics-step hook instead.
 */
#include "PhysicsFixture.h"

namespace skirmish::testing {
namespace {

using namespace platform;

TEST_F(PhysicsTest, FallingCharacterLandsGroundedOnTheFloor) {
    Ground();
    auto& cc = Character({0, 3, 0});
    EXPECT_FALSE(cc.IsGrounded());
    // With zero speed the walk just lets the character fall and settle.
    Walk(cc, {0, 0, 0}, 0.0f, 2.0f);
    EXPECT_TRUE(cc.IsGrounded());
    // The controller keeps its skin width as a gap to surfaces, so the foot may rest that far
    // above the floor.
    EXPECT_NEAR(cc.FootPosition().y, 0.0f, cc.SkinWidth() + 0.01f);
}

TEST_F(PhysicsTest, CharacterPlacedIntoTheFloorOrAWallStepsOutAndMoves) {
    Ground();
    // The wall's near face is at x = 1.5. A character at x = 1.3 overlaps it, and its centre has
    // to come back to 1.5 less the radius.
    Box("Wall", {2, 1, 0}, {1, 4, 4});
    struct Case {
        const char* where;
        glm::vec3 foot;
    };
    for (const Case c :
         {Case{"half into the floor", {0, -0.9f, 0}}, Case{"inside the wall's face", {1.3f, 0, 0}}}) {
        auto& cc = Character(c.foot);
        Walk(cc, {0, 0, 0}, 0.0f, 0.5f);
        EXPECT_NEAR(cc.FootPosition().y, 0.0f, cc.SkinWidth() + 0.02f) << c.where;
        EXPECT_TRUE(cc.IsGrounded()) << c.where;
        const glm::vec3 before = cc.FootPosition();
        // Half a second at 3 m/s is 1.5 m, so moving less than 1 m means that it is still caught.
        Walk(cc, {0, 0, 1}, 3.0f, 0.5f);
        EXPECT_GT(cc.FootPosition().z - before.z, 1.0f) << c.where << ": stuck after stepping out";
        EXPECT_LT(cc.FootPosition().x, 1.5f - cc.Radius() + 0.05f) << c.where << ": still inside the wall";
        rt->GetScene().Destroy(cc.Object());
        // One run follows the Destroy so that the old character is gone before the next is placed.
        rt.Run(1);
    }
}

TEST_F(PhysicsTest, CharacterClimbsSlopesUpToTheLimitOnly) {
    struct Case {
        float degrees;
        bool climbs;
    };
    // The cases lie on both sides of the slope limit, which must be somewhere between 40 and 60
    // degrees.
    for (const Case c : {Case{20.0f, true}, Case{40.0f, true}, Case{60.0f, false}}) {
        rt.runtime.GetScene().DestroyAll();
        Ground();
        Ramp(c.degrees);
        auto& cc = Character({0, 0, -2});
        Walk(cc, {0, 0, 0}, 0.0f, 0.5f);  // settle
        // The walk covers up to 8 m, of which about 6 m are on the ramp. At 20 degrees that is a
        // rise of a little over 2 m, so the height asked for leaves little to spare.
        Walk(cc, {0, 0, 1}, 4.0f, 2.0f);
        const float height = cc.FootPosition().y;
        if (c.climbs) {
            EXPECT_GT(height, 2.0f) << c.degrees << " degrees should be walkable";
            EXPECT_TRUE(cc.IsGrounded()) << c.degrees;
        } else {
            EXPECT_LT(height, 0.5f) << c.degrees << " degrees is above the slope limit";
            EXPECT_LT(cc.FootPosition().z, 0.5f) << "stopped at the foot of the ramp";
        }
    }
}

TEST_F(PhysicsTest, CharacterStepsOntoLowBoxesAndStopsAtHighOnes) {
    struct Case {
        float height;
        bool stepsUp;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
        rt.runtime.GetScene().DestroyAll();
        Ground();
        // The centre is at half the height, so the box stands on the floor. It reaches from z = 2
        // to z = 4, and a walk of 3 m ends in the middle of its top.
        Box("Step", {0, c.height * 0.5f, 3}, {4, c.height, 2});
        auto& cc = Character({0, 0, 0});
        Walk(cc, {0, 0, 0}, 0.0f, 0.3f);
        Walk(cc, {0, 0, 1}, 3.0f, 1.0f);
        if (c.stepsUp) {
            EXPECT_NEAR(cc.FootPosition().y, c.height, 0.05f) << "should stand on the " << c.height << " box";
            EXPECT_GT(cc.FootPosition().z, 2.0f);
        } else {
            EXPECT_NEAR(cc.FootPosition().y, 0.0f, 0.05f) << "climbed a " << c.height << " box";
            // The face is at z = 2, so the centre must stop one radius before it.
            EXPECT_LT(cc.FootPosition().z, 2.0f - cc.Radius() + 0.05f);
            EXPECT_TRUE(cc.Flags() & kCollisionSides);
        }
        EXPECT_TRUE(cc.IsGrounded());
    }
}

TEST_F(PhysicsTest, CharacterSlidesAlongWallsAndBumpsCeilings) {
    Ground();
    Box("Wall", {0, 2, 2}, {20, 4, 0.5f});
    auto& cc = Character({0, 0, 0});
    Walk(cc, {0, 0, 0}, 0.0f, 0.3f);
    // Diagonally into the wall: blocked along z, sliding on along x.
    const glm::vec3 dir = glm::normalize(glm::vec3(1, 0, 1));
    // Along each axis the walk asks for about 2.8 m. The wall's face at z = 1.75 stops one part,
    // while the part along x must go on.
    Walk(cc, dir, 4.0f, 1.0f);
    EXPECT_LT(cc.FootPosition().z, 1.75f - cc.Radius() + 0.05f);
    EXPECT_GT(cc.FootPosition().x, 1.5f) << "no slide along the wall";
    EXPECT_TRUE(cc.Flags() & kCollisionSides);

    rt.runtime.GetScene().DestroyAll();
    Ground();
    // The underside is at 2.5 - 0.1 = 2.4, and the top of the head may not pass it.
    Box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});
    // DestroyAll took the first character too, so cc must not be used from here on.
    auto& jumper = Character({0, 0, 0});
    Walk(jumper, {0, 0, 0}, 0.0f, 0.3f);
    const std::uint32_t flags = jumper.Move({0, 1.0f, 0});
    EXPECT_TRUE(flags & kCollisionAbove);
    EXPECT_LT(jumper.FootPosition().y + jumper.Height(), 2.4f + 0.01f);
}

TEST_F(PhysicsTest, DisabledControllerDoesNotMoveOrBlock) {
    Ground();
    auto& cc = Character({0, 0, 0});
    Walk(cc, {0, 0, 0}, 0.0f, 0.3f);
    cc.SetEnabled(false);
    const glm::vec3 before = cc.GetTransform().Position();
    EXPECT_EQ(cc.Move({1, 0, 0}), kCollisionNone);
    EXPECT_EQ(cc.GetTransform().Position(), before);
    // The ray runs through the place where the character stands and looks at the Player layer
    // alone, so a controller that still blocked would be hit.
    EXPECT_EQ(World().Raycast({0, 1, -5}, {0, 0, 1}, 10.0f, LayerBit(layers::Player)), std::nullopt);
}

// Moves its controller forward at a fixed speed in the physics-step hook, as game code does.
class Walker : public Component {
public:
    void FixedUpdate() override {
        auto* cc = Object().GetComponent<CharacterController>();
        // The downward part keeps the character pressed to the floor, so it stays grounded from
        // step to step.
        cc->Move(glm::vec3(0, -1.0f, 3.0f) * GetRuntime().DeltaTime());
    }
};

TEST_F(PhysicsTest, ControllerVelocityIsTheMotionOfTheLastStep) {
    Ground();
    auto& cc = Character({0, 0, 0});
    cc.Object().AddComponent<Walker>();
    rt.RunFor(0.5f);
    EXPECT_NEAR(cc.Velocity().z, 3.0f, 0.01f);
    // The hook asks for 1 m/s downwards, but the floor stops it: the velocity is the motion
    // achieved, not the motion asked for.
    EXPECT_NEAR(cc.Velocity().y, 0.0f, 0.01f) << "standing on the ground";
    EXPECT_TRUE(cc.IsGrounded());
}

}  // namespace
}  // namespace skirmish::testing
