// A thrown projectile leaves its explosion, set up in the thrower's name, and goes away.
#include "support/TestRuntime.h"

#include "match/GameComponents.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/kx_Blast.h"
#include "weapons/kx_DamageArea.h"
#include "weapons/kx_Projectile.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

// Throws a projectile, sets it off by its fuse or by a collision, and looks in the scene for what
// it left behind. Launch prepares the projectile, Strike or running time triggers it, and Made
// finds the resulting component by type. Bullet data and the bot's identity go in at launch and
// are read back from the explosion or fire. The looping tests use one runtime for both passes, so
// what the first pass leaves must be gone before the second searches.
class Throw : public ::testing::Test {
protected:
    Throw() : rt(AllComponentRegistrars()) {}
    kx_Projectile& Launch(ProjectileType type, bool onHit, const std::string& explosion, bool bot) {
        platform::SceneObject& object = rt->GetScene().CreateObject("Thrown");
        object.SetTag("Projectile");
        object.GetTransform().SetPosition({1, 2, 3});
        auto& projectile = object.AddComponent<kx_Projectile>();
        projectile.m_Type = type;
        projectile.OnHit = onHit;
        // The fuse in seconds, which the waits in the tests are measured against.
        projectile.TimeToExploit = 3;
        projectile.explosion = explosion;
        BulletData s;
        s.Damage = 90.0f;
        s.Speed = 20.0f;
        s.WeaponID = 12;
        s.WeaponName = "Thrown";
        projectile.SetUp(s);
        // The bot's identity is added after the bullet data, and only for throws made by a bot.
        if (bot) projectile.AISetUp(44, Team::Recon, "Bot Ada");
        return projectile;
    }
    // A collision with a wall of the scene, as the physics step reports it.
    void Strike(kx_Projectile& projectile) {
        platform::SceneObject& wall = rt->GetScene().CreateObject("Wall");
        wall.GetTransform().SetPosition({1, 0, 3});
        platform::Collision collision;
        collision.collider = &wall.AddComponent<platform::BoxCollider>();
        collision.contact.point = {1, 0.5f, 3};
        // The handler is called directly, so tests can look for the explosion at once, without
        // running a frame.
        projectile.OnCollisionEnter(collision);
    }
    // Gives null when the scene holds no such component, which the tests use to show that nothing
    // was made.
    template <typename T>
    T* Made() {
        return rt->GetScene().FindObjectOfType<T>(true);
    }
    testing::TestRuntime rt;
};

TEST_F(Throw, ABotsGrenadeIsTheBotsWhetherItBurstsOnItsFuseOrOnImpact) {
    for (bool onHit : {false, true}) {
        SCOPED_TRACE(onHit ? "impact" : "fuse");
        // A handle, since the projectile is destroyed during the pass and must then be seen as
        // gone.
        platform::Handle<platform::SceneObject> thrown =
            Launch(ProjectileType::Grenade, onHit, "GrenadeExplosion", true).Object();
        if (onHit) {
            Strike(*thrown->GetComponent<kx_Projectile>());
        } else {
            // 2.5 seconds is inside the 3 second fuse; the further 0.6 makes 3.1 and sets it off.
            rt.RunFor(2.5f);
            ASSERT_EQ(Made<kx_Blast>(), nullptr) << "the fuse still runs";
            rt.RunFor(0.6f);
        }
        kx_Blast* blast = Made<kx_Blast>();
        ASSERT_NE(blast, nullptr);
        EXPECT_TRUE(blast->isFromBot);
        EXPECT_EQ(blast->BotName, "Bot Ada");
        EXPECT_EQ(blast->AITeam, Team::Recon);
        EXPECT_EQ(blast->AIViewID, 44);
        // Damage and weapon id come from the bullet data, while the four values above come from
        // the bot's set-up.
        EXPECT_EQ(blast->explosionDamage, 90.0f);
        EXPECT_EQ(blast->WeaponID, 12);
        rt.Run(2);
        EXPECT_FALSE(thrown) << "the projectile is gone";
        rt.RunFor(2.0f);
        // Also clears the scene for the impact pass, where Made could otherwise find this old
        // blast.
        EXPECT_EQ(Made<kx_Blast>(), nullptr) << "the explosion goes after half its time";
    }
}

TEST_F(Throw, AMolotovLeavesAFireInTheThrowersName) {
    Strike(Launch(ProjectileType::Molotov, true, "MolotovFire", true));
    kx_DamageArea* area = Made<kx_DamageArea>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isPlayerCaused);
    // Stops the test if there is no information, since the next check reads through it.
    ASSERT_TRUE(area->cacheInformation.has_value());
    EXPECT_EQ(area->cacheInformation->From, "Bot Ada");
    EXPECT_EQ(area->m_Type, AreaType::Repeting);
}

TEST_F(Throw, ASmokeLeavesACloudForAWhileThatHurtsNobody) {
    for (bool onHit : {false, true}) {
        SCOPED_TRACE(onHit ? "impact" : "fuse");
        kx_Projectile& smoke = Launch(ProjectileType::Smoke, onHit, "SmokeExplosion", false);
        if (onHit)
            Strike(smoke);
        else
            rt.RunFor(3.1f);
        // The cloud is found by the name given to Launch as the explosion.
        platform::Handle<platform::SceneObject> cloud = rt->GetScene().Find("SmokeExplosion");
        ASSERT_TRUE(cloud) << "the smoke is where the projectile was";
        // Harmlessness is checked by the absence of both a blast and a damage area.
        EXPECT_EQ(Made<kx_Blast>(), nullptr);
        EXPECT_EQ(Made<kx_DamageArea>(), nullptr);
        auto* plume = cloud->GetComponentInChildren<platform::ParticleSystem>();
        ASSERT_NE(plume, nullptr);
        // Counted from finding the cloud, the checks come at 10 seconds (playing), 16 (stopped)
        // and 20.5 (gone). The plume is a plain pointer, so it is read only while the cloud must
        // still exist; the last check uses the handle.
        rt.RunFor(10.0f);
        EXPECT_TRUE(plume->IsPlaying()) << "it keeps billowing";
        EXPECT_GT(plume->Particles().size(), 40u);
        rt.RunFor(6.0f);
        EXPECT_FALSE(plume->IsPlaying()) << "then it thins out";
        rt.RunFor(4.5f);
        EXPECT_FALSE(cloud) << "and goes";
    }
}

}  // namespace
}  // namespace skirmish
