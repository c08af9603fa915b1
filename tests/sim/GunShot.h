#pragma once
// Two players in a room, one standing in front of the other and firing the gun in its hand
// once: what each client's copy of the target's health shows afterwards.
#include "match/MatchFixture.h"

#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Gun.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace skirmish::sim {

class GunShot {
public:
    explicit GunShot(testing::MatchFixture& fixture) : f(fixture) {}

    kx_PlayerDamageManager* Copy(std::size_t owner, std::size_t viewer) {
        return f.AvatarCopy(owner, viewer);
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
    std::optional<glm::vec3> ChestOf(std::size_t owner, std::size_t viewer) {
        kx_PlayerDamageManager* copy = Copy(owner, viewer);
        if (!copy) return std::nullopt;
        for (const kx_BodyPartManager::Part& part : copy->BodyManager->HitBoxs) {
            if (part.name == "Spine") return part.m_Collider->GetTransform().Position();
        }
        return std::nullopt;
    }

    // P0 (Delta) and P1 (Recon) enter; P0 steps in front of P1 and taps fire once. Healths of
    // P1 on each client, or none when the shot could not be set up.
    std::optional<std::vector<float>> Fire(float waitSeconds) {
        f.JoinTeam(f.Enter(testing::RoomSetup{}), 1);
        f.JoinTeam(f.Enter(testing::RoomSetup{}), 2);
        if (!f.sim.StepUntil([&] { return BothReady(); }, waitSeconds)) return std::nullopt;
        kx_Gun* gun = f.On(0, [&]() -> kx_Gun* {
            platform::SceneObject& shooter = *f.Manager(0).OurPlayer;
            auto chest = ChestOf(1, 0);
            kx_Gun* held = shooter.GetComponentInChildren<kx_Gun>();
            if (!chest || !held) return nullptr;
            const glm::vec3 facing = Copy(1, 0)->GetTransform().Root().Forward();
            shooter.GetTransform().SetPosition(*chest + glm::vec3(facing.x, 0.0f, facing.z) * 3.0f);
            held->Info.Type = GunType::Pistol;  // one round per tap
            return held;
        });
        if (!gun) return std::nullopt;
        f.sim.Step(60);  // drawn
        // The other player's copy carries its guns switched off: only our own gun hears the button.
        EXPECT_EQ(
            f.On(0,
                 [] { return platform::Runtime::Current().GetScene().FindObjectsOfType<kx_Gun>().size(); }),
            1u);
        f.On(0, [&] {
            platform::Transform& eye = gun->PlayerCamera()->GetTransform();
            if (auto chest = ChestOf(1, 0)) eye.SetRotation(platform::LookRotation(*chest - eye.Position()));
            kx_TouchHelper::Instance()->OnFireClicked();
        });
        EXPECT_EQ(gun->ShotsFired(), 1);
        f.sim.StepUntil([&] { return Copy(1, 0)->health < 100.0f && Copy(1, 1)->health < 100.0f; },
                        waitSeconds);
        return std::vector<float>{Copy(1, 0)->health, Copy(1, 1)->health};
    }

private:
    testing::MatchFixture& f;
};

}  // namespace skirmish::sim
