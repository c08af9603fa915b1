/*
 * Checks that MatchHud::Find returns the hud belonging to the runtime currently in scope, and null
 * before one is added or after its object is destroyed.
 */
#include "match/MatchHud.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using skirmish::testing::TestRuntime;

TEST(MatchHud, TheKeptHudFollowsItsDestructionAndItsSuccessor) {
    TestRuntime rt;
    TestRuntime other;
    platform::RuntimeScope scope(*rt);
    platform::Scene& scene = rt->GetScene();
    EXPECT_EQ(MatchHud::Find(), nullptr);
    platform::SceneObject& first = scene.CreateObject("Hud");
    MatchHud& hud = first.AddComponent<MatchHud>();
    EXPECT_EQ(MatchHud::Find(), &hud);
    // Each runtime keeps its own.
    {
        platform::RuntimeScope inOther(*other);
        EXPECT_EQ(MatchHud::Find(), nullptr);
    }
    scene.DestroyImmediate(first);
    EXPECT_EQ(MatchHud::Find(), nullptr);
    // A replacement made after the first was destroyed has to be found too, so the earlier null
    // must not stick.
    MatchHud& next = scene.CreateObject("Hud").AddComponent<MatchHud>();
    EXPECT_EQ(MatchHud::Find(), &next);
}

}  // namespace
}  // namespace skirmish
