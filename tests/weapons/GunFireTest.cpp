// Each fire type spends rounds and sends shots at its own pace; a slow frame never spends
// rounds the magazine does not hold; actions cut short by putting the gun away do not block it.
#include "weapons/GunFixture.h"

#include "match/kx_EventHandler.h"
#include "platform/core/Content.h"
#include "platform/physics/PrimitiveColliders.h"
#include "weapons/kx_Projectile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skirmish {
namespace {

using testing::GunFixture;

// Checks what firing costs and produces: rounds taken from the magazine, bullets from the pool,
// and shots or grenades reported to the sync. Tests call OnFire for a tap or HoldFor for a held
// trigger, let the virtual clock run, then compare the counters. Grenades come in two kinds, one
// leaving after a delay and one on an animation event. Several tests also cut an action short by
// deactivating the gun and check that it neither completes nor blocks the next one.
class GunFire : public GunFixture {
protected:
    // A frag grenade in the hand and two in reserve.
    kx_Gun& Grenades() {
        return MakeGun(testing::kFragGrenade, [](kx_Gun& g) {
            g.bulletsPerClip = 1;
            g.numberOfClips = 2;
            g.grenade = "Projectile_FragGrenade";
        });
    }
    // The same, animated, letting go on the throw clip's release event.
    kx_Gun& GrenadesThrownByAnimation() {
        return MakeGun(
            testing::kFragGrenade,
            [](kx_Gun& g) {
                g.bulletsPerClip = 1;
                g.numberOfClips = 2;
                g.grenade = "Projectile_FragGrenade";
                g.ThrowByAnimation = true;
            },
            true, "FirstPersonThrow");
    }
};

// The three counts differ by weapon: a shotgun shell is one round but ten pellets and ten synced
// shots, while the knife takes no round and no bullet yet is still reported once.
TEST_F(GunFire, EachTypeSpendsRoundsAndSendsShotsAtItsPace) {
    enum class Press { Hold, Tap, TwoTapsOneFrame };
    struct Case {
        const char* name;
        int gunId;
        Press press;
        float seconds;  // run after the press
        int roundsUsed;
        int bullets;  // bullets and pellets taken from the pool
        int syncedShots;
    };
    const Case cases[] = {
        // 0.09 s between rounds: half a second of holding fires the first at once, then five.
        {"automatic held", testing::kM4A1, Press::Hold, 0.5f, 6, 6, 6},
        {"single tap", testing::kGlock, Press::Tap, 0.5f, 1, 1, 1},
        {"single taps faster than its rate", testing::kGlock, Press::TwoTapsOneFrame, 0.5f, 1, 1, 1},
        {"burst of three", testing::kFAMAS, Press::Tap, 2.0f, 3, 3, 3},
        {"shotgun pellets", testing::kSPAS12, Press::Tap, 0.5f, 1, 10, 10},
        {"sniper", testing::kL96, Press::Tap, 0.5f, 1, 1, 1},
        {"knife needs no round", testing::kKnife, Press::Tap, 0.2f, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reload would refill bulletsLeft and spoil the count of rounds used.
        kx_Gun& gun = MakeGun(c.gunId, [](kx_Gun& g) { g.AutoReload = false; });
        // The recorder outlives each gun, so the previous case's shots are dropped. ShotsFired
        // belongs to the new gun and needs no reset.
        sync->shots.clear();
        const int before = gun.bulletsLeft;
        switch (c.press) {
            case Press::Hold:
                // Half a second is 30 frames; the added 0.5 rounds to the nearest frame, so a
                // product just under 30 is not cut to 29.
                HoldFor(static_cast<int>(c.seconds * 60.0f + 0.5f));
                break;
            case Press::Tap:
                gun.OnFire();
                rt.RunFor(c.seconds);
                break;
            // No time passes between the two taps, so the second falls inside the fire interval
            // and must be dropped, not queued.
            case Press::TwoTapsOneFrame:
                gun.OnFire();
                gun.OnFire();
                rt.RunFor(c.seconds);
                break;
        }
        EXPECT_EQ(before - gun.bulletsLeft, c.roundsUsed);
        EXPECT_EQ(gun.ShotsFired(), c.bullets);
        EXPECT_EQ(static_cast<int>(sync->shots.size()), c.syncedShots);
        if (!sync->shots.empty()) {
            EXPECT_EQ(sync->shots.front().type, gun.Info.Type);
        }
        gun.Object().SetActive(false);
    }
}

TEST_F(GunFire, HeldTriggerFiresSeveralRoundsInALongFrameAndTheFirstAtOnceAfterARest) {
    kx_Gun& gun = MakeGun(testing::kM4A1, [](kx_Gun& g) { g.bulletsPerClip = 100; });
    gun.Info.FireRate = 0.05f;
    HoldFor(1, 0.1f);
    // The first frame owes one round for the frame it was pressed in, then the clock runs.
    const int first = 100 - gun.bulletsLeft;
    HoldFor(1, 0.1f);
    // At 0.05 s a round, a frame of 0.1 s owes two rounds.
    EXPECT_EQ(100 - gun.bulletsLeft - first, 2);
    rt.RunFor(1.0f);
    const int rested = gun.bulletsLeft;
    // A second of rest at this rate would be worth twenty rounds. Exactly one is fired, so idle
    // time is not saved up, and the first shot does not wait for an interval either.
    HoldFor(1, kFrame);
    EXPECT_EQ(rested - gun.bulletsLeft, 1);
}

TEST_F(GunFire, ASlowFrameNeverSpendsMoreRoundsThanTheMagazineHolds) {
    kx_Gun& gun = MakeGun(testing::kM4A1, [](kx_Gun& g) {
        g.bulletsPerClip = 3;
        g.AutoReload = false;
    });
    gun.Info.FireRate = 0.05f;
    // One frame of a whole second owes twenty rounds to a magazine of three.
    HoldFor(1, 1.0f);
    EXPECT_EQ(gun.bulletsLeft, 0);
    EXPECT_EQ(gun.ShotsFired(), 3);
    // Three more slow frames pull on an empty magazine, which must not take the count below zero.
    HoldFor(3, 1.0f);
    EXPECT_GE(gun.bulletsLeft, 0);
}

// The aim point lies along the eye's line of sight: on the wall if there is one, otherwise 100
// ahead. The bullet starts at the muzzle only for the distant wall, and at the eye in the other
// two cases.
TEST_F(GunFire, TheShotAimsAtWhatIsUnderTheCrosshairAndLeavesTheMuzzleUnlessTooClose) {
    struct Case {
        const char* name;
        float wallAt;  // 0: open ground
        float aimZ;
        bool fromMuzzle;
    };
    const Case cases[] = {
        {"nothing under the crosshair", 0.0f, 100.0f, false},
        {"a wall close up", 3.0f, 3.0f, false},
        {"a wall far off", 20.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SceneObject* wall = nullptr;
        if (c.wallAt > 0.0f) {
            wall = &rt->GetScene().CreateObject("Wall");
            // The box is 0.1 thick, so moving its centre back by 0.05 puts the near face exactly
            // at wallAt.
            wall->GetTransform().SetPosition({0, 0.7f, c.wallAt + 0.05f});
            wall->AddComponent<platform::BoxCollider>().SetSize({10, 10, 0.1f});
        }
        kx_Gun& gun = MakeGun(testing::kGlock, [&](kx_Gun& g) {
            auto& muzzle = rt->GetScene().CreateObject("Muzzle", &g.GetTransform());
            // The muzzle is about 0.52 from the gun's origin, far enough for the 0.2 tolerance
            // below to tell a start at the muzzle from one at the eye.
            muzzle.GetTransform().SetLocalPosition({0.1f, -0.1f, 0.5f});
            g.muzzlePoint = muzzle;
        });
        sync->shots.clear();
        gun.OnFire();
        ASSERT_EQ(sync->shots.size(), 1u);
        EXPECT_NEAR(sync->shots[0].hit.z, c.aimZ, 1e-3f);
        EXPECT_NEAR(sync->shots[0].hit.y, 0.7f, 1e-3f);
        ASSERT_NE(gun.InstancedBullet(), nullptr);
        // No frame has run since OnFire, so the bullet has not yet flown from its starting point.
        const glm::vec3 spawn = gun.InstancedBullet()->GetTransform().Position();
        const glm::vec3 muzzle = gun.muzzlePoint->GetTransform().Position();
        EXPECT_NEAR(glm::distance(spawn, c.fromMuzzle ? muzzle : eye->GetTransform().Position()), 0.0f, 0.2f);
        gun.Object().SetActive(false);
        // Left standing, the wall at 3 would stop the aim before the one at 20.
        if (wall) rt->GetScene().DestroyImmediate(*wall);
        rt.Run(1);
    }
}

// Covers the held trigger, the tap and the reload call, since each reaches the gun by its own way.
TEST_F(GunFire, AfterTheRoundEndsTheGunIgnoresItsButtons) {
    kx_Gun& gun = MakeGun(testing::kM4A1);
    gun.bulletsLeft = 10;  // a reload would be allowed
    kx_EventHandler::OnRoundEndEvent();
    EXPECT_FALSE(gun.m_enable);
    HoldFor(30);
    gun.OnFire();
    gun.OnReload();
    EXPECT_EQ(gun.ShotsFired(), 0);
    EXPECT_FALSE(gun.ReloadRunning());
}

TEST_F(GunFire, EmptyMagazineOnlyClicks) {
    kx_Gun& gun = MakeGun(testing::kGlock, [](kx_Gun& g) {
        // No reserve either, so an automatic reload cannot put a round back and hide the empty
        // magazine.
        g.numberOfClips = 0;
        g.DryFireSound = "footsteps_land";
    });
    gun.bulletsLeft = 0;
    gun.OnFire();
    rt.RunFor(0.5f);
    EXPECT_EQ(gun.ShotsFired(), 0);
    EXPECT_EQ(gun.bulletsLeft, 0);
}

TEST_F(GunFire, AGrenadeLeavesAfterItsDelayAsAProjectile) {
    kx_Gun& gun = Grenades();
    gun.OnFire();
    EXPECT_TRUE(gun.grenadeFired);
    rt.RunFor(gun.DelayFire * 0.5f);
    EXPECT_EQ(sync->grenades, 0);
    // This brings the time to one and a half delays, so the throw happens between the two checks.
    rt.RunFor(gun.DelayFire);
    EXPECT_EQ(sync->grenades, 1);
    EXPECT_FALSE(gun.grenadeFired);
    platform::SceneObject* thrown = gun.InstancedBullet();
    ASSERT_NE(thrown, nullptr);
    EXPECT_NE(thrown->GetComponent<kx_Projectile>(), nullptr);
    // The empty hand reloads itself from the reserve.
    rt.RunFor(2.5f);
    // Three grenades at the start, one thrown: one is back in the hand and one is left in reserve.
    EXPECT_EQ(gun.bulletsLeft, 1);
    EXPECT_EQ(gun.numberOfClips, 1);
}

TEST_F(GunFire, AThrowByAnimationLeavesTheHandOnItsReleaseEventOnly) {
    struct Case {
        const char* name;
        float putAwayAfter;  // 0: kept in hand
        int thrown;
    };
    // The throw clip lets go 0.38 s in.
    for (const Case c : {Case{"kept in hand", 0.0f, 1}, Case{"put away before the release", 0.2f, 0}}) {
        SCOPED_TRACE(c.name);
        kx_Gun& gun = GrenadesThrownByAnimation();
        rt.RunFor(1.0f);  // drawn
        // Both cases share one recorder, so the first case's throw must not count in the second.
        sync->grenades = 0;
        gun.OnFire();
        if (c.putAwayAfter > 0.0f) {
            rt.RunFor(c.putAwayAfter);
            gun.Object().SetActive(false);
        }
        rt.RunFor(1.0f);
        EXPECT_EQ(sync->grenades, c.thrown);
        // The sum of hand and reserve does not change when a reload moves a grenade between them,
        // so it shows only what was thrown: 2 left after a throw, 3 when none left the hand.
        EXPECT_EQ(gun.bulletsLeft + gun.numberOfClips, 3 - c.thrown);
        gun.Object().SetActive(false);
    }
}

// Each case names the flag its action holds while running. A flag left set after the gun is put
// away would keep the gun from acting again.
TEST_F(GunFire, AGunPutAwayMidActionWorksWhenTakenOutAgain) {
    struct Case {
        const char* name;
        int gunId;
        float cutAfter;
        bool kx_Gun::*flag;
    };
    const Case cases[] = {
        {"mid-burst", testing::kFAMAS, 0.2f, &kx_Gun::isBursting},
        {"mid-throw", testing::kFragGrenade, 0.2f, &kx_Gun::grenadeFired},
        {"mid-knife", testing::kKnife, 0.1f, &kx_Gun::alreadyKnife},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx_Gun& gun = MakeGun(c.gunId, [](kx_Gun& g) {
            g.grenade = "Projectile_FragGrenade";
            if (g.GunID == testing::kFragGrenade) g.bulletsPerClip = 2;
        });
        gun.OnFire();
        rt.RunFor(c.cutAfter);
        ASSERT_TRUE(gun.*c.flag);
        gun.DisableWeapon(false);
        gun.Object().SetActive(false);
        // Longer than any of these actions needs, so the gun comes back after its action would
        // have ended by itself.
        rt.RunFor(2.0f);
        gun.Object().SetActive(true);
        rt.Run(1);
        EXPECT_FALSE(gun.*c.flag);
        const int shots = gun.ShotsFired() + sync->grenades;
        const std::size_t synced = sync->shots.size();
        gun.OnFire();
        rt.RunFor(1.5f);
        // Guns and grenades show in the first sum; the knife takes no bullet, so only the synced
        // shots can show its stroke.
        EXPECT_TRUE(gun.ShotsFired() + sync->grenades > shots || sync->shots.size() > synced);
        gun.Object().SetActive(false);
    }
}

TEST_F(GunFire, TheKnifeStrokeBlocksAutomaticStrokesForHalfASecond) {
    kx_Gun& gun = MakeGun(testing::kKnife);
    // Shorter than the stroke's block, so the flag must outlast the plain fire interval.
    gun.Info.FireRate = 0.1f;
    gun.OnFire();
    EXPECT_TRUE(gun.alreadyKnife);
    rt.RunFor(0.4f);
    EXPECT_TRUE(gun.alreadyKnife);
    rt.RunFor(0.2f);
    EXPECT_FALSE(gun.alreadyKnife);
}

// A quick action ends by deactivating its own weapon and calling back once, which is the caller's
// moment to bring back the former weapon. The counter runs on through both halves, so it reads 1
// and then 2.
TEST_F(GunFire, QuickKnifeAndQuickGrenadeHandBackTheWeaponInHand) {
    kx_Gun& knife = MakeGun(testing::kKnife);
    int returned = 0;
    knife.FastKnifeFire([&] { ++returned; });
    rt.RunFor(1.0f);
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(knife.Object().ActiveSelf());
    EXPECT_EQ(sync->shots.size(), 1u);

    kx_Gun& grenade = Grenades();
    grenade.FastGrenadeFire([&] { ++returned; });
    rt.RunFor(2.0f);
    EXPECT_EQ(returned, 2);
    EXPECT_FALSE(grenade.Object().ActiveSelf());
    EXPECT_EQ(sync->grenades, 1);
    // The thrown grenade is replaced in the hand from the reserve.
    EXPECT_EQ(grenade.bulletsLeft, 1);
    EXPECT_EQ(grenade.numberOfClips, 1);
}

TEST_F(GunFire, AQuickThrowByAnimationCountsOneGrenadeAndNoReload) {
    kx_Gun& grenade = GrenadesThrownByAnimation();
    rt.RunFor(1.0f);
    int returned = 0;
    // Drawn again (0.5 s), then the throw clip lets go 0.38 s in; the weapon goes after both.
    grenade.FastGrenadeFire([&] { ++returned; });
    // The draw and the release take 0.88 s together, so two seconds cover the throw and the
    // return.
    rt.RunFor(2.0f);
    EXPECT_EQ(returned, 1);
    EXPECT_EQ(sync->grenades, 1);
    EXPECT_FALSE(grenade.Object().ActiveSelf());
    EXPECT_FALSE(grenade.ReloadRunning());
    EXPECT_EQ(grenade.bulletsLeft, 1);
    EXPECT_EQ(grenade.numberOfClips, 1);
}

// A tenth of a second in, nothing has left the hand, so the grenade in hand and both in reserve
// must remain.
TEST_F(GunFire, AQuickGrenadePutAwayBeforeTheThrowCostsNothing) {
    kx_Gun& grenade = Grenades();
    grenade.FastGrenadeFire([] {});
    rt.RunFor(0.1f);
    grenade.Object().SetActive(false);
    rt.RunFor(2.0f);
    EXPECT_EQ(sync->grenades, 0);
    EXPECT_EQ(grenade.bulletsLeft, 1);
    EXPECT_EQ(grenade.numberOfClips, 2);
}

}  // namespace
}  // namespace skirmish
