// A player's gun fired at another player hurts that player on every client of the room.
#include "sim/GunShot.h"

#include <gtest/gtest.h>

namespace skirmish::sim {
namespace {

TEST(GunSim, AShotFromTheGunInHandHurtsTheOtherPlayerOnEveryCopy) {
    testing::MatchFixture f;
    auto healths = GunShot(f).Fire(8.0f);
    ASSERT_TRUE(healths) << "the two players never stood ready";
    EXPECT_LT((*healths)[0], 100.0f) << "the shooter's copy took the hit";
    EXPECT_EQ((*healths)[1], (*healths)[0]) << "the victim's own copy agrees";
}

}  // namespace
}  // namespace skirmish::sim
