// Spread grows while firing and settles after, narrower aimed or crouched; aim moves the
// weapon and the view; the fire mode is each gun's own; recoil kicks and settles smoothly.
#include "weapons/GunFixture.h"

#include "hud/kx_UIReferences.h"
#include "match/kx_GameData.h"
#include "platform/input/Input.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "weapons/kx_SniperScope.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using testing::GunFixture;

// Checks how a gun's spread, aim pose, view, fire mode, recoil and reported state answer to the
// player's input. Tests write the input straight into the hub and the controller, run frames on
// the virtual clock, then read the gun, the eye camera, the recoil and the recording sync. Guns
// made in one test share that input, so loops deactivate each gun before making the next.
// GunScope, further down, adds a HUD for the sniper scope.
class GunAim : public GunFixture {
protected:
    // A thousand rounds keep long bursts from running dry, which would stop the spread and recoil
    // from growing.
    kx_Gun& Rifle() {
        return MakeGun(testing::kM4A1, [](kx_Gun& g) {
            g.bulletsPerClip = 1000;
            g.AimPosition = {0, -0.1f, 0.2f};
            g.AimSmooth = 10.0f;
        });
    }
};

// Standing, ten firing frames take the spread from 1.0 to 3.0, or 0.2 a frame; crouching reaches
// 2.0, half that pace. Thirty more frames would pass 4.0 in both cases, so the second check reads
// the cap.
TEST_F(GunAim, SpreadGrowsPerFiringFrameUpToItsCapAndSettlesToItsBase) {
    struct Case {
        const char* name;
        bool crouch;
        bool aim;
        float afterTenFrames;
        float rest;
    };
    const Case cases[] = {
        {"standing", false, false, 3.0f, 1.0f},
        {"crouching", true, false, 2.0f, 0.5f},
        // Aimed: base 0.5, cap 2.0.
        {"aimed", false, true, 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun& gun = Rifle();
        controller->Crounching = c.crouch;
        hub->isAim = c.aim;
        // The crouch and aim must reach the gun before the spread is set, or the ten frames would
        // not all run under the case's limits.
        rt.Run(2);
        // Every case starts from the same 1.0, although crouching and aiming have already let the
        // spread settle lower.
        gun.spread = 1.0f;
        HoldFor(10);
        EXPECT_NEAR(gun.spread, c.afterTenFrames, 1e-4f);
        HoldFor(30);
        EXPECT_NEAR(gun.spread, c.aim ? 2.0f : 4.0f, 1e-4f);
        rt.Run(20);
        EXPECT_NEAR(gun.spread, c.rest, 1e-4f);
        controller->Crounching = false;
        hub->isAim = false;
        gun.Object().SetActive(false);
    }
}

// The sniper's aimed base and cap are both 0.01, so firing has no room to widen it. Releasing the
// aim must bring back 1.0 and 4.0 for both weapons.
TEST_F(GunAim, AimingHalvesTheSpreadLimitsAndASniperAimsToAPoint) {
    struct Case {
        int gunId;
        float base, max;
    };
    for (const Case c : {Case{testing::kM4A1, 0.5f, 2.0f}, Case{testing::kL96, 0.01f, 0.01f}}) {
        SCOPED_TRACE(c.gunId);
        kx_Gun& gun = MakeGun(c.gunId);
        hub->isAim = true;
        rt.Run(1);
        EXPECT_TRUE(gun.isAimed);
        EXPECT_FLOAT_EQ(gun.baseSpread, c.base);
        EXPECT_FLOAT_EQ(gun.maxSpread, c.max);
        hub->isAim = false;
        rt.Run(1);
        EXPECT_FLOAT_EQ(gun.baseSpread, 1.0f);
        EXPECT_FLOAT_EQ(gun.maxSpread, 4.0f);
        gun.Object().SetActive(false);
    }
}

// The aim is still requested on the hub here; running overrides it, and the reported state is
// Running rather than Aiming.
TEST_F(GunAim, RunningRefusesTheAimAndKeepsTheHipSpread) {
    kx_Gun& gun = Rifle();
    controller->State = PlayerState::Running;
    hub->isAim = true;
    rt.Run(2);
    EXPECT_FALSE(gun.isAimed);
    EXPECT_FLOAT_EQ(gun.BaseSpread(), 1.0f);
    EXPECT_EQ(sync->lastState, PlayerFPState::Running);
}

TEST_F(GunAim, AimMovesTheWeaponAndNarrowsTheViewThenReturns) {
    kx_Gun& gun = Rifle();
    const glm::vec3 hip = gun.GetTransform().LocalPosition();
    hub->isAim = true;
    // Position and view ease towards their targets, so a full second is run and the checks allow a
    // small remainder.
    rt.RunFor(1.0f);
    EXPECT_NEAR(glm::distance(gun.GetTransform().LocalPosition(), gun.AimPosition), 0.0f, 1e-3f);
    EXPECT_NEAR(eye->fieldOfView, gun.AimFog, 0.1f);
    EXPECT_EQ(sync->lastState, PlayerFPState::Aiming);
    hub->isAim = false;
    rt.RunFor(1.0f);
    EXPECT_NEAR(glm::distance(gun.GetTransform().LocalPosition(), hip), 0.0f, 1e-3f);
    EXPECT_NEAR(eye->fieldOfView, 60.0f, 0.1f);
}

// Each cycle starts and ends on AUTO, and a gun without CanSemi steps from AUTO straight to
// SINGLE.
TEST_F(GunAim, TheFireModeCyclesThroughTheAllowedModesAndIsEachGunsOwn) {
    struct Case {
        bool canSemi;
        std::vector<std::string_view> cycle;
    };
    const Case cases[] = {
        {true, {"AUTO", "SEMI", "SINGLE", "AUTO"}},
        {false, {"AUTO", "SINGLE", "AUTO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canSemi);
        kx_Gun& gun = MakeGun(testing::kM4A1, [&](kx_Gun& g) { g.CanSemi = c.canSemi; });
        kx_Gun& other = MakeGun(testing::kM4A1);
        std::vector<std::string_view> seen{gun.FireTypeName()};
        for (std::size_t i = 1; i < c.cycle.size(); ++i) {
            gun.ChangeTypeFire();
            seen.push_back(gun.FireTypeName());
        }
        EXPECT_EQ(seen, c.cycle);
        // The loop has brought the gun back to AUTO. One more step takes it off, since otherwise
        // the checks below would pass even if all guns shared one mode.
        gun.ChangeTypeFire();
        // Another gun of the same weapon and the catalogue keep their mode.
        EXPECT_EQ(other.Info.Type, GunType::Machinegun);
        EXPECT_EQ(kx_GameData::Instance()->GetWeapon(testing::kM4A1)->Type, GunType::Machinegun);
        // A refill keeps the chosen mode.
        const GunType chosen = gun.Info.Type;
        gun.Setup(true);
        EXPECT_EQ(gun.Info.Type, chosen);
        gun.Object().SetActive(false);
        other.Object().SetActive(false);
    }
}

// The rifle steps on to SEMI, the shotgun stays at SINGLE and the knife keeps its placeholder
// name.
TEST_F(GunAim, TheKeyBSwitchesTheFireModeOfFirearmsOnly) {
    struct Case {
        int gunId;
        std::string_view after;
    };
    for (const Case c :
         {Case{testing::kM4A1, "SEMI"}, Case{testing::kSPAS12, "SINGLE"}, Case{testing::kKnife, "--"}}) {
        SCOPED_TRACE(c.after);
        kx_Gun& gun = MakeGun(c.gunId);
        platform::Input::Of(*rt).KeyDown(SDLK_b);
        rt.Run(1);
        platform::Input::Of(*rt).KeyUp(SDLK_b);
        // A frame with the key up makes the next case's key down count as a new press.
        rt.Run(1);
        EXPECT_EQ(gun.FireTypeName(), c.after);
        gun.Object().SetActive(false);
    }
}

// The recoil has a target, Recoil, and a shown angle that follows it. A second of fire must bring
// the target to MaxRecoil; afterwards both must fall to nearly zero and meet.
TEST_F(GunAim, RecoilKicksUpToItsCapAndSettlesWithoutJumping) {
    kx_Gun& gun = Rifle();
    gun.RecoilAmount = 2.0f;
    HoldFor(60);
    EXPECT_FLOAT_EQ(recoil->Recoil, recoil->MaxRecoil);
    EXPECT_GT(recoil->ShownRecoil(), 0.0f);
    float previous = recoil->ShownRecoil();
    for (int frame = 0; frame < 300; ++frame) {
        rt.Run(1);
        const float shown = recoil->ShownRecoil();
        // Settles down steadily: never wraps round to a large angle.
        ASSERT_LE(shown, previous + 1e-5f);
        ASSERT_GE(shown, 0.0f);
        previous = shown;
    }
    EXPECT_NEAR(previous, 0.0f, 0.05f);
    EXPECT_NEAR(recoil->Recoil, previous, 1e-5f);
    // The weapons sit under the pivot the recoil made.
    ASSERT_NE(recoil->Pivot(), nullptr);
    EXPECT_EQ(holder->GetTransform().Parent(), &recoil->Pivot()->GetTransform());
}

// One gun passes through all the states in turn. Each case writes both inputs, so nothing needs
// resetting between them, and the gun's own state must match the one sent to the sync.
TEST_F(GunAim, TheStateReportFollowsTheGun) {
    kx_Gun& gun = Rifle();
    struct Case {
        const char* name;
        bool fire, aim;
        PlayerFPState want;
    };
    const Case cases[] = {
        {"idle", false, false, PlayerFPState::Idle},
        {"firing", true, false, PlayerFPState::Firing},
        {"aimed fire", true, true, PlayerFPState::FireAiming},
        {"aimed", false, true, PlayerFPState::Aiming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->isAim = c.aim;
        Hold(c.fire);
        rt.Run(2);
        EXPECT_EQ(gun.FPState, c.want);
        EXPECT_EQ(sync->lastState, c.want);
    }
    Hold(false);
    hub->isAim = false;
    // With trigger and aim released, the reload is the only thing left to report, and it is still
    // running two frames later.
    gun.Reload(0.0f);
    rt.Run(2);
    EXPECT_EQ(sync->lastState, PlayerFPState::Reloading);
}

}  // namespace
}  // namespace skirmish

namespace skirmish {
namespace {

// Adds the HUD parts a sniper scope drives: an image with an opacity group for the fade, and a
// text below it for the distance.
class GunScope : public testing::GunFixture {
protected:
    void SetUp() override {
        // This override hides the base SetUp, which registers the bullets and impact marks in the
        // pool, so it has to be called.
        GunFixture::SetUp();
        platform::Scene& scene = rt->GetScene();
        platform::Scene::BuildScope build(scene);
        hud = &scene.CreateObject("Hud").AddComponent<kx_UIReferences>();
        platform::SceneObject& scope = scene.CreateObject("Scope", &hud->GetTransform());
        hud->ScopeImage = scope.AddComponent<platform::Image>();
        alpha = &scope.AddComponent<platform::OpacityGroup>();
        distance = &scene.CreateObject("Distance", &scope.GetTransform()).AddComponent<platform::Text>();
    }
    // The scope is added while the gun is still inactive, so its fields are set before the gun
    // wakes. The model member always points to the newest gun's model.
    kx_Gun& Sniper() {
        kx_Gun& gun = MakeGun(testing::kL96, [this](kx_Gun& g) {
            g.AimPosition = {0, -0.1f, 0.2f};
            model = &rt->GetScene().CreateObject("Model", &g.GetTransform());
            auto& scope = g.Object().AddComponent<kx_SniperScope>();
            scope.Scope = "scope";
            scope.OnScopeDisable = {model};
        });
        return gun;
    }
    // Centred at the eye's height of 0.7 so that a level view meets it. The frame run at the end
    // puts the wall in place before anyone aims.
    void Wall(float z) {
        platform::SceneObject& wall = rt->GetScene().CreateObject("Wall");
        wall.GetTransform().SetPosition({0, 0.7f, z});
        wall.AddComponent<platform::BoxCollider>().SetSize({10, 10, 0.1f});
        rt.Run(1);
    }

    kx_UIReferences* hud = nullptr;
    platform::OpacityGroup* alpha = nullptr;
    platform::Text* distance = nullptr;
    platform::SceneObject* model = nullptr;
};

TEST_F(GunScope, AimingFadesTheScopeInHidesTheWeaponAndShowsTheDistance) {
    struct Case {
        float wallAt;  // 0: nothing in range
        const char* text;
    };
    // The eye is at z 0; the wall's near face is 0.05 in front of its centre.
    for (const Case c : {Case{7.25f, "07<size=10>m</size>"}, Case{0.0f, "00<size=10>m</size>"}}) {
        SCOPED_TRACE(c.text);
        kx_Gun& gun = Sniper();
        if (c.wallAt > 0.0f) Wall(c.wallAt);
        hub->isAim = true;
        rt.RunFor(1.0f);
        // The fade is checked against limits near full and near nothing, not against exact ends.
        EXPECT_GT(alpha->Alpha(), 0.95f);
        EXPECT_FALSE(model->ActiveSelf());
        EXPECT_EQ(distance->GetText(), c.text);
        hub->isAim = false;
        rt.RunFor(1.0f);
        EXPECT_LT(alpha->Alpha(), 0.1f);
        EXPECT_TRUE(model->ActiveSelf());
        gun.Object().SetActive(false);
        // The wall must go before the next case, which expects an open view.
        if (platform::SceneObject* wall = rt->GetScene().Find("Wall")) rt->GetScene().DestroyImmediate(*wall);
    }
}

}  // namespace
}  // namespace skirmish
