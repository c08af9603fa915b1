// A bot's health on the master client: hit zones, the team rule, burns credited to their
// thrower, and the kill that goes to the right attacker.
#include "bots/BotFixture.h"

#include "bots/kx_AIHitBox.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

// Finds a hit zone by the name of the object it sits on, or returns null when the bot has no such
// bone.
kx_AIHitBox* Zone(platform::SceneObject& bot, std::string_view bone) {
    for (kx_AIHitBox* box : bot.GetComponentsInChildren<kx_AIHitBox>(true)) {
        if (box->Object().Name() == bone) return box;
    }
    return nullptr;
}

TEST(BotHitZones, EveryBodyZoneIsABotZoneAndTheHeadAlwaysTakesAHundred) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
    // A copy taken at the start: its view ids and names stay usable, but kills and health must be
    // read afresh. Here record 0 attacks and record 1 is the victim.
    const std::vector<BotsStats> records = b.Records(0);
    b.f.On(0, [&] {
        platform::SceneObject& bot = *b.BotObject(0, records[1].ViewID);
        for (kx_AIHitBox* box : bot.GetComponentsInChildren<kx_AIHitBox>(true))
            EXPECT_TRUE(box->Object().CompareTag("AI"))
                << box->Object().Name() << ": bullets look for this tag";
        // Inside the lambda a failed ASSERT leaves only the lambda, not the whole test.
        ASSERT_NE(Zone(bot, "Chest"), nullptr);
        ASSERT_NE(Zone(bot, "Head"), nullptr);
        EXPECT_TRUE(Zone(bot, "Head")->isHead);
        Zone(bot, "Chest")->DoDamage(5, "M4A1", {0, 0, 0}, records[0].ViewID, true, Team::None);
    });
    b.f.sim.Step(3);
    // The chest passes on the weapon's damage unchanged: 100 - 5 = 95.
    EXPECT_EQ(b.Health(0, records[1].ViewID)->Health, 95);
    b.f.On(0, [&] {
        // The same damage of 5 would leave 90 on the chest, so a death here can only come from the
        // head's own value.
        Zone(*b.BotObject(0, records[1].ViewID), "Head")
            ->DoDamage(5, "M4A1", {0, 0, 0}, records[0].ViewID, true, Team::None);
    });
    b.f.sim.Step(3);
    EXPECT_TRUE(b.Health(0, records[1].ViewID)->IsDead()) << "a head hit deals 100 whatever the weapon";
    EXPECT_EQ(b.Bots(0).FindStats(records[0].Name)->Kills, 1);
}

// The victim is on Delta in team deathmatch: Delta attackers do nothing to it and Recon attackers
// hurt it, whether player or bot. In FFA the hit counts with team None as well as All.
TEST(BotHealthRules, InTeamDeathmatchNobodyHurtsABotOfHisOwnTeam) {
    struct Case {
        GameMode mode;
        Team attacker;
        bool fromBot;
        bool hurts;
    };
    for (const Case& c :
         {Case{GameMode::TDM, Team::Delta, false, false}, Case{GameMode::TDM, Team::Delta, true, false},
          Case{GameMode::TDM, Team::Recon, false, true}, Case{GameMode::TDM, Team::Recon, true, true},
          Case{GameMode::FFA, Team::None, true, true}, Case{GameMode::FFA, Team::All, false, true}}) {
        SCOPED_TRACE(std::string(ToString(c.mode)) + " attacker " + std::string(ToString(c.attacker)) +
                     (c.fromBot ? " bot" : " player"));
        // A new room for each case, so the victim starts at full health.
        BotFixture b;
        b.Enter(BotFixture::WithBots(c.mode, 4));
        // The player joins the same way in all team deathmatch cases, yet the results differ, so
        // the rule is tested on the team passed with the damage.
        b.f.JoinTeam(0, c.mode == GameMode::FFA ? 0 : 2);
        b.f.sim.Step(5);
        const std::vector<BotsStats> records = b.Records(0);
        const BotsStats& victim =
            c.mode == GameMode::FFA ? records[0] : records.front();  // Delta comes first
        const int attacker = c.fromBot ? records.back().ViewID : b.AvatarView(0);
        b.f.On(0, [&] {
            b.Health(0, victim.ViewID)
                ->DoDamage(10, "M4A1", {0, 0, 0}, attacker, c.fromBot, c.attacker, false);
        });
        b.f.sim.Step(3);
        // One hit of 10 leaves 90, and a refused one leaves 100.
        EXPECT_EQ(b.Health(0, victim.ViewID)->Health, c.hurts ? 90 : 100);
    }
}

TEST(BotKillCredit, APlayerKillingABotTakesTheKillAndTheHeadshotScore) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
    b.f.JoinTeam(0, 0);
    b.f.sim.Step(5);
    // Copied by value because Records returns a temporary list, into which a reference would not
    // stay valid.
    const BotsStats victim = b.Records(0)[0];
    b.f.On(0, [&] {
        // The last argument marks the hit as a headshot, which must add to both the score and the
        // headshot count; 100 damage kills at once.
        b.Health(0, victim.ViewID)->DoDamage(100, "M4A1", {0, 0, 0}, b.AvatarView(0), false, Team::All, true);
    });
    b.f.sim.Step(5);
    const auto own = [&](std::string_view key) {
        return b.f.On(0, [&] { return MatchRoom::PlayerInt(*b.f.sim.Net(0).LocalPlayer(), key); });
    };
    // Read from the game data, so the test still holds when the rewards are retuned.
    const ScoreRewards rewards = b.f.On(0, [] { return kx_GameData::Instance()->ScoreReward; });
    EXPECT_EQ(own(PropertiesKeys::KillsKey), 1);
    EXPECT_EQ(own(PropertiesKeys::ScoreKey), rewards.ScorePerKill + rewards.ScorePerHeadShot);
    EXPECT_EQ(b.f.Manager(0).Headshots, 1);
    EXPECT_EQ(b.Bots(0).FindStats(victim.Name)->Deaths, 1);
}

TEST(BotKillCredit, AKillByABotThatDiedMeanwhileIsStillItsOwn) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
    const std::vector<BotsStats> records = b.Records(0);
    // The killer falls first; its grenade then finishes another bot.
    b.BotKillsBot(records[2].ViewID, records[0].ViewID);
    // The killer is already dead, but its body is still in the scene and its view id still leads
    // to it.
    b.BotKillsBot(records[0].ViewID, records[1].ViewID);
    EXPECT_EQ(b.Bots(0).FindStats(records[0].Name)->Kills, 1);
    // Even once its body was replaced by its respawn.
    ASSERT_TRUE(b.f.sim.StepUntil([&] { return b.ViewOf(0, records[0].Name) != records[0].ViewID; },
                                  b.RespawnTime() + 1));
    // The wait above ended when the bot got a new view id, so this hit names the old one. The kill
    // must still find the bot's record and raise it from 1 to 2. The victim has not died yet, so
    // its own id still holds.
    b.f.On(0, [&] {
        b.Health(0, records[2].ViewID)
            ->DoDamage(500, "[Explode]", {0, 0, 0}, records[0].ViewID, true, Team::None, false);
    });
    b.f.sim.Step(3);
    EXPECT_EQ(b.Bots(0).FindStats(records[0].Name)->Kills, 2);
}

TEST(BotBurns, ABurnIsCreditedToItsThrowerNotToTheClientThatKeepsItBurning) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 3));
    b.f.JoinTeam(0, 0);
    b.f.sim.Step(5);
    const std::vector<BotsStats> records = b.Records(0);
    DamageData thrown;
    // The thrower is given by name only, while the cause says Player, so the credit has to follow
    // the name to the bot's record.
    thrown.From = records[1].Name;
    thrown.Cause = DamageCause::Player;
    // A single burn of 60 leaves a bot of 100 alive, so its death shows that the damage repeats.
    b.f.On(0, [&] { b.Health(0, records[0].ViewID)->DoRepetingDamage(60, 1.0f, thrown); });
    ASSERT_TRUE(b.f.sim.StepUntil([&] { return b.Health(0, records[0].ViewID)->IsDead(); }, 3.0f));
    b.f.sim.Step(3);
    EXPECT_EQ(b.Bots(0).FindStats(records[1].Name)->Kills, 1) << "the bot whose fire it was";
    // The local client applied the burn, yet its player must gain nothing from it. This zero also
    // makes the 1 at the end the work of the second fire alone.
    EXPECT_EQ(
        b.f.On(0,
               [&] { return MatchRoom::PlayerInt(*b.f.sim.Net(0).LocalPlayer(), PropertiesKeys::KillsKey); }),
        0);

    // A fire with no thrower named burns in the local player's name.
    b.f.On(0, [&] { b.Health(0, records[2].ViewID)->DoRepetingDamage(60, 1.0f, std::nullopt); });
    ASSERT_TRUE(b.f.sim.StepUntil([&] { return b.Health(0, records[2].ViewID)->IsDead(); }, 3.0f));
    b.f.sim.Step(3);
    EXPECT_EQ(
        b.f.On(0,
               [&] { return MatchRoom::PlayerInt(*b.f.sim.Net(0).LocalPlayer(), PropertiesKeys::KillsKey); }),
        1);
}

}  // namespace
}  // namespace skirmish::testing
