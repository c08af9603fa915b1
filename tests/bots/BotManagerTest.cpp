// The bot manager on the master client: bots fill the team slots, hand a slot to a player who
// picks that team, come back after death under the same name, and their records follow.
#include "bots/BotFixture.h"

#include "match/PropertiesKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

// Plays whole matches through simulated clients. Client 0 enters first and is the master, whose
// bots and records the tests read and sometimes edit; the index returned by a later Enter is the
// guest, used to check that both hold the same. Deaths come from BotKillsBot, and the tests then
// step the simulation until the respawn time has passed, since slots, records and bodies change at
// different moments. CountTeam supports the first test and gives 0 for a team without records.
int CountTeam(const std::vector<BotsStats>& records, Team team) {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [&](const BotsStats& s) { return s.Team == team; }));
}

TEST(BotSlots, TeamRoomsGetHalfTheSeatsPerTeamDeltaFirstAndFreeForAllGetsEverySeat) {
    struct Case {
        GameMode mode;
        int roomSize;
        int delta;
        int recon;
        int none;
    };
    // Half the seats is an integer division: a room of 8 gives 4 and 4, a room of 5 gives 2 and 2,
    // so only four bots are made and the odd seat stays without one. Free for all makes one bot
    // per seat and gives them no team.
    for (const Case& c : {Case{GameMode::TDM, 8, 4, 4, 0}, Case{GameMode::TDM, 5, 2, 2, 0},
                          Case{GameMode::FFA, 6, 0, 0, 6}}) {
        // A new fixture for each case, so no bots or slots carry over from the previous room.
        BotFixture b;
        b.Enter(BotFixture::WithBots(c.mode, c.roomSize));
        const kx_AIMananger& bots = b.Bots(0);
        const std::vector<BotsStats> records = bots.BotsStatistics;
        SCOPED_TRACE(std::string(ToString(c.mode)) + " room of " + std::to_string(c.roomSize));
        EXPECT_EQ(CountTeam(records, Team::Delta), c.delta);
        EXPECT_EQ(CountTeam(records, Team::Recon), c.recon);
        EXPECT_EQ(CountTeam(records, Team::None), c.none);
        EXPECT_EQ(bots.AllBots.size(), records.size());
        EXPECT_EQ(bots.Team1PlayersSlots.size(), static_cast<std::size_t>(c.delta));
        EXPECT_EQ(bots.Team2PlayersSlots.size(), static_cast<std::size_t>(c.recon));
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_TRUE(records[i].Name.starts_with("BOT ")) << records[i].Name;
            // The order of the records shows the order of filling: with 4 per team, records 0 to 3
            // are Delta and 4 to 7 are Recon. In free for all delta is 0 and this check is
            // skipped, as the None count has already covered it.
            if (c.delta > 0) {
                EXPECT_EQ(records[i].Team, static_cast<int>(i) < c.delta ? Team::Delta : Team::Recon);
            }
            platform::SceneObject* object = b.BotObject(0, records[i].ViewID);
            // Has to stop the test on null, because the next line reads the object's name.
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->Name(), records[i].Name);
        }
        // In free for all both lists are empty, as the size checks above require, so this loop has
        // nothing to visit there.
        for (const auto& slots : {bots.Team1PlayersSlots, bots.Team2PlayersSlots}) {
            for (const PlayersSlots& slot : slots) {
                EXPECT_TRUE(slot.Player.empty());
                EXPECT_TRUE(bots.FindStats(slot.Bot)) << "every slot holds one of the bots";
            }
        }
    }
}

TEST(BotSlots, APlayerTakesTheFirstSlotOfHisTeamOnceAndItsBotIsNotRecreated) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::TDM, 8));
    const std::size_t guest = b.Enter(BotFixture::WithBots(GameMode::TDM, 8));
    // The name and the view id are read before the join, because the join empties the slot's Bot
    // and removes the record that ties the two together.
    const std::string displaced = b.Bots(0).Team2PlayersSlots[0].Bot;
    const int displacedView = b.ViewOf(0, displaced);
    ASSERT_TRUE(b.SameRecordsEverywhere());

    // Team 2 is Recon, whose slots are in Team2PlayersSlots.
    b.f.JoinTeam(guest, 2);
    b.f.sim.Step(10);
    const kx_AIMananger& bots = b.Bots(0);
    EXPECT_EQ(bots.Team2PlayersSlots[0].Player, "P1");
    EXPECT_EQ(bots.Team2PlayersSlots[0].Bot, "");
    EXPECT_EQ(b.Bots(0).FindStats(displaced), nullptr);
    EXPECT_EQ(b.Bots(guest).FindStats(displaced), nullptr) << "the record goes on every client at once";
    // Losing the slot and losing the body are separate: the record is already gone here, while the
    // object stays in the scene under its old view id.
    EXPECT_NE(b.BotObject(0, displacedView), nullptr) << "the bot plays on until it dies";

    // Choosing the same team again takes no second slot.
    b.f.On(guest, [&] {
        // Only the team property is set here, so the change of property alone has to make the
        // master hand out a slot. Going by way of Delta makes the second Recon a real change,
        // which must then find that P1 already holds a Recon slot.
        b.f.sim.Net(guest).SetLocalPlayerProperties(
            {{std::string(PropertiesKeys::TeamKey), platform::Variant("Delta")}});
    });
    b.f.sim.Step(5);
    b.f.On(guest, [&] {
        b.f.sim.Net(guest).SetLocalPlayerProperties(
            {{std::string(PropertiesKeys::TeamKey), platform::Variant("Recon")}});
    });
    b.f.sim.Step(5);
    // Each match adds 1. The expected 2 are the Recon slot from the join and the Delta slot taken
    // in between; a second Recon slot would make it 3.
    int held = 0;
    for (const auto& slots : {bots.Team1PlayersSlots, bots.Team2PlayersSlots}) {
        for (const PlayersSlots& slot : slots) held += slot.Player == "P1";
    }
    EXPECT_EQ(held, 2) << "one slot in each team the player chose, none twice";

    // Read only now, so the front record belongs to a bot that has kept its slot. The displaced
    // bot has no record any more and can be named only by the view id saved earlier.
    const int killer = bots.BotsStatistics.front().ViewID;
    b.BotKillsBot(killer, displacedView);
    ASSERT_TRUE(
        b.f.sim.StepUntil([&] { return b.BotObject(0, displacedView) == nullptr; }, b.RespawnTime() + 1));
    // Leaves time for a replacement to appear, if one were made, before the counts are taken.
    b.f.sim.Step(30);
    // Eight bots less the dead one leaves 7. The bot that lost its Delta slot is still alive and
    // is counted here, but its record is gone, so the records are 8 - 2 = 6.
    EXPECT_EQ(bots.AllBots.size(), 7u) << "a bot without a slot is not made again";
    EXPECT_EQ(bots.BotsStatistics.size(), 6u) << "nor is the bot whose Delta slot the player took on his way";
}

TEST(BotRespawn, ADeadBotComesBackUnderItsNameWithItsRecordAndANewView) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 4));
    const std::size_t guest = b.Enter(BotFixture::WithBots(GameMode::FFA, 4));
    // A copy, because the respawn changes the view id in the live record and the test needs the
    // old one to compare with.
    const BotsStats victim = b.Records(0)[1];
    const int killer = b.Records(0)[0].ViewID;
    b.BotKillsBot(killer, victim.ViewID);
    // No step lies between the kill and this check, so the death marker must be on the guest's
    // object as soon as BotKillsBot returns.
    EXPECT_EQ(b.BotObject(guest, victim.ViewID)->Name(), victim.Name + " (die)");
    // The name stays and the view id changes, so a different id under the same name is the sign
    // that the bot is back.
    ASSERT_TRUE(
        b.f.sim.StepUntil([&] { return b.ViewOf(0, victim.Name) != victim.ViewID; }, b.RespawnTime() + 1));
    b.f.sim.Step(10);

    const BotsStats after = *b.Bots(0).FindStats(victim.Name);
    EXPECT_EQ(after.Deaths, 1);
    EXPECT_EQ(after.Team, victim.Team);
    EXPECT_EQ(b.Bots(0).FindStats(b.Records(0)[0].Name)->Kills, 1);
    EXPECT_EQ(b.BotObject(0, victim.ViewID), nullptr) << "the old body is gone";
    platform::SceneObject* reborn = b.BotObject(guest, after.ViewID);
    ASSERT_NE(reborn, nullptr);
    EXPECT_EQ(reborn->Name(), victim.Name) << "the other client names the new object from its record";
    EXPECT_FALSE(b.Health(guest, after.ViewID)->IsDead());
    EXPECT_TRUE(b.SameRecordsEverywhere());
    // A respawn replaces the dead entry in AllBots and does not add a fifth.
    EXPECT_EQ(b.Bots(0).AllBots.size(), 4u);
}

TEST(BotRespawn, AQueuedBotWhoseObjectIsGoneDoesNotHoldUpTheOthers) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 4));
    const std::vector<BotsStats> records = b.Records(0);
    // The order of the kills sets the order of the queue: record 1 waits in front of record 2.
    b.BotKillsBot(records[0].ViewID, records[1].ViewID);
    b.BotKillsBot(records[0].ViewID, records[2].ViewID);
    ASSERT_EQ(b.Bots(0).SpawningBots.size(), 2u);
    // The first one in the queue vanishes before its turn.
    b.f.On(0, [&] { b.f.sim.Net(0).Destroy(*b.BotObject(0, records[1].ViewID)); });
    ASSERT_TRUE(b.f.sim.StepUntil([&] { return b.ViewOf(0, records[2].Name) != records[2].ViewID; },
                                  b.RespawnTime() + 2))
        << "the second dead bot never came back";
    // The entry whose object vanished must leave the queue too, and not only the bot that came
    // back.
    EXPECT_TRUE(b.Bots(0).SpawningBots.empty());
}

TEST(BotTargets, OnlyTheDeathMarkerOrTheHealthMakesABotDead) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 4));
    const std::vector<BotsStats> records = b.Records(0);
    b.f.On(0, [&] {
        // A first name containing "die" is nobody's death.
        b.BotObject(0, records[1].ViewID)->SetName("BOT Diego");
    });
    b.BotKillsBot(records[0].ViewID, records[2].ViewID);
    // Of the four bots, the one asking (0) and the dead one (2) drop out, which leaves 1 and 3.
    // Bot 1 stays although its new name contains "Die", because that is not the " (die)" marker.
    const std::vector<platform::Transform*> targets =
        b.f.On(0, [&] { return b.Bots(0).GetOtherBots(*b.BotObject(0, records[0].ViewID), Team::None); });
    std::vector<std::string> names;
    // The list holds aim points inside the bots, so the name has to be read from the root object.
    for (platform::Transform* aim : targets) names.push_back(aim->Root().Object().Name());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{"BOT Diego", records[3].Name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "neither the asking bot nor the dead one";
}

TEST(BotRecords, TheBestBotIsTheFirstOfTheMostKillsAndTheFirstWhenNobodyKilled) {
    BotFixture b;
    b.Enter(BotFixture::WithBots(GameMode::FFA, 4));
    kx_AIMananger& bots = b.Bots(0);
    // With every count at 0 the first record wins. Once records 1 and 3 both have 2 kills, the
    // earlier one is returned, so a later record must have strictly more kills to replace it. An
    // empty table gives null.
    EXPECT_EQ(bots.GetBotWithMoreKills()->Name, bots.BotsStatistics[0].Name);
    bots.BotsStatistics[1].Kills = 2;
    bots.BotsStatistics[3].Kills = 2;
    EXPECT_EQ(bots.GetBotWithMoreKills()->Name, bots.BotsStatistics[1].Name);
    bots.BotsStatistics.clear();
    EXPECT_EQ(bots.GetBotWithMoreKills(), nullptr);
}

TEST(BotRecords, AFreeForAllRoundEndsAtTheBestBotsLimitAndTheNextStartsFromZero) {
    BotFixture b;
    RoomSetup setup = BotFixture::WithBots(GameMode::FFA, 3);
    // Two kills by the same bot end the round: the first leaves it at 1 of 2 and the clock
    // running, the second reaches the limit.
    setup.maxKills = 2;
    setup.style = RoundStyle::Rounds;
    b.Enter(setup);
    const std::size_t guest = b.Enter(setup);
    const std::vector<BotsStats> records = b.Records(0);
    b.f.JoinTeam(0, 0);
    b.f.JoinTeam(guest, 0);
    b.f.sim.Step(10);
    b.BotKillsBot(records[0].ViewID, records[1].ViewID);
    EXPECT_FALSE(b.f.Clock(0).isFinish);
    b.BotKillsBot(records[0].ViewID, records[2].ViewID);
    b.f.sim.Step(5);
    EXPECT_TRUE(b.f.AllFinished()) << "the bot reached the limit";
    EXPECT_EQ(b.f.On(0, [&] { return b.f.Settings(0).GetWinnerName(); }), records[0].Name);

    ASSERT_TRUE(
        b.f.sim.StepUntil([&] { return !b.f.Clock(0).isFinish && !b.f.Clock(guest).isFinish; }, 20.0f));
    // Goes well past the restart, because kills left over from the old round would finish the new
    // one only when the limit is next checked.
    b.f.sim.Step(120);
    EXPECT_FALSE(b.f.Clock(0).isFinish) << "the old kills ended the new round";
    // Both copies of the table are read, as a reset on the master alone would leave the guest
    // showing old scores.
    for (std::size_t i : {std::size_t{0}, guest}) {
        for (const BotsStats& stats : b.Records(i)) {
            EXPECT_EQ(stats.Kills, 0) << stats.Name;
            EXPECT_EQ(stats.Deaths, 0) << stats.Name;
            EXPECT_EQ(stats.Score, 0) << stats.Name;
        }
    }
}

}  // namespace
}  // namespace skirmish::testing
