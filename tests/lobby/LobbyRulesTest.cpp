/*
 * Checks that stepping on from index 3 of 4 wraps to 0.
 */
#include "lobby/LobbyRules.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {
TEST(LobbyRules, Placeholder) { EXPECT_EQ(StepIndex(3, 4, true), 0); }
}  // namespace
}  // namespace skirmish
