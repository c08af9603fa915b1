// The object pool hands out its objects in turn and refuses names it does not hold.
#include "support/TestRuntime.h"

#include "match/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/WorldLabel.h"
#include "player/kx_WorldIcon.h"
#include "weapons/kx_ObjectPooling.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

TEST(ObjectPooling, HandsOutItsObjectsInTurnAndRefusesUnknownNames) {
    testing::TestRuntime rt(AllComponentRegistrars());
    kx_ObjectPooling* pool = nullptr;
    {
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
    EXPECT_EQ(pool->Instantiate("deathicon", {7, 8, 9}, glm::quat(1, 0, 0, 0)), first)
        << "the ring starts over";
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(7, 8, 9));

    platform::LogCapture log;
    EXPECT_EQ(pool->Instantiate("nothing", {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(log.Count("The pool has no entry \"nothing\""), 1);

    kx_WorldIcon* icon = first->GetComponent<kx_WorldIcon>();
    ASSERT_NE(icon, nullptr) << "the marker template carries its icon";
    icon->Show("icons/deathicon", 5.0f, 20.0f);
    const platform::WorldLabel* label = first->GetComponent<platform::WorldLabel>();
    ASSERT_NE(label, nullptr) << "the marker is drawn as a world label";
    rt.RunFor(4.9f);
    EXPECT_TRUE(icon->Showing());
    EXPECT_TRUE(label->showIcon);
    EXPECT_EQ(label->iconSize, glm::vec2(20.0f));
    rt.RunFor(0.2f);
    EXPECT_FALSE(icon->Showing());
    EXPECT_FALSE(label->showIcon);
    EXPECT_FALSE(first->ActiveSelf()) << "it goes back to the pool";
}

}  // namespace
}  // namespace skirmish
