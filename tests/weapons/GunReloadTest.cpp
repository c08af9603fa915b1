// Reloads move the right ammunition from each state, one at a time, and survive the weapon
// being put away; shell-by-shell reloads count shells and stop when the trigger is pulled.
#include "weapons/GunFixture.h"

#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UIReferences.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using testing::GunFixture;

class GunReload : public GunFixture {
protected:
    // A rifle with a magazine of 30 in the given ammunition style, holding `left` rounds over
    // a reserve of `reserve` (rounds, or magazines with Clips).
    kx_Gun& Rifle(AmmunitionType style, int left, int reserve) {
        kx_Gun& gun = MakeGun(testing::kM4A1);
        // The ammunition is overwritten after the gun is made, so the reload starts from the given
        // numbers whatever the gun came with.
        gun.AmmoType = style;
        gun.bulletsLeft = left;
        gun.numberOfClips = reserve;
        return gun;
    }
    // A pump shotgun reloading shell by shell through its animation, one shell every 0.5 s.
    kx_Gun& Shotgun(AmmunitionType style, int left, int reserve) {
        kx_Gun& gun = MakeGun(
            testing::kSPAS12, [](kx_Gun& g) { g.bulletsPerClip = 8; }, true);
        gun.Object().GetComponentInChildren<kx_WeaponAnimation>()->InsertSpeed = 0.5f;
        // The draw is over before the ammunition is set, so the timings in the tests count from
        // the reload request alone.
        rt.RunFor(1.0f);  // drawn
        gun.AmmoType = style;
        gun.bulletsLeft = left;
        gun.numberOfClips = reserve;
        return gun;
    }
};

TEST_F(GunReload, AReloadMovesWhatTheStyleAndTheReserveAllow) {
    struct Case {
        const char* name;
        AmmunitionType style;
        int left, reserve;
        int wantLeft, wantReserve;
    };
    // With loose rounds the reload moves the smaller of the gap and the reserve: 20 of 30 with 25
    // spare moves 10 and leaves 15, while 5 spare gives 25 and 0. With magazines the count is
    // always filled to 30 for one magazine, and rounds left in the old one are lost.
    const Case cases[] = {
        {"rounds, partial", AmmunitionType::Bullets, 20, 25, 30, 15},
        {"rounds, reserve smaller than the gap", AmmunitionType::Bullets, 20, 5, 25, 0},
        {"rounds, empty", AmmunitionType::Bullets, 0, 90, 30, 60},
        {"rounds, no reserve", AmmunitionType::Bullets, 0, 0, 0, 0},
        {"magazines, one round short still costs a magazine", AmmunitionType::Clips, 29, 3, 30, 2},
        {"magazines, empty", AmmunitionType::Clips, 0, 1, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun& gun = Rifle(c.style, c.left, c.reserve);
        gun.Reload(0.2f);
        // The wait passed to Reload, the reload itself, and a margin of 0.1 s.
        rt.RunFor(0.2f + gun.Info.ReloadTime + 0.1f);
        EXPECT_EQ(gun.bulletsLeft, c.wantLeft);
        EXPECT_EQ(gun.numberOfClips, c.wantReserve);
        EXPECT_FALSE(gun.isReloading);
        EXPECT_TRUE(gun.CanFire);
        // Each case makes a gun of its own, so the last one is put away before the next is made.
        gun.Object().SetActive(false);
    }
}

TEST_F(GunReload, AWholeMagazineIsTakenWhenTheReloadBegins) {
    kx_Gun& gun = Rifle(AmmunitionType::Clips, 29, 3);
    gun.Reload(0.2f);
    // At 0.3 s the wait of 0.2 s is over but the reload is not: the magazine has left the reserve
    // while the gun still shows its old 29 rounds.
    rt.RunFor(0.3f);
    EXPECT_EQ(gun.numberOfClips, 2);
    EXPECT_EQ(gun.bulletsLeft, 29);
}

TEST_F(GunReload, ASecondRequestDuringAReloadStartsNoSecondReload) {
    kx_Gun& gun = Rifle(AmmunitionType::Clips, 10, 3);
    gun.Reload(0.2f);
    // This request falls into the wait before the reload; the pair further down falls into the
    // reload itself. Both moments must refuse a second start.
    gun.OnReload();
    rt.RunFor(0.5f);
    gun.Reload(0.0f);
    gun.OnReload();
    // The extra second gives a wrongly queued reload time to show itself: it would take another
    // magazine and leave 1 in reserve.
    rt.RunFor(gun.Info.ReloadTime + 1.0f);
    EXPECT_EQ(gun.numberOfClips, 2);
    EXPECT_EQ(gun.bulletsLeft, 30);
}

TEST_F(GunReload, AReloadCutByPuttingTheGunAwayResumesWithoutASecondMagazine) {
    kx_Gun& gun = Rifle(AmmunitionType::Clips, 5, 3);
    gun.Reload(0.2f);
    rt.RunFor(0.5f);
    ASSERT_EQ(gun.numberOfClips, 2);
    gun.DisableWeapon(false);
    gun.Object().SetActive(false);
    // The two flags part here: isReloading drops because nothing runs any more, while inReloadMode
    // stays set as the note that a magazine has been paid for and the reload is still owed.
    EXPECT_TRUE(gun.inReloadMode);
    EXPECT_FALSE(gun.isReloading);
    rt.RunFor(1.0f);
    gun.Object().SetActive(true);
    // The resumed reload takes its full time again, but the reserve stays at 2 because its
    // magazine was taken before the gun was put away.
    rt.RunFor(0.3f + gun.Info.ReloadTime + 0.1f);
    EXPECT_EQ(gun.bulletsLeft, 30);
    EXPECT_EQ(gun.numberOfClips, 2);
    EXPECT_FALSE(gun.inReloadMode);
}

TEST_F(GunReload, ShellByShellAddsOneShellPerInsertAndATapStopsItAfterTheCurrentShell) {
    kx_Gun& gun = Shotgun(AmmunitionType::Bullets, 3, 20);
    gun.OnReload();
    // 0.2 s wait, then the start clip, then one shell every 0.5 s.
    rt.RunFor(0.2f + 0.35f + 0.05f);
    EXPECT_TRUE(gun.isReloading);
    // The run so far ended at 0.6 s, 0.05 s into the first insert. Another 0.5 s completes that
    // shell, 3 to 4, and ends just inside the second.
    rt.RunFor(0.5f);
    EXPECT_EQ(gun.bulletsLeft, 4);
    const int shots = gun.ShotsFired();
    // This tap only asks the reload to stop, so it must not fire.
    gun.OnFire();  // while the second shell goes in
    EXPECT_EQ(gun.ShotsFired(), shots);
    // The second shell finishes, the closing clip takes 0.4 s, and 0.1 s is margin. Two shells
    // went in, so 3 becomes 5 and the reserve drops from 20 to 18.
    rt.RunFor(0.5f + 0.4f + 0.1f);
    EXPECT_EQ(gun.bulletsLeft, 5);
    EXPECT_EQ(gun.numberOfClips, 18);
    EXPECT_FALSE(gun.isReloading);
    gun.OnFire();
    // The shot count grows by a whole blast of pellets for a single shell.
    EXPECT_EQ(gun.ShotsFired(), shots + gun.pelletsPerShot);
}

TEST_F(GunReload, ShellByShellWithWholeMagazinesCountsShells) {
    // Two magazines in reserve and five shells missing: all five go in, for one magazine.
    kx_Gun& gun = Shotgun(AmmunitionType::Clips, 3, 2);
    gun.OnReload();
    rt.RunFor(0.2f + 0.35f + 5 * 0.5f + 0.4f + 0.2f);
    EXPECT_EQ(gun.bulletsLeft, 8);
    EXPECT_EQ(gun.numberOfClips, 1);
    EXPECT_FALSE(gun.isReloading);
}

TEST_F(GunReload, AnEmptyMagazineReloadsItselfOnlyWithAReserveAndAutoReload) {
    struct Case {
        bool autoReload;
        int reserve;
        int wantLeft;
    };
    for (const Case c : {Case{true, 60, 30}, Case{false, 60, 0}, Case{true, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.autoReload << " " << c.reserve);
        kx_Gun& gun = MakeGun(testing::kGlock, [&](kx_Gun& g) { g.AutoReload = c.autoReload; });
        gun.numberOfClips = c.reserve;
        // With one round left, the shot below empties the magazine, which is the moment an
        // automatic reload may begin.
        gun.bulletsLeft = 1;
        gun.OnFire();
        rt.RunFor(0.2f + gun.Info.ReloadTime + 0.2f);
        EXPECT_EQ(gun.bulletsLeft, c.wantLeft);
        gun.Object().SetActive(false);
    }
}

TEST_F(GunReload, PickedUpAmmunitionFollowsTheStyle) {
    struct Case {
        const char* name;
        int gunId;
        AmmunitionType style;
        int reserve;
        int wantReserve;
        const char* notice;
    };
    // Each pick-up offers 7 rounds, 2 magazines and 3 grenades, and the style decides which count.
    // Loose rounds turn the magazines into 30 each: 300 + 60 + 7 = 367, announced as +67. Whole
    // magazines stop at 10, so 9 + 2 gives 10, with no notice expected. Grenades go from 1 to 4,
    // and a knife takes nothing.
    const Case cases[] = {
        {"magazines at the cap", testing::kM4A1, AmmunitionType::Clips, 10, 10, ""},
        {"magazines under the cap", testing::kM4A1, AmmunitionType::Clips, 9, 10, ""},
        {"rounds, no cap", testing::kM4A1, AmmunitionType::Bullets, 300, 300 + 30 * 2 + 7,
         "+67 M4A1 Bullets"},
        {"grenades", testing::kFragGrenade, AmmunitionType::Bullets, 1, 4, "+3 Frag Grenade"},
        {"knife", testing::kKnife, AmmunitionType::Bullets, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun& gun = MakeGun(c.gunId);
        gun.AmmoType = c.style;
        gun.numberOfClips = c.reserve;
        // Cleared first, so an empty notice afterwards means that this call wrote none.
        gun.LastNotice.clear();
        gun.OnPickUpAmmo(7, 2, 3);
        EXPECT_EQ(gun.numberOfClips, c.wantReserve);
        EXPECT_EQ(gun.LastNotice, c.notice);
        gun.Object().SetActive(false);
    }
}

TEST_F(GunReload, TheHudShowsTheMagazineTheReserveAndTheFireMode) {
    kx_PlayerUIBank* bank = nullptr;
    {
        platform::Scene::BuildScope build(rt->GetScene());
        platform::Scene& scene = rt->GetScene();
        platform::SceneObject& hud = scene.CreateObject("Hud");
        hud.AddComponent<kx_UIReferences>();
        bank = &scene.CreateObject("Player", &hud.GetTransform()).AddComponent<kx_PlayerUIBank>();
        bank->AmmoText = scene.CreateObject("Ammo", &bank->GetTransform()).AddComponent<platform::Text>();
        bank->ClipText = scene.CreateObject("Clips", &bank->GetTransform()).AddComponent<platform::Text>();
        bank->FireTypeText = scene.CreateObject("Mode", &bank->GetTransform()).AddComponent<platform::Text>();
    }
    struct Case {
        int gunId;
        const char* ammo;
        const char* clips;
        const char* mode;
    };
    // One tap each; the knife has no magazine to show.
    for (const Case c :
         {Case{testing::kGlock, "29", "/ 90", "SINGLE"}, Case{testing::kKnife, "--", "/ --", "--"}}) {
        SCOPED_TRACE(c.mode);
        kx_Gun& gun = MakeGun(c.gunId);
        // The labels are read straight after the tap with no frame in between, so firing itself
        // must refresh the HUD. The pistol goes from 30 to 29.
        gun.OnFire();
        EXPECT_EQ(bank->AmmoText->GetText(), c.ammo);
        EXPECT_EQ(bank->ClipText->GetText(), c.clips);
        EXPECT_EQ(bank->FireTypeText->GetText(), c.mode);
        // Put away, so that the next gun is the only one left to write to the shared labels.
        gun.Object().SetActive(false);
    }
}

}  // namespace
}  // namespace skirmish
