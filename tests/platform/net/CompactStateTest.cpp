// The compact player state: what the remote copy gets back, how small it is, and the exact
// values that game rules compare.
#include "platform/net/CompactState.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace skirmish::platform {
namespace {

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor 2. The absolute value makes q and -q equal, since they are the same rotation, and the min
// keeps a dot product rounded above 1 from turning acos into NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f *
                        std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

// An ordinary update: within the map, with the head about 1.6 from the body. The other cases
// change one part of it at a time or push values to their limits.
PlayerStreamState Typical() {
    PlayerStreamState s;
    s.position = {12.345f, 3.21f, -98.765f};
    s.rotation = glm::angleAxis(glm::radians(137.0f), glm::vec3(0, 1, 0));
    s.headPosition = s.position + glm::vec3(0.1f, 1.62f, 0.05f);
    s.headRotation = glm::angleAxis(glm::radians(-20.0f), glm::normalize(glm::vec3(1, 0.3f, 0)));
    s.state = 2;
    s.grounded = true;
    s.weaponId = 7;
    s.fpState = 9;
    s.velocity = {4.5f, -0.3f, 2.25f};
    return s;
}

TEST(CompactState, RoundTripsWithinItsStepsAndKeepsRuleValuesExact) {
    PlayerStreamState far = Typical();
    far.headPosition = {300.0f, 100.0f, -300.0f};  // no longer near the body
    PlayerStreamState odd = Typical();
    odd.weaponId = 123456;                                 // past the short form
    odd.rotation = glm::quat(-0.5f, -0.5f, -0.5f, -0.5f);  // the negated form of a rotation
    odd.state = 0;
    odd.fpState = 0;
    odd.grounded = false;
    PlayerStreamState none = Typical();
    // A negative id stands for no weapon and must come back as -1, not as a large positive number.
    none.weaponId = -1;
    const struct {
        const char* what;
        PlayerStreamState state;
    } cases[] = {{"typical", Typical()}, {"far head target", far}, {"odd values", odd}, {"no weapon", none}};
    for (const auto& c : cases) {
        auto bytes = EncodePlayerState(c.state);
        ASSERT_TRUE(bytes) << c.what;
        // The ceiling for the larger forms, such as a far head or a long weapon id; the typical
        // update is held to 24 bytes below.
        EXPECT_LE(bytes->size(), 28u) << c.what;
        auto back = DecodePlayerState(*bytes);
        ASSERT_TRUE(back) << c.what;
        // Positions and velocities may be off by one quantisation step, and the far head by no
        // more than the near one. The integers and the flag further down are compared exactly,
        // because game rules test them for equality.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(back->position[axis], c.state.position[axis], kPositionStep) << c.what;
            EXPECT_NEAR(back->headPosition[axis], c.state.headPosition[axis], kPositionStep) << c.what;
            EXPECT_NEAR(back->velocity[axis], c.state.velocity[axis], kVelocityStep) << c.what;
        }
        EXPECT_LT(AngleBetween(back->rotation, c.state.rotation), 0.5f) << c.what;
        EXPECT_LT(AngleBetween(back->headRotation, c.state.headRotation), 0.5f) << c.what;
        EXPECT_EQ(back->state, c.state.state) << c.what;
        EXPECT_EQ(back->grounded, c.state.grounded) << c.what;
        EXPECT_EQ(back->weaponId, c.state.weaponId) << c.what;
        EXPECT_EQ(back->fpState, c.state.fpState) << c.what;
    }
    EXPECT_LE(EncodePlayerState(Typical())->size(), 24u) << "the usual update fits in 24 bytes";
}

TEST(CompactState, OutOfRangeInputIsClampedOrRefused) {
    PlayerStreamState outside = Typical();
    outside.position = {1e6f, -1e6f, 0.0f};
    // Moves the head along with the body, so both lie outside the map.
    outside.headPosition = outside.position;
    outside.velocity = {100.0f, -100.0f, 0.0f};
    auto back = DecodePlayerState(*EncodePlayerState(outside));
    ASSERT_TRUE(back);
    // Built with its defaults, which must be the bounds the encoder uses when it is given none.
    const MapBounds bounds;
    EXPECT_FLOAT_EQ(back->position.x, bounds.max.x);
    EXPECT_NEAR(back->position.y, bounds.min.y, kPositionStep);
    EXPECT_NEAR(back->velocity.x, 20.46f, kVelocityStep) << "velocity saturates";

    // Unlike a position, a state cannot be clamped: the nearest value that fits would be a
    // different state. The encoder returns nothing instead, and fpState = -1 is refused in the
    // same way.
    PlayerStreamState badState = Typical();
    badState.state = 8;
    EXPECT_FALSE(EncodePlayerState(badState)) << "a state the short form cannot hold exactly";
    badState = Typical();
    badState.fpState = -1;
    EXPECT_FALSE(EncodePlayerState(badState));
}

TEST(CompactState, TruncatedOrPaddedBytesAreRefused) {
    // The decoder wants the exact length, so a byte missing and a byte too many are both refused,
    // and so is empty input.
    Bytes bytes = *EncodePlayerState(Typical());
    Bytes shorter(bytes.begin(), bytes.end() - 1);
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(DecodePlayerState(shorter));
    EXPECT_FALSE(DecodePlayerState(longer));
    EXPECT_FALSE(DecodePlayerState({}));
}

}  // namespace
}  // namespace skirmish::platform
