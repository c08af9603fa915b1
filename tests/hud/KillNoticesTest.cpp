// The kill-streak catalogue and notifier, and the queue of local kill notices.
#include "hud/HudNotices.h"
#include "hud/kx_KillFeed.h"
#include "hud/kx_KillNotifier.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace skirmish {
namespace {

using testing::TestRuntime;

// Builds levels named L0, L1 and so on, and puts the headshot entry right behind them, so its
// index equals the number of levels. Without that entry HeatShotID is 7, which lies past the end
// of the shorter lists the cases use.
kx_KillNotifierData Catalogue(int levels, bool withHeadshot) {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < levels; ++i) entries.push_back({{"KillName", "L" + std::to_string(i)}});
    if (withHeadshot) entries.push_back({{"KillName", "HS"}, {"m_Type", 7}});
    return kx_KillNotifierData::FromJson(
        {{"KillsStreaks", entries}, {"HeatShotID", withHeadshot ? levels : 7}});
}

// A streak is a zero-based index into the levels, held at the last one. The headshot entry sits in
// the same list but is not a level.
TEST(KillStreakCatalogue, LongStreaksRepeatTheLastLevelAndNeverReadPastTheEnd) {
    const struct {
        int levels;
        bool headshotEntry;
        int streak;
        bool heatshot;
        const char* shown;  // nullptr: nothing to show
    } cases[] = {
        {7, true, 0, false, "L0"},  {7, true, 6, false, "L6"},    {7, true, 30, false, "L6"},
        {7, true, 30, true, "HS"},  {3, false, 9, false, "L2"},   {3, false, 2, true, "L2"},
        {1, false, 5, false, "L0"}, {0, true, 3, false, nullptr}, {0, false, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.levels << " levels, streak " << c.streak << (c.heatshot ? " HS" : ""));
        const kx_KillNotifierData data = Catalogue(c.levels, c.headshotEntry);
        // With seven levels and a headshot entry, streak 30 stops at L6 and does not run on into
        // HS at index 7. With three levels and no headshot entry, a headshot at streak 2 falls
        // back to L2. A list holding nothing but the headshot entry has no level to give, so an
        // ordinary kill gets null.
        const kx_KillInfo* entry = data.EntryFor(c.streak, c.heatshot);
        if (!c.shown) {
            EXPECT_EQ(entry, nullptr);
            // A null entry is the expected end of this case; going on would dereference it.
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->KillName, c.shown);
    }
}

TEST(KillStreakCatalogue, TheShippedCatalogueHasTheHeadshotEntryAtItsKind) {
    TestRuntime rt;
    const kx_KillNotifierData& data = kx_KillNotifierData::Instance();
    ASSERT_EQ(data.HeatShotID, static_cast<int>(KillType::HeatShot));
    // Fatal on failure, because the next line uses HeatShotID as an index.
    ASSERT_GT(data.KillsStreaks.size(), static_cast<std::size_t>(data.HeatShotID));
    EXPECT_EQ(data.KillsStreaks[data.HeatShotID].m_Type, KillType::HeatShot);
    // The streak levels end directly before the headshot entry, so that entry must stay behind all
    // of them in the catalogue.
    EXPECT_EQ(data.LastLevel(), data.HeatShotID - 1);
}

// The manager counts the kills and hands them to the notifier, which owns the visible text. Both
// sit on one object here.
struct StreakFixture {
    TestRuntime rt{{&platform::RegisterUiComponents}};
    kx_KillNotifierManager* manager = nullptr;
    kx_KillNotifier* notifier = nullptr;

    StreakFixture() {
        platform::Scene::BuildScope build(rt->GetScene());
        platform::SceneObject& object = rt->GetScene().CreateObject("Streaks");
        notifier = &object.AddComponent<kx_KillNotifier>();
        notifier->KillText = object.AddComponent<platform::Text>();
        manager = &object.AddComponent<kx_KillNotifierManager>();
        manager->Notifier = *notifier;
    }
    // Hidden reads as an empty string, so text left over from an earlier notice cannot pass for a
    // visible one.
    std::string Shown() { return notifier->Shown() ? notifier->KillText->GetText() : std::string(); }
};

TEST(KillStreak, KillsWithinTheWindowClimbAndALongPauseStartsAgain) {
    StreakFixture f;
    const auto& levels = kx_KillNotifierData::Instance().KillsStreaks;
    f.manager->NewKill(false);
    f.rt.Run(2);
    EXPECT_EQ(f.Shown(), levels[0].KillName);
    // Two seconds are well inside the seven-second window, so the next kill continues the streak.
    f.rt.RunFor(2.0f);
    f.manager->NewKill(false);
    f.rt.Run(2);
    // Streak is the index of the level reached: 0 after the first kill, 1 after the second and -1
    // when no streak is running.
    EXPECT_EQ(f.manager->Streak, 1);
    EXPECT_EQ(f.Shown(), levels[1].KillName) << "the new kill replaces the notice at once";
    // The notice that was replaced does not stay in the list behind the new one.
    EXPECT_EQ(f.manager->Kills.size(), 1u);
    f.manager->NewKill(true);
    f.rt.Run(2);
    // The headshot entry is shown in place of level 2, although the streak has moved on to 2.
    EXPECT_EQ(f.Shown(), levels[kx_KillNotifierData::Instance().HeatShotID].KillName);
    EXPECT_EQ(f.manager->Streak, 2) << "a headshot still raises the level";
    // Longer than the seven-second window, with room for the last notice to disappear too.
    f.rt.RunFor(8.5f);
    EXPECT_EQ(f.manager->Streak, -1) << "seven seconds without a kill end the streak";
    EXPECT_EQ(f.Shown(), "");
    // From -1 the next kill lands on index 0 again, so the first level is shown.
    f.manager->NewKill(false);
    f.rt.Run(2);
    EXPECT_EQ(f.Shown(), levels[0].KillName);
}

// The Individual notice of a hub, and the kill feed whose queue it serves.
struct NoticeFixture {
    TestRuntime rt{{&platform::RegisterUiComponents}};
    kx_KillFeed* feed = nullptr;
    kx_LocalKillUI* notice = nullptr;

    NoticeFixture() {
        platform::Scene::BuildScope build(rt->GetScene());
        platform::Scene& scene = rt->GetScene();
        feed = &scene.CreateObject("Feed").AddComponent<kx_KillFeed>();
        platform::SceneObject& hudObject = scene.CreateObject("Hud");
        kx_UIReferences& hud = hudObject.AddComponent<kx_UIReferences>();
        platform::SceneObject& noticeObject = scene.CreateObject("Notice", &hudObject.GetTransform());
        notice = &noticeObject.AddComponent<kx_LocalKillUI>();
        notice->NameText =
            scene.CreateObject("Name", &noticeObject.GetTransform()).AddComponent<platform::Text>();
        notice->Alpha = noticeObject.AddComponent<platform::OpacityGroup>();
        hud.LocalKillIndividual = *notice;
        // The notice starts inactive, so Shown() stays empty until the feed brings it up.
        noticeObject.SetActive(false);
    }
    std::string Shown() {
        return notice->Object().ActiveInHierarchy() ? notice->NameText->GetText() : std::string();
    }
};

TEST(LocalKillNotice, NoticesFollowOneAnotherInArrivalOrder) {
    NoticeFixture f;
    // All three arrive before the first frame, so two of them have to wait in the queue.
    for (const char* victim : {"A", "B", "C"}) f.feed->NewLocalKill({victim, "M4A1", false, 50});
    f.rt.Run(1);
    EXPECT_EQ(f.Shown(), "A");
    f.rt.RunFor(3.6f);
    EXPECT_EQ(f.Shown(), "B") << "about three seconds and the way out for each";
    f.rt.RunFor(3.6f);
    EXPECT_EQ(f.Shown(), "C");
    f.rt.RunFor(3.6f);
    EXPECT_EQ(f.Shown(), "");
    // The last notice must also leave the queue when it finishes, or it would remain as a stale
    // front entry.
    EXPECT_TRUE(f.feed->localKillsQueque.empty());
}

TEST(LocalKillNotice, ANoticeHiddenOnItsWayOutLetsTheQueueMoveOn) {
    NoticeFixture f;
    f.feed->NewLocalKill({"A", "M4A1", false, 50});
    f.feed->NewLocalKill({"B", "M4A1", false, 50});
    f.rt.RunFor(3.2f);  // "A" is leaving
    // Hiding the object from outside cuts the way out short. The queue may not depend on that way
    // out reaching its end, or "B" would never appear.
    f.notice->Object().SetActive(false);
    f.rt.Run(2);
    EXPECT_EQ(f.Shown(), "B");
    // The notice on show stays in the queue until it is done, so the one entry left is "B" itself.
    EXPECT_EQ(f.feed->localKillsQueque.size(), 1u);
}

}  // namespace
}  // namespace skirmish
