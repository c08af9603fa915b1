// A bot's weapon: the weapon chosen by the master on every client, the reload, and grenades.
#include "bots/BotFixture.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

// Follows one bot by its view id, which is the same on every client, and compares the master's
// weapon with the copies elsewhere. Shoot prepares the master's agent and calls Fire; whether a
// shot leaves then depends on attackTime, canFire and bullets, which the tests set by hand to
// isolate one condition. Weapon and Agent look the bot up on every call, so its object must still
// exist under that id.
class BotWeapon : public ::testing::Test {
public:
    void SetUp() override {
        b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
        guest = b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
        bot = b.Records(0)[0].ViewID;
    }
    kx_AIShooterWeapon& Weapon(std::size_t i) {
        return *b.BotObject(i, bot)->GetComponent<kx_AIShooterWeapon>();
    }
    BotAgent& Agent() { return *b.BotObject(0, bot)->GetComponent<BotAgent>(); }
    // The master's bot aims at a point `distance` ahead and pulls the trigger when it may.
    void Shoot(float distance) {
        // The target fields and the trigger are handled in one call with no step between them, so
        // the bot's own update cannot replace the values before Fire reads them.
        b.f.On(0, [&] {
            Agent().TargetPosition = Agent().GetTransform().Position() + glm::vec3(0, 1.5f, distance);
            Agent().TargetDistance = distance;
            Agent().playerInFront = true;
            Weapon(0).Fire(kx_AIShooterWeapon::FireReason::Normal);
        });
    }
    // Reads the clock of whichever runtime is current, so it has to be called inside On for the
    // client that is meant.
    static double GetNow() { return platform::Runtime::Current().Time(); }
    int UpperState(std::size_t i) {
        return b.BotObject(i, bot)->GetComponentInChildren<platform::Animator>()->GetInteger("UpperState");
    }

    BotFixture b;
    std::size_t guest = 0;
    int bot = 0;
};

TEST_F(BotWeapon, EveryClientHoldsTheWeaponTheMasterChoseAndIgnoresOneTheBotDoesNotCarry) {
    const int chosen = Weapon(0).WeaponID;
    // Without this, two clients that both had no weapon would pass the comparison below.
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(Weapon(guest).WeaponID, chosen);
    const std::size_t late = b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
    b.f.sim.Step(5);
    EXPECT_EQ(Weapon(late).WeaponID, chosen) << "a later player is told too";
    // Exactly the chosen weapon may be visible; the others the bot carries must be switched off.
    for (const auto& weapon : Weapon(late).m_AIWeapons) {
        EXPECT_EQ(weapon.WeaponObject->ActiveSelf(), &weapon == Weapon(late).Weapon()) << weapon.Name;
    }

    platform::LogCapture log;
    // The id 99 matches no weapon of the bot. RpcTarget::All includes the sender, so master, guest
    // and late player each get the call and log one warning, three in all.
    b.f.On(0, [&] {
        b.BotObject(0, bot)->GetComponent<platform::NetworkView>()->Rpc("SyncAIWeapon",
                                                                        platform::RpcTarget::All, {99});
    });
    b.f.sim.Step(3);
    EXPECT_EQ(Weapon(0).WeaponID, chosen);
    EXPECT_EQ(Weapon(guest).WeaponID, chosen);
    EXPECT_EQ(log.Count("\"SyncAIWeapon\" on"), 3) << "a warning on every client";
}

TEST_F(BotWeapon, AnEmptyMagazineIsReloadedBeforeTheNextShotAndTheOthersSeeTheReload) {
    // One round is left and the wait between shots is cleared, so this shot empties the magazine
    // and must start the reload by itself.
    Weapon(0).bullets = 1;
    Weapon(0).attackTime = 0.0;
    Shoot(5.0f);
    EXPECT_FALSE(Weapon(0).canFire);
    b.f.sim.Step(2);
    EXPECT_EQ(UpperState(guest), 2) << "the reload is announced at once";
    const float reload = b.f.On(0, [&] { return Weapon(0).Weapon()->Info()->ReloadTime; });
    b.f.sim.Step(static_cast<int>(reload * 30.0f));
    // Clearing the wait again leaves the reload as the only thing that can refuse the shot. The
    // count must stay at 0 and not go below it.
    Weapon(0).attackTime = 0.0;
    Shoot(5.0f);
    EXPECT_EQ(Weapon(0).bullets, 0) << "no shot while reloading";
    ASSERT_TRUE(b.f.sim.StepUntil([&] { return Weapon(0).canFire; }, reload + 1.0f));
    EXPECT_EQ(Weapon(0).bullets, Weapon(0).Weapon()->Bullets);
    Weapon(0).attackTime = 0.0;
    Shoot(5.0f);
    EXPECT_EQ(Weapon(0).bullets, Weapon(0).Weapon()->Bullets - 1);
}

TEST_F(BotWeapon, GrenadesFlyOnlyAtFarTargetsAfterABurstAndAtMostThreeALife) {
    const auto fireMany = [&](float distance) {
        for (int shot = 0; shot < 150; ++shot) {
            // Inside a lambda a failed ASSERT leaves only the lambda, so the checks after fireMany
            // still run.
            ASSERT_TRUE(b.f.sim.StepUntil(
                [&] { return b.f.On(0, [&] { return GetNow() >= Weapon(0).attackTime; }); }, 12.0f));
            // Reloads and short bursts are ruled out before each shot, which leaves distance,
            // chance and the number of grenades left to decide.
            Weapon(0).canFire = true;
            Weapon(0).bullets = 30;
            Weapon(0).FollowingShoots = 6;
            Shoot(distance);
        }
        b.f.sim.Step(60);
    };
    fireMany(11.0f);
    // At 11 m all 150 shots are under the 12 m limit, so none of the three grenades may be used.
    EXPECT_EQ(Weapon(0).Grenades, 3) << "nearer than 12 m";
    fireMany(20.0f);
    // At one in fourteen, 150 shots would bring about ten throws, so the three grenades are almost
    // certain to be used up, and the count must then stop at 0.
    EXPECT_EQ(Weapon(0).Grenades, 0) << "one in about fourteen eligible shots";
}

}  // namespace
}  // namespace skirmish::testing
