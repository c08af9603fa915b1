#include "hud/kx_UIReferences.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using skirmish::testing::TestRuntime;

TEST(UIReferences, TheKeptHudFollowsItsDestructionAndItsSuccessor) {
    TestRuntime rt;
    TestRuntime other;
    platform::RuntimeScope scope(*rt);
    platform::Scene& scene = rt->GetScene();
    EXPECT_EQ(kx_UIReferences::Instance(), nullptr);
    platform::SceneObject& first = scene.CreateObject("Hud");
    kx_UIReferences& hud = first.AddComponent<kx_UIReferences>();
    EXPECT_EQ(kx_UIReferences::Instance(), &hud);
    // Each runtime keeps its own.
    {
        platform::RuntimeScope inOther(*other);
        EXPECT_EQ(kx_UIReferences::Instance(), nullptr);
    }
    scene.DestroyImmediate(first);
    EXPECT_EQ(kx_UIReferences::Instance(), nullptr);
    kx_UIReferences& next = scene.CreateObject("Hud").AddComponent<kx_UIReferences>();
    EXPECT_EQ(kx_UIReferences::Instance(), &next);
}

}  // namespace
}  // namespace skirmish
