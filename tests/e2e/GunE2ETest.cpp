// A gun's shot over UDP through the real relay program: the other player is hurt on both clients.
#include "e2e/RelayProcess.h"
#include "sim/GunShot.h"

#include <gtest/gtest.h>

namespace skirmish::e2e {
namespace {

TEST(GunE2E, AShotFromTheGunInHandHurtsTheOtherPlayerOnBothClients) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    MatchSimulation::Options options;
    options.relay = relay.Address();
    testing::MatchFixture f(std::move(options));
    auto healths = sim::GunShot(f).Fire(15.0f);
    ASSERT_TRUE(healths) << "the two players never stood ready";
    EXPECT_LT((*healths)[0], 100.0f) << "the shooter's copy took the hit";
    EXPECT_EQ((*healths)[1], (*healths)[0]) << "the victim's own copy agrees";
}

}  // namespace
}  // namespace skirmish::e2e
