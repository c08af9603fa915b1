// A bot's bullet reaching the local player's own body hurts it unless the bot is a
// team-mate; nothing else that reaches the body there does.
#include "match/MatchFixture.h"

#include "platform/core/MathUtil.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_ObjectPooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skirmish {
namespace {

using testing::MatchFixture;
using testing::RoomSetup;

struct Shot {
    const char* name;
    GameMode mode;
    std::string bot;  // "" for the player's own bullet
    Team botTeam;
    bool replay;
    bool hurts;
};

class OwnBody : public ::testing::Test {
protected:
    // Client P0 alone in a room of `mode`, on Delta in team modes, on its feet and unprotected.
    void Enter(GameMode mode) {
        f = std::make_unique<MatchFixture>();
        f->Enter(RoomSetup{.mode = mode});
        f->JoinTeam(0, mode == GameMode::FFA ? 0 : 1);
        ASSERT_TRUE(f->sim.StepUntil(
            [&] {
                kx_PlayerDamageManager* self = Self();
                return self && self->protecTime <= 0;
            },
            8.0f));
    }
    kx_PlayerDamageManager* Self() {
        platform::SceneObject* avatar = f->Manager(0).OurPlayer.Get();
        return avatar ? avatar->GetComponent<kx_PlayerDamageManager>() : nullptr;
    }
    // A bullet fired at the avatar's chest from three units in front of it.
    kx_Bullet* Fire(const Shot& shot) {
        return f->On(0, [&]() -> kx_Bullet* {
            const platform::Transform& body = Self()->GetTransform();
            const glm::vec3 target = body.Position() + glm::vec3(0, 0.4f, 0);
            const glm::vec3 from = target + body.Forward() * 3.0f;
            platform::SceneObject* object = kx_ObjectPooling::Instance()->Instantiate(
                "bullet", from, platform::LookRotation(target - from));
            if (!object) return nullptr;
            auto* bullet = object->GetComponent<kx_Bullet>();
            BulletData info;
            info.Damage = 20.0f;
            info.Speed = 300.0f;
            info.WeaponID = 0;
            info.Position = from;
            info.isNetwork = shot.replay;
            bullet->SetUp(info);
            if (!shot.bot.empty()) bullet->AISetUp(shot.bot, 77, shot.botTeam);
            return bullet;
        });
    }

    std::unique_ptr<MatchFixture> f;
};

TEST_F(OwnBody, OnlyARealBulletOfABotOfAnotherTeamHurtsIt) {
    const Shot shots[] = {
        {"an enemy bot's bullet", GameMode::TDM, "Bot Ada", Team::Recon, false, true},
        {"a team-mate bot's bullet", GameMode::TDM, "Bot Bea", Team::Delta, false, false},
        {"a replay of an enemy bot's bullet", GameMode::TDM, "Bot Ada", Team::Recon, true, false},
        {"the player's own kind of bullet", GameMode::TDM, "", Team::All, false, false},
        {"any bot's bullet in free-for-all", GameMode::FFA, "Bot Cy", Team::Delta, false, true},
    };
    GameMode entered = GameMode::DM;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        if (shot.mode != entered) {
            Enter(shot.mode);
            entered = shot.mode;
        }
        ASSERT_NE(Self(), nullptr);
        const float before = Self()->health;
        kx_Bullet* bullet = Fire(shot);
        ASSERT_NE(bullet, nullptr);
        f->sim.Step(6);
        ASSERT_TRUE(bullet->hasHit);
        EXPECT_EQ(bullet->hit.Tag(), "Player") << "struck " << bullet->hit.Object().Name();
        EXPECT_EQ(Self()->health, shot.hurts ? before - 20.0f : before);
    }
}

}  // namespace
}  // namespace skirmish
