#include "hud/kx_UIReferences.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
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

TEST(UIReferences, ThePickUpButtonAsksOncePerPickUp) {
    TestRuntime rt;
    platform::Scene::BuildScope build(rt->GetScene());
    kx_UIReferences& hud = rt->GetScene().CreateObject("Hud").AddComponent<kx_UIReferences>();
    std::vector<kx_GunPickUp*> asked;
    platform::Subscription<kx_GunPickUp&> listen{hud.OnPickUpRequested,
                                                 [&](kx_GunPickUp& p) { asked.push_back(&p); }};
    // The pick-ups are only told apart here, never used.
    alignas(8) char first[8], second[8];
    auto* a = reinterpret_cast<kx_GunPickUp*>(first);
    auto* b = reinterpret_cast<kx_GunPickUp*>(second);
    hud.OnPickUpClicked();
    EXPECT_TRUE(asked.empty()) << "no pick-up offered";
    hud.SetPickUp(true, 0, a, false);
    hud.OnPickUpClicked();
    hud.OnPickUpClicked();
    EXPECT_EQ(asked, (std::vector<kx_GunPickUp*>{a})) << "a second tap asks nothing";
    hud.SetPickUp(true, 0, b, false);
    hud.OnPickUpClicked();
    EXPECT_EQ(asked, (std::vector<kx_GunPickUp*>{a, b}));
}

}  // namespace
}  // namespace skirmish
