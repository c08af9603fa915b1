/*
 * Puts three clients into one room and gives tests the means to hurt an avatar and read the
 * outcome. An avatar exists once on each client, so helpers name both its owner and the client
 * whose copy is meant. `Enter` comes first: it joins the teams, starts listening to the kill feeds
 * and waits until every copy has spawned unprotected. After that `Hit` takes the ordinary damage
 * path and `Forge` sends the network call directly. Both need simulation steps before the other
 * clients' copies show the result.
 */
#pragma once
// Three clients on their feet in the test arena, with helpers to hit one another's avatars and
// to record each client's kill-feed events.
#include "match/MatchFixture.h"

#include "match/MatchRoom.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace skirmish::sim {

using platform::RpcTarget;
using testing::MatchFixture;
using testing::RoomSetup;

using FeedLine = std::tuple<std::string, std::string, std::string, std::string, int, int>;

constexpr int kDelta = 1;
constexpr int kRecon = 2;

// The members are public because a test also builds rooms by hand from a derived struct, one for
// each game mode.
class DamageSim : public ::testing::Test {
public:
    // Clients P0 (Delta), P1 (Recon) and P2 (`thirdTeam`) on their feet, protection over.
    void Enter(RoomSetup setup = {}, int thirdTeam = kRecon, std::vector<std::string> names = {}) {
        const int teams[] = {kDelta, kRecon, thirdTeam};
        for (int i = 0; i < 3; ++i) {
            // When names are given there must be at least three, since the loop indexes the list
            // for every client.
            const std::size_t client = names.empty() ? f.Enter(setup) : EnterAs(names[i], setup);
            f.JoinTeam(client, setup.mode == GameMode::FFA ? 0 : teams[i]);
        }
        f.sim.Step(5);
        for (std::size_t i = 0; i < f.sim.Count(); ++i) ListenToKillFeed(i);
        ASSERT_TRUE(f.sim.StepUntil([&] { return AllSpawnedAndUnprotected(); }, 6.0f));
    }
    std::size_t EnterAs(const std::string& name, const RoomSetup& setup) {
        // Client 0 creates the room and later ones join it by name, so `setup` only matters for
        // the first. The checks are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        const std::size_t i = f.sim.AddClient(name);
        EXPECT_TRUE(f.sim.Connect(i));
        EXPECT_TRUE(i == 0 ? f.sim.CreateRoom(i, "Arena", MatchFixture::Settings(setup))
                           : f.sim.JoinRoom(i, "Arena"));
        f.sim.Step(5);
        return i;
    }
    void ListenToKillFeed(std::size_t i) {
        // The listener looks up feeds[i] when an event arrives, so growing the vector later does
        // not leave it with a stale reference.
        if (feeds.size() <= i) feeds.resize(i + 1);
        f.On(i, [&] {
            subscriptions.emplace_back(
                kx_EventHandler::OnKillFeed(),
                [this, i](const std::string& kl, const std::string& kd, const std::string& hw,
                          const std::string& team, int gid,
                          int hs) { feeds[i].emplace_back(kl, kd, hw, team, gid, hs); });
        });
    }
    // A copy not spawned yet counts as not ready. The owners are the first three clients, the
    // viewers are all that are connected.
    bool AllSpawnedAndUnprotected() {
        for (std::size_t owner = 0; owner < 3; ++owner) {
            for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                kx_PlayerDamageManager* copy = Copy(owner, viewer);
                if (!copy || copy->protecTime > 0) return false;
            }
        }
        return true;
    }
    int ViewOf(std::size_t owner) { return f.AvatarViewId(owner); }
    kx_PlayerDamageManager* Copy(std::size_t owner, std::size_t viewer) {
        return f.AvatarCopy(owner, viewer);
    }
    // One entry per connected client, in client order, so a late joiner makes the list longer. A
    // missing copy reads -1, which fails a comparison without stopping the test.
    std::vector<float> Healths(std::size_t owner) {
        std::vector<float> out;
        for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
            kx_PlayerDamageManager* copy = Copy(owner, viewer);
            out.push_back(copy ? copy->health : -1.0f);
        }
        return out;
    }
    // `shooter` hits the zone `zone` of its copy of `victim`'s avatar with the first catalogue weapon.
    void Hit(std::size_t shooter, std::size_t victim, const std::string& zone, float damage) {
        // The hit starts on the shooter's client against its own copy of the victim. The zone adds
        // its bonus to `damage`: 20 on the Spine takes 21. An ASSERT or FAIL in here leaves only
        // the lambda, not the calling test.
        f.On(shooter, [&] {
            kx_PlayerDamageManager* copy = Copy(victim, shooter);
            ASSERT_NE(copy, nullptr);
            for (const kx_BodyPartManager::Part& part : copy->BodyManager->HitBoxs) {
                if (part.name != zone) continue;
                part.m_Collider->Object().GetComponent<kx_BodyPart>()->GetDamage(
                    damage, f.sim.Net(shooter).NickName(), DamageCause::Player, glm::vec3(0, 1, 5), 0);
                return;
            }
            FAIL() << "no zone " << zone;
        });
    }
    // Skips the checks a real hit passes on the sender's side. AllBuffered also reaches the sender
    // itself and is replayed to clients that join later.
    void Forge(std::size_t sender, std::size_t victim, platform::VariantArray args) {
        f.On(sender, [&] {
            f.sim.Net(sender).FindView(ViewOf(victim))->Rpc("SyncDamage", RpcTarget::AllBuffered, args);
        });
    }
    // Reads the property as client 0 sees it, so a change made on another client needs a few steps
    // to arrive.
    int PlayerInt(std::size_t player, std::string_view key) {
        return f.On(0, [&] {
            return MatchRoom::PlayerInt(*f.sim.Net(0).Player(f.sim.Net(player).LocalActor()), key);
        });
    }
    float Rifle() {
        return f.On(0, [] { return static_cast<float>(kx_GameData::Instance()->AllWeapons[0].Damage); });
    }

    // Declared before the subscriptions, and therefore destroyed after them.
    MatchFixture f;
    std::vector<std::vector<FeedLine>> feeds;
    std::vector<platform::Subscription<const std::string&, const std::string&, const std::string&,
                                       const std::string&, int, int>>
        subscriptions;
    // Separate from the kill-feed list because the event's argument types are part of the
    // subscription type.
    std::vector<platform::Subscription<float, float, float, bool>> subscriptions2;
};

}  // namespace skirmish::sim
