// The object pool hands out its objects in turn and refuses names it does not hold.
#include "support/TestRuntime.h"

#include "hud/kx_ClampIcon.h"
#include "match/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "player/kx_WorldIcon.h"
#include "weapons/DecalDestroyer.h"
#include "weapons/kx_ObjectPooling.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

// Puts kx_ObjectPooling through its paces in a running test scene: a name is registered with a
// template and a count, objects are taken by that name, and pointers, positions and active state
// are compared. Objects come back in ring order whether or not they are still in use, so most
// checks are about which pointer a given take returns. Each test has its own runtime and pool, so
// registered names and ring positions do not carry over. The later tests share a fixture that
// builds the pool, and they register their own entries first.
TEST(ObjectPooling, HandsOutItsObjectsInTurnAndRefusesUnknownNames) {
    testing::TestRuntime rt(AllComponentRegistrars());
    kx_ObjectPooling* pool = nullptr;
    {
        // The build scope closes with this block, before anything is registered or taken; the
        // pointer is declared outside so that it outlives the block.
        platform::Scene::BuildScope build(rt->GetScene());
        pool = &rt->GetScene().CreateObject("Pool").AddComponent<kx_ObjectPooling>();
    }
    pool->RegisterObject("deathicon", "DeathIcon", 2);
    platform::SceneObject* first = pool->Instantiate("deathicon", {1, 2, 3}, glm::quat(1, 0, 0, 0));
    platform::SceneObject* second = pool->Instantiate("deathicon", {4, 5, 6}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(1, 2, 3));
    // With two objects the takes use slots 0, 1 and then 0 again. The first object is still active
    // here, so being in use does not protect it from being handed out.
    EXPECT_EQ(pool->Instantiate("deathicon", {7, 8, 9}, glm::quat(1, 0, 0, 0)), first)
        << "the ring starts over";
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(7, 8, 9));

    // Capturing starts before the refused take, so that its message can be counted.
    platform::LogCapture log;
    EXPECT_EQ(pool->Instantiate("nothing", {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(log.Count("Object nothing has not been register for pooling."), 1);

    kx_WorldIcon* icon = first->GetComponent<kx_WorldIcon>();
    ASSERT_NE(icon, nullptr) << "the marker template carries its icon";
    // The second argument is the showing time in seconds and the third the size, which the marker
    // must take over.
    icon->Show("icons/deathicon", 5.0f, 20.0f);
    const kx_ClampIcon* marker = first->GetComponent<kx_ClampIcon>();
    ASSERT_NE(marker, nullptr) << "the marker is drawn as an icon kept on screen";
    // 4.9 seconds is just short of the 5 asked for, and the 0.2 more below makes 5.1, just past
    // it.
    rt.RunFor(4.9f);
    EXPECT_TRUE(icon->Showing());
    EXPECT_EQ(marker->size, 20.0f);
    EXPECT_EQ(marker->Icon, "icons/deathicon");
    rt.RunFor(0.2f);
    EXPECT_FALSE(icon->Showing());
    EXPECT_FALSE(first->ActiveSelf()) << "it goes back to the pool";
}

class ObjectPool : public ::testing::Test {
protected:
    ObjectPool() : rt(AllComponentRegistrars()) {
        platform::Scene::BuildScope build(rt->GetScene());
        pool = &rt->GetScene().CreateObject("Pool").AddComponent<kx_ObjectPooling>();
    }
    // Takes with no rotation, and at the origin when a test does not care about the place.
    platform::SceneObject* Take(std::string_view name, glm::vec3 at = {}) {
        return pool->Instantiate(name, at, glm::quat(1, 0, 0, 0));
    }
    testing::TestRuntime rt;
    kx_ObjectPooling* pool = nullptr;
};

TEST_F(ObjectPool, AFourthUseOfAThreeObjectRingTakesOverTheOldest) {
    pool->RegisterObject("decal", "DeathIcon", 3);
    platform::SceneObject* first = Take("decal", {1, 0, 0});
    platform::SceneObject* second = Take("decal", {2, 0, 0});
    platform::SceneObject* third = Take("decal", {3, 0, 0});
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    // Slots 0, 1 and 2 are used up, so the fourth take wraps to slot 0 and moves that object from
    // x = 1 to x = 4.
    EXPECT_EQ(Take("decal", {4, 0, 0}), first);
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(4, 0, 0));
    EXPECT_EQ(Take("decal"), second);
}

TEST_F(ObjectPool, ADestroyedObjectIsReplacedWhenItsSlotComesRound) {
    pool->RegisterObject("blood", "DeathIcon", 2);
    // Held by handle because the object is destroyed below: the handle then tests false, where a
    // plain pointer would dangle.
    platform::Handle<platform::SceneObject> first = Take("blood");
    // Uses slot 1, so that the next take comes round to the destroyed object's slot 0.
    Take("blood");
    rt->GetScene().Destroy(*first);
    rt.RunFor(0.02f);
    ASSERT_FALSE(first);
    platform::SceneObject* refill = Take("blood", {5, 5, 5});
    ASSERT_NE(refill, nullptr);
    EXPECT_TRUE(refill->ActiveSelf());
    EXPECT_EQ(refill->GetTransform().Parent(), &pool->GetTransform());
    EXPECT_EQ(Take("blood"), pool->PoolObjectList[0].PoolList[1].Get()) << "the ring goes on in order";
}

TEST_F(ObjectPool, AnEmptyEntryMakesItsObjectOnDemandAndAnEntryWithoutTemplateIsRefused) {
    platform::LogCapture log;
    // A count of 0 still registers the name: the first take makes the object, and the second gets
    // the same one back.
    pool->RegisterObject("decalw", "DeathIcon", 0);
    pool->RegisterObject("decalm", "", 4);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "\"decalm\": its template has not been assigned"));
    platform::SceneObject* made = Take("decalw");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Take("decalw"), made) << "a ring of one";
    // The entry was turned down at registration, so taking from it fails with the same message as
    // a name never registered.
    EXPECT_EQ(Take("decalm"), nullptr);
    EXPECT_EQ(log.Count("Object decalm has not been register for pooling."), 1);
}

TEST_F(ObjectPool, AMarkReturnsAfterItsLifeTimeCountedFromItsLatestUse) {
    pool->RegisterObject("decalc", "DeathIcon", 1);
    platform::SceneObject* mark = Take("decalc");
    auto& destroyer = mark->AddComponent<DecalDestroyer>();
    destroyer.lifeTime = 5.0f;
    platform::SceneObject& wall = rt->GetScene().CreateObject("Wall");
    mark->GetTransform().SetParent(&wall.GetTransform());
    // With a life of 5 seconds, the first use would end at 5 and the second, made at 3, ends at 8.
    // The checks fall at 6, between the two, and at 8.5, after both.
    rt.RunFor(3.0f);
    Take("decalc");  // used again before the first use's time ran out
    rt.RunFor(3.0f);
    EXPECT_TRUE(mark->ActiveSelf()) << "the earlier use's timer does not put it away";
    rt.RunFor(2.5f);
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(mark->GetTransform().Parent(), &pool->GetTransform()) << "it leaves the object it was stuck on";
}

}  // namespace
}  // namespace skirmish
