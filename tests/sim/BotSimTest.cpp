// Bots across four clients on the loopback relay: the master alone fires for them, so a shot
// hurts once; every client keeps the same records; the master's leaving takes the bots along;
// and what another client could not have sent about a bot changes nothing.
#include "bots/BotFixture.h"

#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"

#include <gtest/gtest.h>

namespace skirmish::sim {
namespace {

using platform::RpcTarget;
using testing::BotFixture;
using testing::RoomSetup;

// Fills a room with clients and bots and reads the same avatar or bot as each client sees it.
// Clients are named by index, and removing one moves the later ones down, so after the master
// leaves, index 0 is a different client.
class BotSim : public ::testing::Test {
public:
    // `players` clients in a team room for 8 with bots; client i > 0 joins Recon, the master Delta,
    // unless `teams` says otherwise (1 Delta, 2 Recon).
    void Enter(int players, GameMode mode = GameMode::TDM, std::vector<int> teams = {}) {
        // Kept as a member because tests that add a late client enter the room with the same
        // setup.
        setup = BotFixture::WithBots(mode, 8);
        for (int i = 0; i < players; ++i) {
            const std::size_t client = b.Enter(setup);
            // teams may be shorter than players; clients past its end get the default side.
            const int team = i < static_cast<int>(teams.size()) ? teams[static_cast<std::size_t>(i)]
                             : i == 0                           ? 1
                                                                : 2;
            b.f.JoinTeam(client, mode == GameMode::FFA ? 0 : team);
        }
        b.f.sim.Step(5);
        // Waits out spawn protection, so that the hits in the tests count. The wait fails if it
        // takes more than 6 seconds.
        ASSERT_TRUE(b.f.sim.StepUntil([&] { return AllUnprotected(); }, 6.0f));
    }
    // Looks at each avatar on each client. A missing copy counts as not ready, so the wait also
    // covers avatars that have not yet appeared everywhere.
    bool AllUnprotected() {
        for (std::size_t owner = 0; owner < b.f.sim.Count(); ++owner) {
            for (std::size_t viewer = 0; viewer < b.f.sim.Count(); ++viewer) {
                kx_PlayerDamageManager* copy = Copy(owner, viewer);
                if (!copy || copy->protecTime > 0) return false;
            }
        }
        return true;
    }
    // Finds the owner's avatar on the viewer's client by its network view. The result is null
    // while the viewer has no such view, as can happen after a death, so it is looked up anew at
    // each use and not kept across steps.
    kx_PlayerDamageManager* Copy(std::size_t owner, std::size_t viewer) {
        platform::NetworkView* view = b.f.sim.Net(viewer).FindView(b.AvatarView(owner));
        return view ? view->Object().GetComponent<kx_PlayerDamageManager>() : nullptr;
    }
    std::vector<float> Healths(std::size_t owner) {
        std::vector<float> out;
        for (std::size_t viewer = 0; viewer < b.f.sim.Count(); ++viewer) {
            kx_PlayerDamageManager* copy = Copy(owner, viewer);
            // -1 marks a client without a copy, so a missing body cannot pass for one with some
            // health left.
            out.push_back(copy ? copy->health : -1.0f);
        }
        return out;
    }
    std::vector<int> BotHealths(int viewID) {
        std::vector<int> out;
        for (std::size_t i = 0; i < b.f.sim.Count(); ++i) {
            kx_AIShooterHealth* health = b.Health(i, viewID);
            out.push_back(health ? health->Health : -1);
        }
        return out;
    }
    // Returns a reference into the live records of client 0, so callers that need the values after
    // more steps take a copy. The team must have a bot: the search result is used without a check.
    const BotsStats& FirstOf(Team team) {
        const std::vector<BotsStats>& records = b.Bots(0).BotsStatistics;
        return *std::find_if(records.begin(), records.end(),
                             [&](const BotsStats& s) { return s.Team == team; });
    }
    const BotsStats& SecondOf(Team team) {
        const std::vector<BotsStats>& records = b.Bots(0).BotsStatistics;
        const auto first =
            std::find_if(records.begin(), records.end(), [&](const BotsStats& s) { return s.Team == team; });
        // Starts just past the first match, so the team needs at least two bots.
        return *std::find_if(first + 1, records.end(), [&](const BotsStats& s) { return s.Team == team; });
    }
    // Reads the property as client 0 knows it, so a change made by another player must have
    // crossed the network to show here.
    int PlayerInt(std::size_t player, std::string_view key) {
        return b.f.On(0, [&] {
            return MatchRoom::PlayerInt(*b.f.sim.Net(0).Player(b.f.sim.Net(player).LocalActor()), key);
        });
    }
    // Player `shooter` hits bot `viewID` on its own copy, as its bullet would.
    void PlayerHitsBot(std::size_t shooter, int viewID, int damage, bool head = false) {
        b.f.On(shooter, [&] {
            // The shooter's own client supplies the team, the bot's copy and the attacker's view,
            // as it would for a real bullet. The steps afterwards let the hit reach the other
            // clients.
            const Team team = MatchRoom::PlayerTeam(*b.f.sim.Net(shooter).LocalPlayer());
            b.Health(shooter, viewID)
                ->DoDamage(damage, "M4A1", {0, 0, 0}, b.AvatarView(shooter), false, team, head);
        });
        b.f.sim.Step(3);
    }

    BotFixture b;
    RoomSetup setup;
};

TEST_F(BotSim, ABotsShotHurtsItsVictimOnceWithFourClientsInTheRoom) {
    // P3 plays beside the master: his copy there is one the master's own bullets spare.
    Enter(4, GameMode::TDM, {1, 2, 2, 1});
    struct Shot {
        Team bot;
        std::size_t victim;
    };
    // Both victims are on the side opposite the bot that shoots: P1 is Recon and P3 is Delta. A
    // different victim in each pass means that each starts at full health.
    for (const Shot& shot : {Shot{Team::Delta, 1}, Shot{Team::Recon, 3}}) {
        SCOPED_TRACE("a bot of " + std::string(ToString(shot.bot)) + " shoots P" +
                     std::to_string(shot.victim));
        const int botView = FirstOf(shot.bot).ViewID;
        // Read from the gun the bot holds, so the expected health follows the weapon's settings.
        const float damage = b.f.On(
            0, [&] { return b.BotObject(0, botView)->GetComponent<kx_AIShooterWeapon>()->Weapon()->Damage; });
        // The bot stands 3 m from its victim on every client, as its stream would put it.
        for (std::size_t i = 0; i < b.f.sim.Count(); ++i) {
            b.f.On(i, [&] {
                const glm::vec3 victim = Copy(shot.victim, i)->GetTransform().Position();
                b.BotObject(i, botView)
                    ->GetTransform()
                    .SetPositionAndRotation(victim + glm::vec3(0.0f, -0.9f, -3.0f), glm::quat(1, 0, 0, 0));
            });
        }
        b.f.sim.Step(2);
        // Every client's copy of the bot is asked to shoot; only the master's bullet may be real.
        platform::LogCapture log;
        // The target, its distance and the in-front flag are set by hand on each copy, so that all
        // four have the same grounds to fire and do not depend on the bot's own search.
        for (std::size_t i = 0; i < b.f.sim.Count(); ++i) {
            b.f.On(i, [&] {
                platform::SceneObject& bot = *b.BotObject(i, botView);
                BotAgent& agent = *bot.GetComponent<BotAgent>();
                agent.Target = Copy(shot.victim, i)->Object();
                agent.TargetPosition = Copy(shot.victim, i)->GetTransform().Position();
                agent.TargetDistance = 3.0f;
                agent.playerInFront = true;
                auto& weapon = *bot.GetComponent<kx_AIShooterWeapon>();
                weapon.attackTime = 0.0;
                weapon.Fire(kx_AIShooterWeapon::FireReason::Forced);
            });
        }
        // Leaves time for the bullet to reach its victim and for the damage to be relayed.
        b.f.sim.Step(30);
        // If the bullets of all four clients counted, the victim would lose four times the damage.
        EXPECT_EQ(Healths(shot.victim), std::vector<float>(4, 100.0f - damage))
            << "one hit of " << damage << " on every copy";
        // P2 is the victim in neither pass.
        EXPECT_EQ(Healths(2), std::vector<float>(4, 100.0f)) << "nobody else was hit";
        EXPECT_FALSE(log.Contains("\"SyncDamage\" from actor"))
            << "no other copy's bullet even claimed a hit";
    }
}

TEST_F(BotSim, RecordsAreTheSameEverywhereAfterKillsDeathsAndALateJoin) {
    Enter(3);
    // Copies, not references: the names and view ids are needed after the kills have changed the
    // records.
    const BotsStats delta = FirstOf(Team::Delta);
    const BotsStats recon = FirstOf(Team::Recon);
    // A bot kills a bot, a player kills a bot, and a bot kills a player.
    b.BotKillsBot(recon.ViewID, delta.ViewID);
    // The first Delta bot has just been killed, so the player needs another one to shoot.
    const int secondDelta = SecondOf(Team::Delta).ViewID;
    // 100 is a bot's whole health, so one hit kills.
    PlayerHitsBot(1, secondDelta, 100, true);
    const int sniper = b.f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("L96"); });
    // The first 95 leaves 5 of the player's 100 and the second hit kills. Both are given to the
    // master's copy of P2.
    for (int shot = 0; shot < 2; ++shot) {
        b.f.On(0, [&] {
            Copy(2, 0)->GetBotDamage({95.0f, recon.Name, DamageCause::Bot, {0, 0, 0}, false, sniper});
        });
        b.f.sim.Step(3);
    }
    // A dead player's copy may still be there or may already be removed; either will do.
    ASSERT_TRUE(Copy(2, 0) == nullptr || Copy(2, 0)->dead);
    b.f.sim.Step(10);

    const kx_AIMananger& bots = b.Bots(0);
    // Records are looked up by name, not by view id, since a bot that comes back gets a new view.
    EXPECT_EQ(bots.FindStats(recon.Name)->Kills, 2) << "the bot's kill of a bot and of a player";
    EXPECT_EQ(bots.FindStats(recon.Name)->Score,
              2 * b.f.On(0, [] { return kx_GameData::Instance()->ScoreReward.ScorePerKill; }));
    EXPECT_EQ(bots.FindStats(delta.Name)->Deaths, 1);
    EXPECT_EQ(PlayerInt(1, PropertiesKeys::KillsKey), 1) << "the player who killed a bot";
    EXPECT_EQ(PlayerInt(2, PropertiesKeys::DeathsKey), 1);
    EXPECT_TRUE(b.SameRecordsEverywhere());

    // This client, index 3, was not there for the kills, so its table can only come from the room.
    b.Enter(setup);
    b.f.sim.Step(10);
    EXPECT_EQ(b.Records(3), b.Records(0)) << "the newcomer gets the master's table";
    EXPECT_TRUE(b.SameRecordsEverywhere());
}

TEST_F(BotSim, ALateJoinerSeesABotsHealthAndNoBodyOfABotThatDiedBefore) {
    Enter(2);
    // P1 plays for Recon: he hurts a Delta bot, and a Recon bot kills another.
    const BotsStats hurt = FirstOf(Team::Delta);
    // The second Delta bot, so that the one hurt and the one killed are different.
    const BotsStats dead = SecondOf(Team::Delta);
    PlayerHitsBot(1, hurt.ViewID, 25);
    // Taken after the hit but before the death, so the hit is part of the figure that the relay is
    // compared with after the respawn.
    const std::size_t keptBefore = b.f.sim.Network().Relay().CachedBytes();
    b.BotKillsBot(FirstOf(Team::Recon).ViewID, dead.ViewID);
    // Joins while the killed bot is still gone and its removal is still kept by the relay.
    const std::size_t early = b.Enter(setup);
    b.f.sim.Step(10);
    EXPECT_EQ(b.Health(early, hurt.ViewID)->Health, 75);
    EXPECT_EQ(b.BotObject(early, dead.ViewID), nullptr) << "the buffered removal took the dead body at once";

    // The bot keeps its name and gets a new view, so a changed id for the same name means that it
    // is back. One second is allowed beyond the respawn time.
    ASSERT_TRUE(
        b.f.sim.StepUntil([&] { return b.ViewOf(0, dead.Name) != dead.ViewID; }, b.RespawnTime() + 1));
    b.f.sim.Step(10);
    EXPECT_EQ(b.f.sim.Network().Relay().CachedBytes(), keptBefore)
        << "the relay keeps the new body in place of the old one and no removal of it";
    // Starts before the second join, so that a leftover removal replayed to the newcomer would
    // show up in the log.
    platform::LogCapture log;
    const std::size_t late = b.Enter(setup);
    b.f.sim.Step(10);
    const int reborn = b.ViewOf(0, dead.Name);
    ASSERT_NE(b.Health(late, reborn), nullptr);
    EXPECT_FALSE(b.Health(late, reborn)->IsDead()) << "no removal of the old body is left to hit the new one";
    // Goes through all the master's records, so each bot, and not just the reborn one, must have a
    // body on the newcomer.
    for (const BotsStats& stats : b.Records(0))
        EXPECT_NE(b.BotObject(late, stats.ViewID), nullptr) << stats.Name;
    EXPECT_FALSE(log.Contains("DestroyRpc"));
}

TEST_F(BotSim, WhenTheMasterLeavesTheBotsGoEverywhereAndTheNewMasterMakesNone) {
    Enter(3);
    // A copy from a client that stays, taken while the master is still in the room.
    const std::vector<BotsStats> records = b.Records(1);
    // Without this, comparing the records at the end could pass on two empty lists.
    ASSERT_FALSE(records.empty());
    b.f.sim.RemoveClient(0);
    b.f.sim.Step(20);
    for (std::size_t i = 0; i < b.f.sim.Count(); ++i) {
        b.f.On(i, [&] {
            EXPECT_TRUE(b.f.sim.Runtime(i).GetScene().FindObjectsOfType<kx_AIShooterHealth>().empty());
        });
    }
    // The old client 1 or 2 now has index 0 and must have become master for the rest to mean
    // anything.
    ASSERT_TRUE(b.f.sim.Net(0).IsMasterClient());
    // A long run, so that a new master that did create bots would have had time to do it.
    b.f.sim.Step(600);
    EXPECT_TRUE(b.Bots(0).AllBots.empty());
    b.f.On(0, [&] {
        EXPECT_TRUE(b.f.sim.Runtime(0).GetScene().FindObjectsOfType<kx_AIShooterHealth>().empty());
    });
    EXPECT_EQ(b.Records(0), records) << "the records stay as they were";
    EXPECT_EQ(b.Records(1), records);
}

TEST_F(BotSim, CallsAboutBotsFromAClientThatCouldNotSendThemChangeNothing) {
    Enter(3);
    const BotsStats bot = FirstOf(Team::Delta);
    const std::vector<BotsStats> before = b.Records(0);
    const int otherAvatar = b.AvatarView(1);
    int forged = 0;
    int mateView = 0;
    // Lives to the end of the test, so it sees both the calls and the refusals logged when they
    // arrive.
    platform::LogCapture log;
    // Client 2 is neither the master nor the owner of any bot. It sends six calls that only the
    // master may send, then five hits.
    b.f.On(2, [&] {
        platform::NetworkView& manager = *b.Bots(2).photonView();
        manager.Rpc("SyncBotStat", RpcTarget::Others, {bot.Name, 0, 0});
        manager.Rpc("SyncBotStat", RpcTarget::Others, {bot.Name, 0, 2});
        manager.Rpc("SyncAllBotsStats", RpcTarget::Others, {std::string("")});
        platform::NetworkView& view = *b.BotObject(2, bot.ViewID)->GetComponent<platform::NetworkView>();
        view.Rpc("SyncAIWeapon", RpcTarget::Others, {0});
        view.Rpc("RpcSync", RpcTarget::Others, {1});
        view.Rpc("DestroyRpc", RpcTarget::AllBuffered, {glm::vec3(0)});
        // Hits P2 could not have made: each names its target bot and the call's arguments.
        const int own = b.AvatarView(2);
        // Recon is P2's own side, so this bot is a team mate.
        const int mate = FirstOf(Team::Recon).ViewID;
        const std::vector<std::pair<int, platform::VariantArray>> hits = {
            {bot.ViewID, {20, std::string("M4A1"), glm::vec3(0), bot.ViewID, true, false}},    // as a bot
            {bot.ViewID, {20, std::string("M4A1"), glm::vec3(0), otherAvatar, false, false}},  // as P1
            {bot.ViewID, {500, std::string("M4A1"), glm::vec3(0), own, false, false}},    // beyond the gun
            {bot.ViewID, {20, std::string("Railgun"), glm::vec3(0), own, false, false}},  // no such weapon
            {mate, {20, std::string("M4A1"), glm::vec3(0), own, false, false}},  // a bot of his own team
        };
        // Sent to All, so the sender's own client has to judge each hit as well.
        for (const auto& [target, args] : hits) {
            b.BotObject(2, target)->GetComponent<platform::NetworkView>()->Rpc("RpcDoDamage", RpcTarget::All,
                                                                               args);
        }
        // Taken out of the lambda because the list of hits ends with it.
        forged = static_cast<int>(hits.size());
        mateView = mate;
    });
    b.f.sim.Step(10);
    EXPECT_TRUE(b.SameRecordsEverywhere());
    EXPECT_EQ(b.Records(1), before);
    EXPECT_EQ(BotHealths(bot.ViewID), std::vector<int>(3, 100));
    EXPECT_EQ(BotHealths(mateView), std::vector<int>(3, 100));
    // Six calls refused on two other clients make 12. The buffered removal goes to All and so is
    // also refused on its sender, which makes 13.
    EXPECT_EQ(log.Count("may not send it"), 2 * 6 + 1)
        << "the master's calls, on both other clients, and the buffered removal on its sender too";
    // Five hits on three clients make 15 messages.
    EXPECT_EQ(log.Count("\"RpcDoDamage\" from actor"), 3 * forged) << "each forged hit, on every client";

    // The master itself sending a broken table is refused too.
    b.f.On(0, [&] {
        // Sent to client 1 alone, so that is where the records are checked. The sender is allowed
        // this call, so it is the content that is refused, with a different message.
        b.Bots(0).photonView()->RpcTo("SyncAllBotsStats", b.f.sim.Net(1).LocalActor(),
                                      {std::string("BOT X,1|")});
    });
    b.f.sim.Step(5);
    EXPECT_EQ(b.Records(1), before);
    EXPECT_TRUE(log.Contains("\"SyncAllBotsStats\" dropped"));

    // A player's own hit is believed on every copy.
    PlayerHitsBot(2, bot.ViewID, 25);
    // 100 - 25 on all three clients: the refusals before it do not stop a proper hit from the same
    // player.
    EXPECT_EQ(BotHealths(bot.ViewID), std::vector<int>(3, 75));
}

}  // namespace
}  // namespace skirmish::sim
