// The player templates carry every catalogue weapon as a first-person gun, one in hand.
#include "support/TestRuntime.h"

#include "match/GameComponents.h"
#include "match/kx_GameData.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_Projectile.h"
#include "weapons/kx_Recoil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skirmish {
namespace {

TEST(GunPlayer, EachPlayerCarriesTheCatalogueWithTheFirstAssaultWeaponInHand) {
    // The sleeves value is the SleeveTeam expected on every gun of that template.
    struct Case {
        const char* name;
        int sleeves;
    };
    for (const Case c : {Case{"Player1", 1}, Case{"Player2", 2}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        // A fresh runtime for each template keeps the first player's scene, pool and touch state
        // out of the second round.
        testing::TestRuntime rt(AllComponentRegistrars());
        platform::Scene& scene = rt->GetScene();
        {
            // The shared helpers are built before the player is instantiated, so its guns can find
            // them from their first frame.
            platform::Scene::BuildScope build(scene);
            scene.CreateObject("Updates").AddComponent<kx_UpdateManager>();
            scene.CreateObject("Pool").AddComponent<kx_ObjectPooling>().RegisterObject("bullet", "Bullet", 8);
            scene.CreateObject("Touch").AddComponent<kx_TouchHelper>();
        }
        auto made = rt->Content().Instantiate(name, glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(made) << made.Error().ToString();
        platform::SceneObject& player = *made.Value().Get();
        rt.Run(2);

        // Passing true includes inactive guns, which is every weapon not in hand; the call with
        // false further down must find just one.
        const auto guns = player.GetComponentsInChildren<kx_Gun>(true);
        const int catalogue = static_cast<int>(kx_GameData::Instance()->AllWeapons.size());
        ASSERT_EQ(static_cast<int>(guns.size()), catalogue);
        for (int id = 0; id < catalogue; ++id) {
            // With as many guns as catalogue entries and each id from 0 upwards found once, no id
            // is missing, doubled or out of range.
            EXPECT_EQ(std::ranges::count(guns, id, &kx_Gun::GunID), 1) << id;
        }
        // The sleeves are in the player's team colour.
        EXPECT_TRUE(std::ranges::all_of(guns, [&](const kx_Gun* g) { return g->SleeveTeam == c.sleeves; }));
        const auto active = player.GetComponentsInChildren<kx_Gun>(false);
        ASSERT_EQ(active.size(), 1u);
        kx_Gun& gun = *active.front();
        EXPECT_EQ(gun.GunID, 0);
        EXPECT_EQ(gun.Info.Name, "M4A1");
        EXPECT_EQ(gun.Object().Layer(), platform::layers::Weapon);
        // The weapons hang under the recoil pivot below the weapon camera, under the eye.
        auto* recoil = player.GetComponentInChildren<kx_Recoil>();
        ASSERT_NE(recoil, nullptr);
        ASSERT_NE(recoil->Pivot(), nullptr);
        ASSERT_NE(gun.PlayerCamera(), nullptr);
        EXPECT_EQ(gun.PlayerCamera()->Object().Name(), "Camera");
        // The gun is on the Weapon layer and the eye's camera leaves that layer out, so this
        // camera does not draw it a second time.
        EXPECT_EQ(gun.PlayerCamera()->cullingMask & platform::LayerBit(platform::layers::Weapon), 0u);

        rt.RunFor(1.0f);  // drawn
        // The trigger is held for a burst. How many shots fit into 0.3 s depends on the gun's fire
        // rate, so the checks below ask only for more than none.
        kx_TouchHelper::Instance()->FireDown = true;
        rt.RunFor(0.3f);
        kx_TouchHelper::Instance()->FireDown = false;
        EXPECT_GT(gun.ShotsFired(), 0);
        // ShotsFired counts pellets, so it equals the rounds used only for a gun firing one per
        // shot. With a magazine of 30, three shots leave 27.
        EXPECT_EQ(gun.bulletsLeft, gun.bulletsPerClip - gun.ShotsFired());
        EXPECT_GT(recoil->Recoil, 0.0f);
    }
}

TEST(GunPlayer, EachTemplateWeaponFiresOrThrowsWhenTakenOut) {
    testing::TestRuntime rt(AllComponentRegistrars());
    platform::Scene& scene = rt->GetScene();
    {
        platform::Scene::BuildScope build(scene);
        scene.CreateObject("Updates").AddComponent<kx_UpdateManager>();
        // One pool serves every weapon in turn here, so it is registered with 64 where the single
        // burst above gets by with 8.
        scene.CreateObject("Pool").AddComponent<kx_ObjectPooling>().RegisterObject("bullet", "Bullet", 64);
        scene.CreateObject("Touch").AddComponent<kx_TouchHelper>();
    }
    auto made = rt->Content().Instantiate("Player1", glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(made) << made.Error().ToString();
    rt.Run(2);
    for (kx_Gun* gun : made.Value()->GetComponentsInChildren<kx_Gun>(true)) {
        SCOPED_TRACE(gun->Object().Name());
        // Whatever is in hand is put away first, so the gun under test is the only active one and
        // the held trigger reaches no other.
        for (kx_Gun* other : made.Value()->GetComponentsInChildren<kx_Gun>())
            other->Object().SetActive(false);
        gun->Object().SetActive(true);
        rt.RunFor(1.0f);  // drawn
        const int before = gun->bulletsLeft;
        // The trigger is worked both ways, as a tap and then held, so a weapon passes whichever
        // its fire mode answers to.
        gun->OnFire();
        kx_TouchHelper::Instance()->FireDown = true;
        rt.RunFor(1.5f);
        kx_TouchHelper::Instance()->FireDown = false;
        // A knife strikes without using ammunition, so an unchanged count is all that is asked of
        // it.
        if (gun->Info.Type == GunType::Knife) {
            EXPECT_EQ(gun->bulletsLeft, before);
        } else if (gun->Info.Type == GunType::Grenade) {
            // This assertion guards the dereference below; if it fails, the test ends and the
            // remaining weapons are not tried.
            ASSERT_NE(gun->InstancedBullet(), nullptr) << "nothing left the hand";
            EXPECT_NE(gun->InstancedBullet()->GetComponent<kx_Projectile>(), nullptr);
        } else {
            // The shot count is checked and not the magazine, which a reload within the 1.5 s
            // could have filled again.
            EXPECT_GT(gun->ShotsFired(), 0);
        }
    }
}

}  // namespace
}  // namespace skirmish
