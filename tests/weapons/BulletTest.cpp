// A bullet advances by rays between its steps and gives what it strikes the effect of the surface.
#include "support/TestRuntime.h"
#include "weapons/RecordingBotHealth.h"

#include "bots/kx_AIHitBox.h"
#include "match/GameComponents.h"
#include "match/kx_GameData.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TrailRenderer.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_ObjectPooling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {
namespace {

using testing::RecordingBotHealth;

// Holds a pool with bullets and surface marks. Fire takes a bullet from it, and Fly steps that
// bullet by hand without ticking the runtime, so a test can choose the step length freely.
class BulletFlight : public ::testing::Test {
protected:
    BulletFlight() : rt(AllComponentRegistrars()) {
        platform::Scene::BuildScope build(rt->GetScene());
        pool = &rt->GetScene().CreateObject("Pool").AddComponent<kx_ObjectPooling>();
    }
    void SetUp() override {
        // Two bullets form a ring that is handed out in turn, which the trail test relies on.
        pool->RegisterObject("bullet", "Bullet", 2);
        for (const char* mark : {"decal", "decalw", "decalc", "decalm", "decals", "decalwt", "blood"}) {
            // One template serves for all the marks, since tests only look at which pool entry was
            // used. A single object per entry means that MarkOf can read the first one.
            pool->RegisterObject(mark, "DeathIcon", 1);
        }
    }
    // z is the centre of the wall, so its front face lies at z minus half the thickness. The tag
    // decides the surface.
    platform::SceneObject& Wall(const std::string& tag, float z, float thickness = 0.05f) {
        platform::SceneObject& wall = rt->GetScene().CreateObject("Wall " + tag);
        wall.SetTag(tag);
        wall.GetTransform().SetPosition({0, 0, z});
        wall.AddComponent<platform::BoxCollider>().SetSize({10, 10, thickness});
        return wall;
    }
    // A bullet at the origin flying along +Z.
    kx_Bullet& Fire(float speed, const std::string& bot = "") {
        platform::SceneObject* object = pool->Instantiate("bullet", {0, 0, 0}, glm::quat(1, 0, 0, 0));
        kx_Bullet& bullet = *object->GetComponent<kx_Bullet>();
        BulletData shot;
        shot.WeaponName = "AK47";
        // The fraction is there for the bot test, which expects whole points: 30.6 must arrive as
        // 30.
        shot.Damage = 30.6f;
        shot.Speed = speed;
        shot.WeaponID = 2;
        bullet.SetUp(shot);
        // Called after SetUp, and only with a name; without one the bullet counts as a player's.
        if (!bot.empty()) bullet.AISetUp(bot, 7, Team::Recon);
        return bullet;
    }
    // Stops at the hit, because by then the bullet has gone back to its pool and should not be
    // moved again.
    void Fly(kx_Bullet& bullet, float dt, int steps) {
        for (int i = 0; i < steps && !bullet.hasHit; ++i) bullet.Step(dt);
    }
    // `entry` must be registered, as the search result is used without a check.
    platform::SceneObject* MarkOf(std::string_view entry) {
        auto found = std::ranges::find(pool->PoolObjectList, entry, &kx_ObjectPooling::PoolObject::Name);
        return found->PoolList[0].Get();
    }

    testing::TestRuntime rt;
    kx_ObjectPooling* pool = nullptr;
};

// The three step lengths move the bullet 1, 10 and 60 units at a time. All must report the same
// point, the front face at 20 - 0.05 / 2 = 19.975, so the hit comes from the ray and not from
// where a step happens to end.
TEST_F(BulletFlight, AThinWallIsHitWhateverTheStepLength) {
    struct Case {
        float dt;
        int steps;
    };
    // At 600 units/s a 1/10 s step jumps 60 units: far past a 5 cm wall at 20.
    for (const Case c : {Case{1.0f / 600.0f, 400}, Case{1.0f / 60.0f, 40}, Case{0.1f, 4}}) {
        SCOPED_TRACE(c.dt);
        Wall("Concrete", 20.0f);
        rt.Run(1);
        kx_Bullet& bullet = Fire(600.0f);
        Fly(bullet, c.dt, c.steps);
        ASSERT_TRUE(bullet.hasHit);
        EXPECT_NEAR(bullet.hit.point.z, 19.975f, 1e-3f);
        EXPECT_FALSE(bullet.Object().ActiveSelf()) << "a bullet goes back to its pool on its hit";
        // The mark becomes a child of what was struck, so it moves with it.
        EXPECT_EQ(MarkOf("decalc")->GetTransform().Parent(), &bullet.hit.Object().GetTransform());
        // Clears the wall for the next round. The mark hangs below it at this moment, so later
        // rounds also depend on the pool still having a usable one.
        rt->GetScene().Destroy(bullet.hit.Object());
        rt.Run(1);
    }
}

TEST_F(BulletFlight, EachSurfaceGetsItsOwnMark) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Wood", "decalw"},   {"Concrete", "decalc"}, {"Metal", "decalm"}, {"Dirt", "decals"},
        {"Water", "decalwt"}, {"Untagged", "decal"},  {"Glass", "decal"}};
    // Checks the mapping alone first; a tag without a mark of its own, such as Glass, falls back
    // to the plain decal. The shot at water below then shows that a real hit uses it.
    for (const auto& [tag, mark] : cases) {
        EXPECT_EQ(kx_Bullet::MarkFor(tag), mark) << tag;
    }
    Wall("Water", 5.0f);
    rt.Run(1);
    kx_Bullet& bullet = Fire(300.0f);
    Fly(bullet, 1.0f / 60.0f, 10);
    EXPECT_TRUE(MarkOf("decalwt")->ActiveSelf());
    EXPECT_FALSE(MarkOf("decal")->ActiveSelf());
}

TEST_F(BulletFlight, AnUnhitBulletStopsAfterFiveSecondsOfItsOwnFlight) {
    // Swaps the ring of two for a ring of one, so that the second shot has to reuse the first
    // bullet. "bullet" was registered first in SetUp, which makes it the first entry.
    pool->PoolObjectList.erase(pool->PoolObjectList.begin());
    pool->RegisterObject("bullet", "Bullet", 1);
    kx_Bullet& bullet = Fire(10.0f);
    rt.RunFor(3.0f);
    ASSERT_TRUE(bullet.Object().ActiveSelf());
    EXPECT_EQ(&Fire(10.0f), &bullet) << "a ring of one hands the same bullet out again";
    // Six seconds after the first shot and three after the second. A timer left over from the
    // first would have stopped the bullet at five; the second shot's own time runs out at eight,
    // so it is gone at 8.1.
    rt.RunFor(3.0f);
    EXPECT_TRUE(bullet.Object().ActiveSelf()) << "the first shot's timer does not cut the second short";
    rt.RunFor(2.1f);
    EXPECT_FALSE(bullet.Object().ActiveSelf());
}

TEST_F(BulletFlight, ABotIsDamagedUnlessItFiredTheBulletItself) {
    platform::SceneObject& bot = Wall("AI", 5.0f, 1.0f);
    // The name has to match the one given to Fire, because that is how a bullet recognises the bot
    // that fired it.
    bot.SetName("Bot Ada");
    auto& health = bot.AddComponent<RecordingBotHealth>();
    rt.Run(1);

    Fly(Fire(300.0f, "Bot Ada"), 1.0f / 60.0f, 10);
    EXPECT_TRUE(health.hits.empty()) << "its own bullet";
    // The same flight with another bot's name does hurt, so the empty list above is due to the
    // shooter and not to a miss.
    Fly(Fire(300.0f, "Bot Bea"), 1.0f / 60.0f, 10);
    ASSERT_EQ(health.hits.size(), 1u);
    EXPECT_EQ(health.hits[0].damage, 30) << "whole points";
    EXPECT_EQ(health.hits[0].weapon, "AK47");
    EXPECT_TRUE(health.hits[0].fromBot);
    EXPECT_EQ(health.hits[0].team, Team::Recon);
    EXPECT_TRUE(MarkOf("blood")->ActiveSelf());
}

TEST_F(BulletFlight, OnlyTheRealCopyPushesALooseBody) {
    platform::SceneObject& crate = Wall("Wood", 5.0f, 1.0f);
    auto& body = crate.AddComponent<platform::Rigidbody>();
    // Without gravity, nothing but a bullet can change the crate's velocity, so it can be compared
    // with exactly zero.
    body.SetUseGravity(false);
    rt.Run(1);
    // The replayed bullet goes first, while the crate is still at rest; after the real one has
    // pushed it, the zero check would no longer mean anything.
    kx_Bullet& replay = Fire(300.0f);
    replay.isNetwork = true;
    Fly(replay, 1.0f / 60.0f, 10);
    rt.Run(2);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    kx_Bullet& real = Fire(300.0f);
    real.impactForce = 50.0f;
    Fly(real, 1.0f / 60.0f, 10);
    // The runtime has to tick before the velocity is read, since Fly moves only the bullet and not
    // the physics.
    rt.Run(2);
    EXPECT_GT(body.Velocity().z, 0.0f);
}

TEST_F(BulletFlight, ItsTrailGoesForGoodWhenTracersAreOff) {
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    auto& ring =
        std::ranges::find(pool->PoolObjectList, "bullet", &kx_ObjectPooling::PoolObject::Name)->PoolList;
    // Gives every bullet in the ring a trail, so both start alike and a missing one must have been
    // removed during the test.
    for (auto& bullet : ring) bullet->AddComponent<platform::TrailRenderer>();
    auto hasTrail = [](kx_Bullet& bullet) {
        return bullet.Object().GetComponent<platform::TrailRenderer>() != nullptr;
    };

    // The flag is set before each shot and the trail is looked at one frame later. The first
    // bullet is fired with tracers on, the second with them off.
    data->BulletTracer = true;
    kx_Bullet& first = Fire(300.0f);
    rt.Run(1);
    EXPECT_TRUE(hasTrail(first)) << "tracers on: the trail stays";
    data->BulletTracer = false;
    kx_Bullet& second = Fire(300.0f);
    rt.Run(1);
    EXPECT_FALSE(hasTrail(second)) << "tracers off: the trail goes";
    data->BulletTracer = true;
    // The ring has come round: the third and fourth shots must reuse the first and second bullets,
    // or the last two checks would look at the wrong objects.
    EXPECT_EQ(&Fire(300.0f), &first);
    EXPECT_EQ(&Fire(300.0f), &second);
    rt.Run(1);
    EXPECT_TRUE(hasTrail(first));
    EXPECT_FALSE(hasTrail(second)) << "tracers on again: a removed trail does not come back";
}

}  // namespace
}  // namespace skirmish
