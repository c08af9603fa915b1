/*
 * Checks the HUD component that each runtime keeps as its current instance: how that instance
 * follows creation and destruction, how the kill feed orders and trims its lines, when a line
 * shows a weapon icon, and how the respawn text counts down. The tests build a bare HUD by hand
 * and fill in just the panel or text they need. After calling the HUD they run frames first and
 * read the widgets afterwards, so what they check is the state a player would see.
 */
#include "hud/HudComponents.h"
#include "hud/HudNotices.h"
#include "hud/kx_UIReferences.h"
#include "match/kx_GameData.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using skirmish::testing::TestRuntime;

TEST(UIReferences, TheKeptHudFollowsItsDestructionAndItsSuccessor) {
    TestRuntime rt;
    TestRuntime other;
    // Instance() takes no runtime and answers for the one in scope. Two runtimes are alive here,
    // so the test names the one it means.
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
    // Destroyed at once, since no frame runs before the next check.
    scene.DestroyImmediate(first);
    EXPECT_EQ(kx_UIReferences::Instance(), nullptr);
    kx_UIReferences& next = scene.CreateObject("Hud").AddComponent<kx_UIReferences>();
    EXPECT_EQ(kx_UIReferences::Instance(), &next);
}

// A HUD with only its kill feed panel.
struct FeedFixture {
    TestRuntime rt{{&platform::RegisterUiComponents, &RegisterHudComponents}};
    // Members are built in this order and destroyed in reverse: the scope needs the scene from rt,
    // and the HUD is created with the scope already open. The scope stays open as long as the
    // fixture lives.
    platform::Scene::BuildScope build{rt->GetScene()};
    kx_UIReferences& hud = rt->GetScene().CreateObject("Hud").AddComponent<kx_UIReferences>();
    FeedFixture() { hud.KillfeedPanel = rt->GetScene().CreateObject("Panel", &hud.GetTransform()); }
};

TEST(UIReferences, TheFeedKeepsItsNewestLinesOnTop) {
    FeedFixture f;
    kx_UIReferences& hud = f.hud;
    TestRuntime& rt = f.rt;
    // All six lines arrive before a single frame runs, so trimming has to cope with a burst.
    for (int i = 0; i < 6; ++i) hud.SetKillFeed({"K" + std::to_string(i), "V", "M4A1 [Killed]"});
    rt.Run(1);
    std::vector<std::string> killers;
    for (platform::Transform* child : hud.KillfeedPanel->GetTransform().Children())
        killers.push_back(child->Object().GetComponent<kx_KillFeedUI>()->KillerText->GetText());
    // K0 and K1 are gone: the feed holds four lines, and child order runs from newest to oldest.
    EXPECT_EQ(killers, (std::vector<std::string>{"K5", "K4", "K3", "K2"}));
}

TEST(UIReferences, AKillLineShowsItsWeaponsIconANoticeNone) {
    FeedFixture f;
    kx_UIReferences& hud = f.hud;
    TestRuntime& rt = f.rt;
    // The first and last lines both name the M4A1, yet the one with 99 shows no icon, so the
    // weapon's name alone does not decide it.
    const struct {
        KillFeed line;
        std::string icon;
    } cases[] = {
        {{"K", "V", "M4A1 [HeadShot!]", true, 0}, "icons/weapons/m4a1"},
        {{"K", "V", "Desert Eagle [Killed]", false, 9}, "icons/weapons/deagle"},
        {{"K", "", "Joined in the match", false, 0}, ""},
        {{"K", "V", "M4A1 [Killed]", false, 99}, ""},
    };
    for (const auto& c : cases) {
        hud.SetKillFeed(c.line);
        rt.Run(1);
        // The cases share one feed and their lines pile up, so the line just added is the first
        // child.
        const kx_KillFeedUI& shown =
            *hud.KillfeedPanel->GetTransform().Children().front()->Object().GetComponent<kx_KillFeedUI>();
        ASSERT_TRUE(shown.WeaponIcon) << c.line.HowKill;
        // One column gives both expectations: a line with an icon path needs its icon object
        // active, a line without one needs it switched off.
        EXPECT_EQ(shown.WeaponIcon->Object().ActiveSelf(), !c.icon.empty()) << c.line.HowKill;
        EXPECT_EQ(shown.WeaponIcon->sprite, c.icon) << c.line.HowKill;
    }
}

TEST(UIReferences, TheRespawnCountdownRunsDownToZeroAndNoFurther) {
    TestRuntime rt{{&platform::RegisterUiComponents}};
    // Kept outside the block because the build scope must close before the countdown runs, while
    // the HUD is still needed afterwards.
    kx_UIReferences* made = nullptr;
    {
        platform::Scene::BuildScope build(rt->GetScene());
        platform::SceneObject& object = rt->GetScene().CreateObject("Hud");
        made = &object.AddComponent<kx_UIReferences>();
        made->RespawnCountText =
            rt->GetScene().CreateObject("Respawn", &object.GetTransform()).AddComponent<platform::Text>();
    }
    kx_UIReferences& hud = *made;
    // The expected texts below hold only for a five-second wait, so a changed setting stops the
    // test here.
    ASSERT_EQ(kx_GameData::Instance()->PlayerRespawnTime, 5.0f);
    hud.OnKillCam(true, "Someone", 0);
    std::vector<std::string> shown;
    // At sixty frames a second this is seven seconds, two more than the wait, so a count that went
    // below zero would add an entry to the list.
    for (int frame = 0; frame < 60 * 7; ++frame) {
        rt.Run(1);
        const std::string text = hud.RespawnCountText->GetText();
        // Records a text only when it changes, which turns 420 frames into the short list below.
        // No 5 is expected, as the first reading comes after a frame has already used up part of
        // the wait.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"RESPAWN IN: 4", "RESPAWN IN: 3", "RESPAWN IN: 2",
                                               "RESPAWN IN: 1", "RESPAWN IN: 0"}));
}

}  // namespace
}  // namespace skirmish
