// A player's gun fired at another player hurts that player on every client of the room.
#include "match/MatchFixture.h"

#include "platform/core/MathUtil.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Gun.h"

#include <gtest/gtest.h>

#include <vector>

namespace skirmish::sim {
namespace {

using testing::MatchFixture;
using testing::RoomSetup;

class GunSim : public ::testing::Test {
public:
    int ViewOf(std::size_t owner) {
        platform::SceneObject* avatar = f.Manager(owner).OurPlayer.Get();
        return avatar ? avatar->GetComponent<platform::NetworkView>()->ViewID() : -1;
    }
    kx_PlayerDamageManager* Copy(std::size_t owner, std::size_t viewer) {
        platform::NetworkView* view = f.sim.Net(viewer).FindView(ViewOf(owner));
        return view ? view->Object().GetComponent<kx_PlayerDamageManager>() : nullptr;
    }
    bool BothReady() {
        for (std::size_t owner = 0; owner < 2; ++owner) {
            for (std::size_t viewer = 0; viewer < 2; ++viewer) {
                kx_PlayerDamageManager* copy = Copy(owner, viewer);
                if (!copy || copy->protecTime > 0) return false;
            }
        }
        return true;
    }
    MatchFixture f;
};

TEST_F(GunSim, AShotFromTheGunInHandHurtsTheOtherPlayerOnEveryCopy) {
    f.JoinTeam(f.Enter(RoomSetup{}), 1);
    f.JoinTeam(f.Enter(RoomSetup{}), 2);
    ASSERT_TRUE(f.sim.StepUntil([&] { return BothReady(); }, 8.0f));
    kx_Gun* gun = nullptr;
    f.On(0, [&] {
        platform::SceneObject& shooter = *f.Manager(0).OurPlayer;
        gun = shooter.GetComponentInChildren<kx_Gun>();
        ASSERT_NE(gun, nullptr);
        // Stand three metres in front of the other player's chest and look at it.
        kx_PlayerDamageManager* target = Copy(1, 0);
        ASSERT_NE(target, nullptr);
        glm::vec3 chest{0.0f};
        for (const kx_BodyPartManager::Part& part : target->BodyManager->HitBoxs) {
            if (part.name == "Spine") chest = part.m_Collider->GetTransform().Position();
        }
        const glm::vec3 facing = target->GetTransform().Root().Forward();
        shooter.GetTransform().SetPosition(chest + glm::vec3(facing.x, 0.0f, facing.z) * 3.0f);
        platform::Transform& eye = gun->PlayerCamera()->GetTransform();
        eye.SetRotation(platform::LookRotation(chest - eye.Position()));
        gun->Info.Type = GunType::Pistol;  // one round per tap
    });
    ASSERT_NE(gun, nullptr);
    f.sim.Step(60);  // drawn
    f.On(0, [&] {
        platform::Transform& eye = gun->PlayerCamera()->GetTransform();
        kx_PlayerDamageManager* target = Copy(1, 0);
        for (const kx_BodyPartManager::Part& part : target->BodyManager->HitBoxs) {
            if (part.name == "Spine") {
                eye.SetRotation(
                    platform::LookRotation(part.m_Collider->GetTransform().Position() - eye.Position()));
            }
        }
        kx_TouchHelper::Instance()->OnFireClicked();
    });
    EXPECT_EQ(gun->ShotsFired(), 1);
    f.sim.Step(20);
    const float first = Copy(1, 0)->health;
    EXPECT_LT(first, 100.0f) << "the shooter's copy took the hit";
    EXPECT_EQ(Copy(1, 1)->health, first) << "the victim's own copy agrees";
}

}  // namespace
}  // namespace skirmish::sim
