#pragma once
// A room with bots in the test arena. The bots stand still and hold their fire, so each test
// decides who hits whom; the manager, records, weapon, health and removal are the real ones.
#include "match/MatchFixture.h"

#include "bots/BotAgent.h"
#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterHealth.h"
#include "bots/kx_AIShooterWeapon.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerDamageManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace skirmish::testing {

class BotFixture {
public:
    explicit BotFixture(std::uint64_t seed = 1) : f(seed) {}

    // Adds a client and brings it into the room (client 0 creates it); its bots stay calm.
    std::size_t Enter(const RoomSetup& setup) {
        const std::size_t i = f.sim.AddClient("P" + std::to_string(m_named++));
        f.On(i, [&] {
            m_calm.emplace_back(kx_EventHandler::RemoteActorsChange(),
                                [](platform::Transform* actor, bool spawning, bool isRealPlayer) {
                                    if (!actor || !spawning || isRealPlayer) return;
                                    if (auto* agent = actor->Object().GetComponent<BotAgent>())
                                        agent->SetEnabled(false);
                                });
        });
        EXPECT_TRUE(f.sim.Connect(i));
        const bool entered =
            i == 0 ? f.sim.CreateRoom(i, "Arena", MatchFixture::Settings(setup)) : f.sim.JoinRoom(i, "Arena");
        EXPECT_TRUE(entered) << "client " << i << " did not enter the match";
        f.sim.Step(10);
        return i;
    }
    static RoomSetup WithBots(GameMode mode, int roomSize) {
        RoomSetup setup;
        setup.mode = mode;
        setup.maxPlayers = roomSize;
        setup.withBots = true;
        return setup;
    }

    kx_AIMananger& Bots(std::size_t i) {
        return *f.On(i, [] { return kx_AIMananger::Instance(); });
    }
    std::vector<BotsStats> Records(std::size_t i) { return Bots(i).BotsStatistics; }
    // Client i's copy of the bot with view `viewID`.
    platform::SceneObject* BotObject(std::size_t i, int viewID) {
        platform::NetworkView* view = f.sim.Net(i).FindView(viewID);
        return view ? &view->Object() : nullptr;
    }
    kx_AIShooterHealth* Health(std::size_t i, int viewID) {
        platform::SceneObject* bot = BotObject(i, viewID);
        return bot ? bot->GetComponent<kx_AIShooterHealth>() : nullptr;
    }
    int ViewOf(std::size_t i, const std::string& botName) {
        const BotsStats* stats = Bots(i).FindStats(botName);
        return stats ? stats->ViewID : -1;
    }
    int AvatarView(std::size_t owner) {
        platform::SceneObject* avatar = f.Manager(owner).OurPlayer.Get();
        return avatar ? avatar->GetComponent<platform::NetworkView>()->ViewID() : -1;
    }
    // The master's bot `killer` (a view id) shoots bot `victim` dead.
    void BotKillsBot(int killer, int victim) {
        f.On(0, [&] {
            const BotAgent* agent = BotObject(0, killer)->GetComponent<BotAgent>();
            Health(0, victim)->DoDamage(500, "M4A1", {0, 0, 0}, killer, true, agent->AITeam, false);
        });
        f.sim.Step(3);
    }
    float RespawnTime() {
        return f.On(0, [] { return kx_GameData::Instance()->PlayerRespawnTime; });
    }
    bool SameRecordsEverywhere() {
        for (std::size_t i = 1; i < f.sim.Count(); ++i) {
            if (Records(i) != Records(0)) return false;
        }
        return true;
    }

    MatchFixture f;

private:
    int m_named = 0;
    std::vector<platform::Subscription<platform::Transform*, bool, bool>> m_calm;
};

}  // namespace skirmish::testing
