// The HUD's readouts computed from plain values: crosshair styles and hit marker, the
// ammunition text, the damage direction, the scoreboard order and the name tag.
#include "hud/kx_ClampIcon.h"
#include "hud/kx_DrawName.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UCrosshair.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Screen.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"
#include "player/kx_DamageIndicator.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skirmish {
namespace {

using testing::TestRuntime;

// A crosshair in a bare scene with a 50 by 50 root, a hit marker that is not a child of that root,
// and two styles parented to it. Tests pick a style by its index in Crosshairs, so the order in
// which the styles are added matters.
struct CrosshairFixture {
    TestRuntime rt{{&platform::RegisterUiComponents}};
    kx_UCrosshair* crosshair = nullptr;

    CrosshairFixture() {
        // The scope lasts until the constructor returns, so the references below are all assigned
        // while the scene is still being built.
        platform::Scene::BuildScope build(rt->GetScene());
        platform::Scene& scene = rt->GetScene();
        platform::SceneObject& root = scene.CreateObject("Crosshair");
        platform::UiRect& rect = root.AddComponent<platform::UiRect>();
        rect.sizeDelta = glm::vec2(50.0f);
        root.AddComponent<platform::OpacityGroup>();
        platform::SceneObject& marker = scene.CreateObject("HitMarker");
        marker.AddComponent<platform::UiRect>().sizeDelta = glm::vec2(20.0f);
        marker.AddComponent<platform::OpacityGroup>();
        crosshair = &scene.CreateObject("Hub").AddComponent<kx_UCrosshair>();
        crosshair->RootContent = rect;
        crosshair->HitMarkerRoot = marker.GetComponent<platform::UiRect>();
        // Index 0 becomes the style that is not static and index 1 the static one. The shot test
        // selects 0 because it needs a crosshair that moves.
        for (bool isStatic : {false, true}) {
            kx_UCrosshairInfo& style =
                scene.CreateObject("Style", &root.GetTransform()).AddComponent<kx_UCrosshairInfo>();
            style.isStatic = isStatic;
            crosshair->Crosshairs.emplace_back(style);
        }
    }
};

// Two styles exist, so 2 is the first id past the end and -1 the first below the start. Both must
// leave the current style alone and log a message of their own.
TEST(Crosshair, AnIdOutsideTheStylesChangesNothing) {
    CrosshairFixture f;
    const struct {
        int id;
        int current;
        const char* logged;
    } cases[] = {
        {1, 1, nullptr},
        {-1, 1, "Crosshair id -1 is negative"},
        {2, 1, "the id is more bigger that cross hair list length!"},
        {0, 0, nullptr},
    };
    // The cases share one crosshair and depend on their order: id 1 is selected first, so a
    // refused -1 or 2 must still read 1, and the closing 0 shows that a valid id works after
    // refusals.
    for (const auto& c : cases) {
        // A capture for each case keeps a message logged for an earlier id from satisfying a later
        // check.
        platform::LogCapture log;
        f.crosshair->Change(c.id);
        EXPECT_EQ(f.crosshair->currentCross, c.current) << "id " << c.id;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << "id " << c.id;
        }
    }
}

TEST(Crosshair, AShotKicksItOpenAimingClosesItAndAHitFlashesTheMarker) {
    CrosshairFixture f;
    f.crosshair->Change(0);
    f.crosshair->OnFire();
    // No frame has run since OnFire, so the kick from 50 to 70 has to happen inside the call
    // itself.
    EXPECT_EQ(f.crosshair->RootContent->sizeDelta, glm::vec2(70.0f));
    // Two simulated seconds bring the size back. The tolerance of half a unit accepts a return
    // that only comes close to 50.
    f.rt.RunFor(2.0f);
    EXPECT_NEAR(f.crosshair->RootContent->sizeDelta.x, 50.0f, 0.5f) << "back to its size";
    f.crosshair->OnAim(true);
    f.crosshair->OnCrouch(true);
    // Aiming sets a target of 30 and crouching takes 8 off it, which gives 22 on both axes. The
    // target is read instead of the current size, which needs frames to get there.
    EXPECT_EQ(f.crosshair->TargetSize(), glm::vec2(30.0f - 8.0f));
    f.crosshair->OnHit();
    EXPECT_FLOAT_EQ(f.crosshair->HitMarkerAlpha(), 1.0f);
    // The exact comparison with zero below means that the fade must finish within 1.1 seconds, not
    // merely become faint.
    f.rt.RunFor(1.1f);
    EXPECT_FLOAT_EQ(f.crosshair->HitMarkerAlpha(), 0.0f);
}

// UpdateWeaponState is called directly and no frame runs, so the texts and colours must be set by
// the call itself.
TEST(AmmunitionReadout, AKnifeShowsDashesWhateverItsCountersHold) {
    TestRuntime rt{{&platform::RegisterUiComponents}};
    platform::Scene::BuildScope build(rt->GetScene());
    platform::SceneObject& object = rt->GetScene().CreateObject("Bank");
    kx_PlayerUIBank& bank = object.AddComponent<kx_PlayerUIBank>();
    bank.AmmoText = rt->GetScene().CreateObject("Ammo").AddComponent<platform::Text>();
    bank.ClipText = rt->GetScene().CreateObject("Clip").AddComponent<platform::Text>();
    // The two gun rows sit at the ends of the colour range: 30 of 30 gives the full colour and 0
    // of 30 the empty one. The knife rows carry non-zero counters on purpose, to show that the
    // flag wins and the text turns white.
    const struct {
        int bullets, perClip, clips;
        bool knife;
        const char *ammo, *clip;
        glm::vec4 color;
    } cases[] = {
        {30, 30, 4, false, "30", "/ 4", bank.AmmoFullColor},
        {0, 30, 2, false, "0", "/ 2", bank.AmmoEmptyColor},
        {7, 0, 3, true, "--", "/ --", glm::vec4(1.0f)},  // no magazine: never divided by
        {12, 30, 5, true, "--", "/ --", glm::vec4(1.0f)},
    };
    for (const auto& c : cases) {
        bank.UpdateWeaponState(c.bullets, c.perClip, c.clips, c.knife);
        EXPECT_EQ(bank.AmmoText->GetText(), c.ammo);
        EXPECT_EQ(bank.ClipText->GetText(), c.clip);
        EXPECT_EQ(bank.AmmoText->color, c.color) << c.bullets << "/" << c.perClip;
        // The clip text takes the same colour as the ammunition text, for a gun as for a knife.
        EXPECT_EQ(bank.ClipText->color, c.color);
    }
}

// The player stands at the origin facing +z, so an attacker at +z needs no turn and one at -z a
// half turn. The point (0, 5, 10) must give 0 as well, because only x and z enter the angle.
TEST(DamageIndicator, TheArrowTurnsTowardTheAttacker) {
    const glm::vec3 forward{0.0f, 0.0f, 1.0f};
    const struct {
        glm::vec3 from;
        float degrees;
    } cases[] = {
        {{0, 0, 10}, 0.0f},    {{10, 0, 0}, 90.0f},  // one side turns one way, the other side the other
        {{-10, 0, 0}, -90.0f}, {{0, 0, -10}, 180.0f}, {{0, 5, 10}, 0.0f},  // height does not count
    };
    for (const auto& c : cases) {
        const float turn = kx_DamageIndicator::RotationFor(c.from, glm::vec3(0.0f), forward);
        // Magnitudes are compared because 180 and -180 point the same way, and either is a right
        // answer for an attacker straight behind.
        EXPECT_NEAR(std::abs(turn), std::abs(c.degrees), 1e-3f) << c.from.x << "," << c.from.z;
        // Only at the sides does the sign decide where the arrow points: +x has to give a positive
        // turn and -x a negative one.
        if (std::abs(c.degrees) == 90.0f) {
            EXPECT_EQ(turn > 0.0f, c.degrees > 0.0f) << "side " << c.from.x;
        }
    }
}

TEST(ScoreboardOrder, HighestScoreOnTopAndTheLaterRowAboveOnATie) {
    const struct {
        std::vector<int> scores;  // rows in creation order
        std::vector<int> child;   // each row's place, 0 on top
    } cases[] = {
        {{}, {}}, {{10}, {0}}, {{0, 50, 20}, {2, 0, 1}}, {{5, 5}, {1, 0}}, {{-10, 0, 0, 100}, {3, 2, 1, 0}},
    };
    // The result is indexed by row, not by place. For {0, 50, 20} the second row is on top, the
    // third next and the first last, hence {2, 0, 1}. In {-10, 0, 0, 100} the later zero takes
    // place 1 and the earlier one place 2. An empty list gives an empty result.
    for (const auto& c : cases) EXPECT_EQ(kx_UIReferences::ScoreboardOrder(c.scores), c.child);
}

TEST(NameTag, TeamMatesShowNameAndHealthAndFarOnesOnlyAnIcon) {
    TestRuntime rt;
    platform::Scene::BuildScope build(rt->GetScene());
    kx_DrawName& tag = rt->GetScene().CreateObject("Tag").AddComponent<kx_DrawName>();
    // With the limit at 50, the cases at distance 10 count as near and those at 80 as far.
    tag.m_HideDistance = 50.0f;
    // The third component is the depth in front of the camera; a negative value further down means
    // behind it.
    const glm::vec3 at{400.0f, 300.0f, 10.0f};
    const struct {
        float dist, health;
        bool talking, label, far;
        float fillWidth;
    } cases[] = {
        {10, 100, false, true, false, 100},
        {10, 35, false, true, false, 35},
        {80, 35, false, false, true, 0},
        {80, 35, true, false, true, 0},
    };
    for (const auto& c : cases) {
        // The distance is set by hand because no frame runs here to measure it.
        tag.m_dist = c.dist;
        tag.isTalking = c.talking;
        const NameTagDraw draw = tag.Layout(at, c.health, 100.0f);
        EXPECT_EQ(draw.label.has_value(), c.label);
        EXPECT_EQ(draw.farIcon.has_value(), c.far);
        EXPECT_EQ(draw.talkingIcon.has_value(), c.talking) << "the speaker shows near or far";
        if (c.label) {
            // Fatal on failure, since the width checks below dereference both optionals.
            ASSERT_TRUE(draw.healthFill && draw.healthBack);
            EXPECT_FLOAT_EQ(draw.healthBack->max.x - draw.healthBack->min.x, 100.0f);
            // The bar is 100 wide for a maximum health of 100, so a health of 35 fills 35 of it.
            EXPECT_FLOAT_EQ(draw.healthFill->max.x - draw.healthFill->min.x, c.fillWidth);
        }
    }
    // The last case left isTalking set, so an empty result also means that the speaker icon is
    // dropped for a point behind the camera.
    EXPECT_TRUE(tag.Layout({400.0f, 300.0f, -1.0f}, 100.0f, 100.0f).Empty()) << "behind the camera";
    tag.ShowHealthBar = false;
    EXPECT_FALSE(tag.Layout(at, 100.0f, 100.0f).healthBack.has_value());
}

TEST(NameTag, AnEnemysTagShowsOnlyWhileNothingStandsInBetween) {
    TestRuntime rt{{&platform::RegisterPhysicsComponents, &platform::RegisterRenderComponents}};
    platform::Scene& scene = rt->GetScene();
    platform::SceneObject* wall = nullptr;
    {
        // The block closes the scope before shown() runs the first frame, so the frames work on a
        // finished scene.
        platform::Scene::BuildScope build(scene);
        platform::SceneObject& eye = scene.CreateObject("Camera");
        eye.SetTag("MainCamera");
        eye.AddComponent<platform::Camera>();
        eye.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
        platform::SceneObject& enemy = scene.CreateObject("Enemy");
        enemy.GetTransform().SetPosition({0.0f, 1.0f, 20.0f});
        kx_DrawName& tag = enemy.AddComponent<kx_DrawName>();
        tag.RequireSight = true;
        tag.SetName("Enemy");
        wall = &scene.CreateObject("Wall");
        wall->GetTransform().SetPosition({0.0f, 1.0f, 10.0f});
        // The wall stands at z = 10, halfway between the camera at 0 and the enemy at 20. It is 6
        // by 6 and centred on their common height, so it cuts the straight line between them.
        wall->AddComponent<platform::BoxCollider>().SetSize({6.0f, 6.0f, 0.5f});
        // Inactive at first, so the first check has a clear line and the wall is the only thing
        // that differs in the second.
        wall->SetActive(false);
    }
    // Runs two frames so that the overlay reflects the current scene, then looks for the enemy's
    // name among its labels.
    const auto shown = [&] {
        rt.Run(2);
        for (const platform::OverlayLabel& label : platform::Overlay::Of(*rt).Labels())
            if (label.text == "Enemy") return true;
        return false;
    };
    EXPECT_TRUE(shown()) << "in plain sight";
    wall->SetActive(true);
    EXPECT_FALSE(shown()) << "behind a wall";
}

// The margin is 12 on every side of the 1280 by 720 screen, so x stays within 12 to 1268 and y
// within 12 to 708. A marker at (2000, 900) is therefore drawn at (1268, 708). A negative depth
// gives no position, even where x and y lie on the screen.
TEST(DeathMarker, AMarkerAtTheSideSticksInsideTheScreenAndOneBehindIsNotDrawn) {
    const glm::vec2 screen{1280.0f, 720.0f};
    const struct {
        glm::vec3 at;
        std::optional<glm::vec2> drawn;
    } cases[] = {
        {{640, 360, 5}, glm::vec2(640, 360)},   {{-300, 360, 5}, glm::vec2(12, 360)},
        {{2000, 900, 5}, glm::vec2(1268, 708)}, {{640, -50, 5}, glm::vec2(640, 12)},
        {{640, 360, -5}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx_ClampIcon::Clamped(c.at, screen), c.drawn) << c.at.x << "," << c.at.y;
}

}  // namespace
}  // namespace skirmish
