// A fire area sets a bot burning as it walks in and puts it out as it walks out.
#include "support/TestRuntime.h"
#include "weapons/RecordingBotHealth.h"

#include "match/GameComponents.h"
#include "match/kx_GameData.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PrimitiveColliders.h"
#include "weapons/kx_DamageArea.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using testing::RecordingBotHealth;

// Drives a bot through a repeating fire area and checks what the area asks of its health
// component. The constructor lays a ground slab, a trigger volume centred at z 5 and a bot at z 0.
// Walk moves the bot a frame at a time, so entering and leaving come about as the scene runs, and
// RecordingBotHealth keeps the burns and cancels for the checks. SetInfo comes before the walk,
// since its flag decides whether this copy burns at all.
class FireArea : public ::testing::Test {
protected:
    FireArea() : rt(AllComponentRegistrars()) {
        platform::Scene& scene = rt->GetScene();
        auto& ground = scene.CreateObject("Ground").AddComponent<platform::BoxCollider>();
        ground.SetSize({40, 1, 40});
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        platform::SceneObject& fire = scene.CreateObject("Fire");
        fire.GetTransform().SetPosition({0, 1, 5});
        auto& volume = fire.AddComponent<platform::BoxCollider>();
        // Depth 3 around z 5 covers z 3.5 to 6.5, so the bot starts outside and a walk to 12 ends
        // well clear.
        volume.SetSize({3, 2, 3});
        volume.SetTrigger(true);
        area = &fire.AddComponent<kx_DamageArea>();
        area->m_Type = AreaType::Repeting;
        platform::SceneObject& bot = scene.CreateObject("Bot Ada");
        bot.SetTag("AI");
        bot.GetTransform().SetPosition({0, 1, 0});
        body = &bot.AddComponent<platform::CharacterController>();
        health = &bot.AddComponent<RecordingBotHealth>();
    }
    // Steps 0.1 a frame until within 0.1 of z. The 120-frame limit ends the loop when the body is
    // blocked and caps one walk at about 12 units.
    void Walk(float z) {
        for (int i = 0; i < 120 && std::abs(body->GetTransform().Position().z - z) > 0.1f; ++i) {
            const float dz = z > body->GetTransform().Position().z ? 0.1f : -0.1f;
            body->Move({0, -0.05f, dz});
            rt.Run(1);
        }
    }
    testing::TestRuntime rt;
    kx_DamageArea* area = nullptr;
    platform::CharacterController* body = nullptr;
    RecordingBotHealth* health = nullptr;
};

TEST_F(FireArea, ABotBurnsOnceWhileInsideAThrownFireAndStopsOnLeaving) {
    area->SetInfo("P0", false);
    Walk(5.0f);
    // From the edge at 3.5 to 5 the bot spends about fifteen frames inside, so a burn started on
    // every frame would show here as a larger count.
    ASSERT_EQ(health->burns.size(), 1u);
    EXPECT_EQ(health->burns[0].damage, 5);
    EXPECT_EQ(health->burns[0].each, 1.0f);
    ASSERT_TRUE(health->lastBurn.has_value());
    EXPECT_EQ(health->lastBurn->From, "P0");
    const kx_GameData* data = kx_GameData::Instance();
    if (data) {
        EXPECT_EQ(health->lastBurn->GunID, data->GetWeaponID("Molotov"));
    }
    EXPECT_EQ(health->cancels, 0);
    Walk(12.0f);
    EXPECT_EQ(health->cancels, 1) << "out of the fire, out of the burning";
    EXPECT_TRUE(area->AIHitted.empty());
}

TEST_F(FireArea, OnlyTheThrowersOwnCopyOfAFireBurnsBots) {
    area->SetInfo("P0", true);
    Walk(5.0f);
    EXPECT_TRUE(health->burns.empty());
}

}  // namespace
}  // namespace skirmish
