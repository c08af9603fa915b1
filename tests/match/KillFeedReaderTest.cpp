// The headless match reads each kill off the first client's feed, as a player there sees it.
#include "hud/HudComponents.h"
#include "hud/kx_UIReferences.h"
#include "match/KillFeedReader.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

// One reader follows the same HUD through the five cases in order, so what it remembers of earlier
// lines is part of the test. A line handed out a second time would make the next case see two
// kills instead of one.
TEST(KillFeedReader, EachKillIsReadOnceWithItsWeaponAndHeadshotAndNoticesAreLeftOut) {
    TestRuntime rt{{&platform::RegisterUiComponents, &RegisterHudComponents}};
    platform::Scene::BuildScope build{rt->GetScene()};
    kx_UIReferences& hud = rt->GetScene().CreateObject("Hud").AddComponent<kx_UIReferences>();
    hud.KillfeedPanel = rt->GetScene().CreateObject("Panel", &hud.GetTransform());
    const struct {
        // "M4A1 [HeadShot!]" must read as the weapon M4A1 plus the headshot mark, while a bare
        // "[Explode]" has nothing before the tag and becomes the weapon itself.
        KillFeed shown;
        std::string read;  // empty: no kill
    } cases[] = {
        {{"Ann", "Bob", "M4A1 [HeadShot!]", true, 0}, "Ann -> Bob [M4A1] (headshot)"},
        {{"Ann", "Bob", "Desert Eagle [Killed]", false, 9}, "Ann -> Bob [Desert Eagle]"},
        {{"BOT Kai", "Ann", "AK-47", false, 3}, "BOT Kai -> Ann [AK-47]"},
        {{"BOT Kai", "Bob", "[Explode]", false, 0}, "BOT Kai -> Bob [Explode]"},
        {{"Ann", "", "Joined in the match", false, 0}, ""},
    };
    KillFeedReader reader;
    for (const auto& c : cases) {
        hud.SetKillFeed(c.shown);
        rt.Run(1);
        const std::vector<KillLine> kills = reader.NewKills();
        // A notice such as "Joined in the match" must give an empty list, not a kill without a
        // victim.
        if (c.read.empty()) {
            EXPECT_TRUE(kills.empty()) << c.shown.HowKill;
            continue;
        }
        ASSERT_EQ(kills.size(), 1u) << c.shown.HowKill << ": a line is read once";
        EXPECT_EQ(kills[0].Text(), c.read);
    }
}

}  // namespace
}  // namespace skirmish::testing
