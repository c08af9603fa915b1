// The match HUD on a landscape phone, from a small 960x540 over the reference 1280x720 to a wide
// 2400x1080: with every readout showing at once, none covers another or a touch control (the
// hit marker alone sits inside the crosshair, as meant), and whatever a finger can press (the
// scoreboard's kick buttons included) is reachable.
#include "match/MatchFixture.h"
#include "support/UiCoverage.h"

#include "hud/HudNotices.h"
#include "hud/kx_KillFeed.h"
#include "hud/kx_KillNotifier.h"
#include "hud/kx_PlayerScoreboardUI.h"
#include "hud/kx_UCrosshair.h"
#include "hud/kx_UIReferences.h"
#include "hud/kx_WeaponLoadoutUI.h"
#include "platform/core/Content.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiLayout.h"
#include "player/kx_TouchBloquer.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace skirmish::testing {
namespace {

// The first two sizes share the 16:9 shape and differ in scale; the last is 20:9, which changes
// how far apart widgets tied to opposite sides stand.
const glm::vec2 kSizes[] = {{960, 540}, {1280, 720}, {2400, 1080}};

// What the player reads during play; each must stay clear of the others and of the controls.
const char* const kReadouts[] = {
    "TimeText",
    "TeamScoreboard",
    "KillLimit",
    "HealthText",
    "HealthBar",
    "PlayerCanvas/AmmoUI",
    "PlayerCanvas/PickUpUI",
    "Crosshair",
    "KillFeedPanel",
    "LocalKill",
    "KillNotifier",
    "SpawnProtectionText",
    "LeftNotifierPanel",
    "AFKText",
    "PingUI",
    "KillCamUI",
    "RespawnCountText",
    "NoticeText",
    "HitMarker",
};

// Widgets drawn on purpose inside another: (inner, outer).
const std::pair<std::string_view, std::string_view> kInside[] = {{"HitMarker", "Crosshair"}};

// The order of the arguments does not matter. The caller passes names in the order Shown lists
// them, so it asks for ("Crosshair", "HitMarker") while kInside holds the inner one first.
bool MeantInside(const std::string& a, const std::string& b) {
    return std::any_of(std::begin(kInside), std::end(kInside), [&](const auto& pair) {
        return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
    });
}

// Shared edges count as contained, so a rectangle contains itself.
bool Contains(const platform::ScreenRect& outer, const platform::ScreenRect& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x =
// 100 and one starting at x = 100 fail the test 100 < 100.
bool Overlap(const platform::ScreenRect& a, const platform::ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Puts client 0 of a two-player match into a state where the readouts and the touch controls are
// all up together, which normal play would hardly produce. Shown then measures that one scene for
// any screen size, without further steps between sizes.
class HudLayout : public ::testing::Test {
public:
    // An assertion that fails inside the lambda leaves the lambda alone, but GoogleTest skips the
    // test body after a fatal failure in SetUp.
    void SetUp() override {
        ASSERT_TRUE(f.TwoPlayersInPlay());
        f.On(0, [&] {
            platform::Runtime& rt = platform::Runtime::Current();
            ASSERT_TRUE(rt.Content().Instantiate("TouchControls"));
            ShowEveryReadout(f.Hud(0));
        });
        // The readouts have to survive these steps: Shown leaves out inactive objects, and the
        // test counts what is left.
        f.sim.Step(3);
    }
    // Must run with client 0 as the current runtime, as it does inside On, because Find,
    // GetManager and Instance take no client. A readout added to kReadouts needs a call here that
    // makes it visible, unless it already shows during play.
    void ShowEveryReadout(kx_UIReferences& hud) {
        // Several entries with long names and a headshot tag fill the feed, so it is measured with
        // real content and not as an empty panel.
        for (int i = 0; i < 4; ++i)
            hud.SetKillFeed({"Someone Long", "Another One", "M4A1 [HeadShot!]", true});
        kx_KillFeed::Find()->NewLocalKill({"Another One", "M4A1", true, 75});
        kx_KillNotifierUtils::GetManager()->NewKill(false);
        hud.SetPickUp(true, 0, nullptr, false);
        hud.OnSpawnCount(3);
        hud.AddLeftNotifier("+25 Health");
        hud.AddLeftNotifier("+30 Bullets");
        hud.SetAFKCount(12.5f);
        hud.OnKillCam(true, "Another One", 0);
        kx_UIReferences::SetText(hud.NoticeText, "A notice");
        kx_UIReferences::Show(hud.PingUI, true);
        // Brings up the hit marker, the one readout that is meant to lie inside another.
        kx_UCrosshair::Instance()->OnHit();
    }
    // Returns the name and screen rectangle of each visible readout, then the two loadout parts,
    // then the touch controls. The last group gets the prefix "touch ", by which the test tells it
    // from the readouts.
    std::vector<std::pair<std::string, platform::ScreenRect>> Shown(glm::vec2 size) {
        return f.On(0, [&] {
            std::vector<std::pair<std::string, platform::ScreenRect>> out;
            platform::Scene& scene = platform::Runtime::Current().GetScene();
            for (const char* path : kReadouts) {
                // The search includes inactive objects, so a wrong path is reported here as
                // missing, while a readout that is just hidden is skipped below and shows up in
                // the test's count.
                platform::SceneObject* object =
                    scene.FindIncludingInactive(std::string("GameManager/MatchHud/") + path);
                // EXPECT is needed in this lambda because it returns a value, and GoogleTest's
                // ASSERT macros work only in functions returning void. That is why null is checked
                // again before each use.
                EXPECT_NE(object, nullptr) << path;
                if (!object || !object->ActiveInHierarchy()) continue;
                if (auto rect = platform::ScreenRectOf(*object, size)) out.emplace_back(path, *rect);
            }
            // The loadout strip and the switcher's preview belong to the touch controls' canvas.
            const kx_WeaponLoadoutUI* strip = kx_WeaponLoadoutUI::Find();
            EXPECT_NE(strip, nullptr);
            for (const char* part : {"WeaponLoadout", "WeaponPreview"}) {
                const platform::Transform* object = strip ? strip->GetTransform().Find(part) : nullptr;
                EXPECT_NE(object, nullptr) << part;
                if (!object) continue;
                if (auto rect = platform::ScreenRectOf(object->Object(), size)) out.emplace_back(part, *rect);
            }
            for (kx_TouchBloquer* control : scene.FindObjectsOfType<kx_TouchBloquer>()) {
                if (auto rect = platform::ScreenRectOf(control->Object(), size))
                    out.emplace_back("touch " + control->Object().Name(), *rect);
            }
            return out;
        });
    }

    MatchFixture f;
};

// Compares each pair once, at each size. Two touch controls are not compared with each other, so
// this test says nothing about their spacing.
TEST_F(HudLayout, NoReadoutCoversAnotherOrATouchControl) {
    for (const glm::vec2 size : kSizes) {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        const auto shown = Shown(size);
        const auto touches = std::count_if(shown.begin(), shown.end(),
                                           [](const auto& s) { return s.first.starts_with("touch"); });
        EXPECT_GE(touches, 8) << "the touch controls are up";
        // There are 19 readouts and two loadout parts, so 21 entries must remain once the touch
        // controls are taken off. Without this count a hidden readout would pass by not being
        // compared.
        EXPECT_EQ(shown.size() - touches, std::size(kReadouts) + 2) << "every readout is on screen at once";
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const platform::ScreenRect& r = shown[a].second;
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y)
                << shown[a].first << " leaves the screen";
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                if (shown[a].first.starts_with("touch") && shown[b].first.starts_with("touch")) continue;
                if (MeantInside(shown[a].first, shown[b].first)) {
                    // Either one may be the outer, since the pair comes in list order. A hit
                    // marker that sticks out of the crosshair still fails.
                    EXPECT_TRUE(Contains(r, shown[b].second) || Contains(shown[b].second, r))
                        << shown[a].first << " and " << shown[b].first << " are meant one inside the other";
                    continue;
                }
                EXPECT_FALSE(Overlap(r, shown[b].second))
                    << shown[a].first << " and " << shown[b].first << " overlap";
            }
        }
    }
}

// Looks for a live kick button before testing whether it can be tapped, since a scoreboard without
// one would have nothing to fail on.
TEST_F(HudLayout, TheScoreboardsKickButtonsCanBeTapped) {
    f.On(0, [&] { f.Hud(0).ShowScoreboard(true); });
    // The rows appear some time after the scoreboard is shown, so the search has to wait for them.
    f.sim.Step(70);
    const bool kick = f.On(0, [&] {
        // Rows and their buttons can be null, and a button can exist while hidden; just one that
        // is active in the hierarchy counts.
        for (const auto& row : f.Hud(0).cachePlayerScoreboard)
            if (row && row->KickButton && row->KickButton->Object().ActiveInHierarchy()) return true;
        return false;
    });
    ASSERT_TRUE(kick) << "the master sees a kick button on the other player's row";
    for (const glm::vec2 size : {glm::vec2(960, 540), glm::vec2(2400, 1080)}) {
        // Each string returned describes one widget that cannot be tapped and becomes a failure of
        // its own, so one run lists them all.
        for (const std::string& fault : UntappableWidgets(f.sim.Runtime(0), size))
            ADD_FAILURE() << size.x << "x" << size.y << ": " << fault;
    }
}

// The menu screens, at the smallest and the widest phone: every control a finger can use in
// each screen lies on the screen, clear of every other control, and nothing covers it.
class MenuLayout : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(f.TwoPlayersInPlay()); }
    // Controls in the HUD that can be operated now, with where they are.
    std::vector<std::pair<const platform::SceneObject*, platform::ScreenRect>> Controls(glm::vec2 size) {
        // Hidden or disabled controls are no use to a finger and are left out. The pointers refer
        // to live scene objects, so use the list before the next simulation step, which could
        // destroy them.
        return f.On(0, [&] {
            std::vector<std::pair<const platform::SceneObject*, platform::ScreenRect>> out;
            for (platform::Selectable* control :
                 f.Hud(0).Object().GetComponentsInChildren<platform::Selectable>()) {
                if (!control->IsInteractable()) continue;
                if (auto rect = platform::ScreenRectOf(control->Object(), size))
                    out.emplace_back(&control->Object(), *rect);
            }
            return out;
        });
    }
    // The walk starts at the parent, so an object is not inside itself.
    static bool Inside(const platform::SceneObject& object, const platform::SceneObject& ancestor) {
        for (const platform::Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
            if (&t->Object() == &ancestor) return true;
        return false;
    }
    MatchFixture f;
};

// Opens one screen at a time in the same match, measures it at both sizes and closes it again. To
// add a screen, give it a function that opens it from the closed menu and the least number of
// controls it must offer.
TEST_F(MenuLayout, EveryScreensControlsAreApartOnScreenAndUncovered) {
    const struct {
        const char* name;
        std::function<void(kx_UIReferences&)> open;
        int atLeast;  // controls expected, so an empty screen cannot pass
        bool modal;   // only the confirmation's own controls must be reachable
    } screens[] = {
        {"full menu", [](kx_UIReferences& hud) { hud.ShowMenu(true); }, 6, false},
        {"settings",
         [](kx_UIReferences& hud) {
             hud.ShowMenu(true);
             hud.ActiveOptions();
         },
         20, false},
        {"leave confirmation",
         [](kx_UIReferences& hud) {
             hud.ShowMenu(true);
             hud.LeftRoom(false);
         },
         2, true},
    };
    f.sim.Step(70);  // the scoreboard's rows, kick buttons included, are made
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        f.On(0, [&] { screen.open(f.Hud(0)); });
        f.sim.Step(2);
        // Read after the screen was opened and stepped; null for the other screens, which means no
        // filter below.
        const platform::SceneObject* modal = screen.modal ? f.Hud(0).LeaveComfirmUI.Get() : nullptr;
        for (const glm::vec2 size : {glm::vec2(960, 540), glm::vec2(2400, 1080)}) {
            SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
            auto controls = Controls(size);
            // The menu behind the dialog may still have working controls; these are dropped so
            // that the dialog is judged by its own.
            if (modal) std::erase_if(controls, [&](const auto& c) { return !Inside(*c.first, *modal); });
            // Counted after the filter, so the leave confirmation needs two controls inside the
            // dialog itself.
            EXPECT_GE(static_cast<int>(controls.size()), screen.atLeast);
            for (std::size_t a = 0; a < controls.size(); ++a) {
                const platform::ScreenRect& r = controls[a].second;
                EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= size.x && r.max.y <= size.y)
                    << controls[a].first->Name() << " leaves the screen";
                for (std::size_t b = a + 1; b < controls.size(); ++b) {
                    const auto& [oa, ra] = controls[a];
                    const auto& [ob, rb] = controls[b];
                    // A row's own kick button sits on the row on purpose.
                    if (Inside(*oa, *ob) || Inside(*ob, *oa)) continue;
                    EXPECT_FALSE(Overlap(ra, rb)) << oa->Name() << " and " << ob->Name() << " overlap";
                }
            }
            // Overlap compares controls with one another; this also asks whether something else on
            // the screen keeps them from being tapped.
            for (const std::string& fault : UntappableWidgets(f.sim.Runtime(0), size, modal))
                ADD_FAILURE() << fault;
        }
        // Each screen's opener starts with ShowMenu(true), so the menu is closed here to give the
        // next one the same start.
        f.On(0, [&] { f.Hud(0).ShowMenu(false); });
        f.sim.Step(2);
    }
}

// Before a player's first team, the team and class buttons stand beside the scoreboard the
// screen shows, never over its headers and rows.
TEST(TeamChoiceLayout, TeamAndClassButtonsStayOffTheScoreboard) {
    MatchFixture f;
    // Enters the match without choosing a team, which is the state where the choice buttons and
    // the scoreboard are shown together.
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.sim.Step(10);
    kx_UIReferences& hud = f.Hud(0);
    // Both must be visible, or the comparison below would pass on objects nobody sees.
    ASSERT_TRUE(hud.ClassButtonUI && hud.ClassButtonUI->ActiveInHierarchy());
    ASSERT_TRUE(hud.ScoreboardUI && hud.ScoreboardUI->ActiveInHierarchy());
    for (const glm::vec2 size : {glm::vec2(960, 540), glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        const auto board = platform::ScreenRectOf(*hud.ScoreboardUI, size);
        ASSERT_TRUE(board);
        const platform::ScreenRect screen{{0.0f, 0.0f}, size};
        std::vector<const platform::SceneObject*> buttons;
        // Class buttons are all taken, while the children of JoinBusttons count only when active
        // and selectable, which leaves out labels and hidden team buttons.
        for (const auto& button : hud.ClassButtons) buttons.push_back(&button->Object());
        for (const platform::Transform* child : hud.JoinBusttons->GetTransform().Children())
            if (child->Object().ActiveSelf() && child->Object().GetComponent<platform::Selectable>())
                buttons.push_back(&child->Object());
        ASSERT_GE(buttons.size(), 6u);  // four classes, two teams at least
        for (const platform::SceneObject* button : buttons) {
            const auto rect = platform::ScreenRectOf(*button, size);
            ASSERT_TRUE(rect) << button->Name();
            EXPECT_TRUE(Contains(screen, *rect)) << button->Name() << " leaves the screen";
            // Buttons are compared with the board and not with one another; touching its edge is
            // allowed.
            EXPECT_FALSE(Overlap(*rect, *board)) << button->Name() << " lies over the scoreboard";
        }
    }
}
}  // namespace
}  // namespace skirmish::testing
