// Weapons lying in the test arena and dropped by players, with three clients on the loopback
// relay: a weapon is taken once however many reach for it, a newcomer sees what lies where,
// a dropped weapon keeps its ammunition, and what a client could not have sent changes nothing.
#include "match/MatchFixture.h"

#include "match/kx_EventHandler.h"
#include "platform/core/Log.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_GunPickUp.h"
#include "weapons/kx_PickGunManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skirmish::sim {
namespace {

using platform::RpcTarget;
using testing::MatchFixture;
using testing::RoomSetup;

// Several simulated clients run side by side and reach each other through the simulated network
// alone; code wrapped in f.On(i, ...) runs as client i. A test brings the players in, places one
// next to a weapon on every copy, asks for the weapon from that client, then steps the simulation
// until the answer has travelled. Results are read from two sides: the pick-ups each client's
// scene holds, and the pick-up events gathered per client in `taken`. Entering has to come first,
// since the helpers dereference avatars and weapon managers without a check. Sixty steps make one
// second.
constexpr const char* kArenaShotgun = "ArenaPickUpSPAS12";
// These IDs are compared with GunID, GetCurrentGunID() and the ID in the pick-up event, so they
// must agree with the weapon catalogue the simulation loads.
constexpr int kShotgun = 5;
constexpr int kSniper = 6;
constexpr int kRifle = 0;

class PickUpSim : public ::testing::Test {
public:
    // The seed goes to the match fixture. Plain tests run with 1, while the race below passes each
    // of its parameters.
    explicit PickUpSim(std::uint64_t seed = 1) : f(seed) {}

    // Clients P0 (Delta), P1 and P2 (Recon) on their feet; P0 carries the Recon class's sniper.
    void Enter(int clients = 3) {
        for (int i = 0; i < clients; ++i) EnterOne(i == 0 ? PlayerClass::Recon : PlayerClass::Assault);
        ASSERT_TRUE(f.sim.StepUntil([&] { return AllSpawned(); }, 6.0f));
    }
    // The class is set before the team is joined, so that the body which then spawns has it. The
    // first client goes to team 1 and each later one to team 2, a latecomer included. The return
    // value is the new client's index, also its place in `taken`.
    std::size_t EnterOne(PlayerClass playerClass) {
        const std::size_t i = f.Enter(RoomSetup{});
        f.On(i, [&] { kx_RoomMenu::PlayerClass.Get() = playerClass; });
        f.JoinTeam(i, i == 0 ? 1 : 2);
        // The list needs its entry before an event can arrive. Resizing keeps what earlier clients
        // gathered but may move the entries, which is why the handler below looks up taken[i] at
        // each event and holds no reference to it.
        taken.resize(f.sim.Count());
        f.On(i, [&] {
            subscriptions.emplace_back(kx_EventHandler::OnPickUpGun(),
                                       [this, i](const kx_OnPickUpInfo& e) { taken[i].push_back(e.ID); });
        });
        f.sim.Step(5);
        return i;
    }
    // Checks each pairing of owner and viewer, nine look-ups with three clients, because a body
    // can be up on its owner's client before the others have a copy. An owner without a body
    // yields view ID -1, and this relies on no view being found for it.
    bool AllSpawned() {
        for (std::size_t owner = 0; owner < f.sim.Count(); ++owner) {
            for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                if (!Avatar(owner, viewer)) return false;
            }
        }
        return true;
    }
    // Read from the owner's own client. The same ID finds the copies on the other clients, which
    // is what Avatar builds on.
    int ViewOf(std::size_t owner) {
        platform::SceneObject* avatar = f.Manager(owner).OurPlayer.Get();
        return avatar ? avatar->GetComponent<platform::NetworkView>()->ViewID() : -1;
    }
    // Client `viewer`'s copy of `owner`'s avatar.
    platform::SceneObject* Avatar(std::size_t owner, std::size_t viewer) {
        platform::NetworkView* view = f.sim.Net(viewer).FindView(ViewOf(owner));
        return view ? &view->Object() : nullptr;
    }
    // `owner` stands at `at`, and its player stream has brought every copy there.
    void Place(std::size_t owner, const glm::vec3& at) {
        // The position is set on the owner's body alone; the other copies have to get there
        // through the network, hence the wait of up to 3 seconds.
        f.On(owner, [&] { Avatar(owner, owner)->GetTransform().SetPosition(at); });
        ASSERT_TRUE(f.sim.StepUntil(
            [&] {
                // A copy may still be 0.3 off when this passes. A player placed 0.6 beside a
                // weapon is therefore at most 0.9 from it across the ground on any client, which
                // must stay within reach for a request to succeed.
                for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                    const glm::vec3 seen =
                        f.On(viewer, [&] { return Avatar(owner, viewer)->GetTransform().Position(); });
                    // Across the ground: the body stands on it, whatever height it was put at.
                    if (glm::distance(glm::vec2(seen.x, seen.z), glm::vec2(at.x, at.z)) > 0.3f) return false;
                }
                return true;
            },
            3.0f))
            << "the copies of " << owner << " never came to " << at.x << ", " << at.z;
    }
    kx_GunManager& Weapons(std::size_t i) {
        return *f.On(i, [&] { return f.Manager(i).OurPlayer->GetComponentInChildren<kx_GunManager>(true); });
    }
    // Find() takes no client, so it has to run in client i's context to give that client's
    // manager.
    kx_PickGunManager& Pum(std::size_t i) {
        return *f.On(i, [] { return kx_PickGunManager::Find(); });
    }
    // Null when this client has no such pick-up. Seen turns that into false; callers that use the
    // result directly need the weapon to be there.
    kx_GunPickUp* Find(std::size_t viewer, const std::string& name) {
        return f.On(viewer, [&] { return Pum(viewer).FindPickUp(name); });
    }
    // Whether each client sees a pick-up named `name`.
    std::vector<bool> Seen(const std::string& name) {
        std::vector<bool> out;
        for (std::size_t i = 0; i < f.sim.Count(); ++i) out.push_back(Find(i, name) != nullptr);
        return out;
    }
    // The names of the weapons dropped under client `viewer`'s pick-up manager.
    std::vector<std::string> Dropped(std::size_t viewer) {
        return f.On(viewer, [&] {
            std::vector<std::string> names;
            for (platform::Transform* child : Pum(viewer).GetTransform().Children()) {
                // A weapon just taken can still hang under the manager while its destruction is
                // pending, and must not count as lying there. The arena's own shotgun is not in
                // this list either: the forged-call test expects the list empty while that shotgun
                // is still seen.
                if (!child->Object().IsBeingDestroyed()) names.push_back(child->Object().Name());
            }
            return names;
        });
    }
    glm::vec3 PositionOf(const std::string& name) {
        return f.On(0, [&] { return Find(0, name)->GetTransform().Position(); });
    }
    // `owner` falls on every copy, once its spawn protection is over.
    void Die(std::size_t owner) {
        // Each client's copy has its own protecTime, so the wait covers all of them and not just
        // the owner's. The fall itself is started on the owner's client and reaches the others as
        // it would in a match.
        auto body = [&](std::size_t viewer) {
            return Avatar(owner, viewer)->GetComponent<kx_PlayerDamageManager>();
        };
        ASSERT_TRUE(f.sim.StepUntil(
            [&] {
                for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                    if (body(viewer)->protecTime > 0) return false;
                }
                return true;
            },
            6.0f));
        f.On(owner, [&] { body(owner)->Suicide(); });
    }
    // This merely asks. The weapon changes hands when the answer comes back, so callers step the
    // simulation before looking at the result.
    void Request(std::size_t client, const std::string& name) {
        f.On(client, [&] { Find(client, name)->Pickup(); });
    }

    MatchFixture f;
    // One list per client, holding the weapon IDs of its pick-up events in order of arrival.
    std::vector<std::vector<int>> taken;
    // Declared last and so destroyed first: the handlers write to `taken` through `this` and must
    // be gone before it is.
    std::vector<platform::Subscription<const kx_OnPickUpInfo&>> subscriptions;
};

// The relay's order, and so the winner, follows the seeded latency of each link.
class PickUpRace : public PickUpSim, public ::testing::WithParamInterface<std::uint64_t> {
public:
    PickUpRace() : PickUpSim(GetParam()) {}
};

TEST_P(PickUpRace, TwoPlayersReachingForOneWeaponTogetherGiveItToExactlyOneOfThem) {
    Enter();
    // Set after everyone has spawned, so the slow link touches the race alone. Each request needs
    // 0.06 to 0.10 s to the relay, and as both leave in the same frame the random part decides
    // which arrives first.
    f.sim.Network().SetConditions({.latency = 0.06, .jitter = 0.04});
    const glm::vec3 at = PositionOf(kArenaShotgun);
    Place(1, at + glm::vec3(0.5f, 0, 0));
    Place(2, at - glm::vec3(0.5f, 0, 0));
    Request(1, kArenaShotgun);
    Request(2, kArenaShotgun);
    // No step has run since the two requests, so a weapon missing here would mean a client had
    // taken it on its own account.
    EXPECT_EQ(Seen(kArenaShotgun), (std::vector<bool>{true, true, true}))
        << "nobody takes it before the relay's word";
    // One second is well past the worst way there and back, 2 * (0.06 + 0.04) = 0.2 s.
    f.sim.Step(60);
    EXPECT_EQ(Seen(kArenaShotgun), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(taken[1].size() + taken[2].size(), 1u) << "exactly one of the two gets it";
    // One list holds a single entry and the other none, so an empty list for client 1 makes client
    // 2 the winner. The loser is the other of the two: 3 - 1 = 2 and 3 - 2 = 1.
    const std::size_t winner = taken[1].empty() ? 2 : 1;
    const std::size_t loser = 3 - winner;
    EXPECT_EQ(taken[winner], std::vector<int>{kShotgun});
    // The event comes before the weapon is in hand. PickUpTime is in seconds, so 1.5 would give 90
    // steps, plus 10 to spare.
    f.sim.Step(static_cast<int>(Weapons(winner).PickUpTime * 60) + 10);
    EXPECT_EQ(Weapons(winner).GetCurrentGunID(), kShotgun);
    EXPECT_TRUE(Weapons(winner).Carries(kShotgun));
    EXPECT_FALSE(Weapons(loser).Carries(kShotgun));
    const int carriers = f.On(winner, [&] {
        int n = 0;
        for (const kx_GunManager* weapons :
             f.Manager(winner).GetScene().FindObjectsOfType<kx_GunManager>(true))
            n += weapons->Carries(kShotgun) ? 1 : 0;
        return n;
    });
    EXPECT_EQ(carriers, 1) << "the copies of the other players' weapons take nothing";
    // The weapon it replaced lies where the winner stood, on every client.
    EXPECT_EQ(Dropped(0).size(), 1u);
    // The names are compared, since a later request finds a dropped weapon by its name on each
    // client.
    EXPECT_EQ(Dropped(0), Dropped(loser));
    EXPECT_EQ(Dropped(0), Dropped(winner));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PickUpRace, ::testing::Values(1u, 2u, 3u));

TEST_F(PickUpSim, ADroppedWeaponKeepsItsMagazineAndReserveForWhoeverTakesItOnAnotherClient) {
    Enter();
    f.sim.Network().SetConditions({.latency = 0.05});
    f.On(0, [&] {
        kx_Gun& sniper = *Weapons(0).GetCurrentWeapon();
        ASSERT_EQ(sniper.GunID, kSniper);
        // Two different values, so that a mix-up of magazine and reserve on the way would show.
        sniper.bulletsLeft = 3;
        sniper.numberOfClips = 12;
    });
    const glm::vec3 deathPlace(-5, 0.9f, 5);
    Place(0, deathPlace);
    Die(0);
    f.sim.Step(30);
    const std::vector<std::string> dropped = Dropped(1);
    // Fatal, because front() below needs an element.
    ASSERT_EQ(dropped.size(), 1u) << "the weapon in hand falls with its owner";
    EXPECT_EQ(Dropped(0), dropped);
    EXPECT_EQ(Dropped(2), dropped);
    const std::string name = dropped.front();
    for (std::size_t viewer = 0; viewer < 3; ++viewer) {
        const kx_GunPickUp* pickup = Find(viewer, name);
        EXPECT_EQ(pickup->Info.Clips, 12);
        EXPECT_EQ(pickup->Info.Bullets, 3);
        EXPECT_TRUE(pickup->AutoDestroy);
    }

    Place(1, PositionOf(name) + glm::vec3(0.6f, 0, 0));
    f.sim.Step(130);  // past the two seconds a fresh drop cannot be taken
    Request(1, name);
    f.sim.Step(static_cast<int>(Weapons(1).PickUpTime * 60) + 30);
    EXPECT_EQ(Seen(name), (std::vector<bool>{false, false, false}));
    const kx_Gun* taken1 = f.On(1, [&] { return Weapons(1).GetCurrentWeapon(); });
    ASSERT_EQ(taken1->GunID, kSniper);
    EXPECT_EQ(taken1->bulletsLeft, 3);
    EXPECT_EQ(taken1->numberOfClips, 12);

    // Its rifle went down by hand and stays; the death drop would have gone after 15 s.
    const std::vector<std::string> rifle = Dropped(2);
    // Client 1 put down its rifle when it took the sniper, and the sniper is gone, so the rifle is
    // all that is left.
    ASSERT_EQ(rifle.size(), 1u);
    EXPECT_EQ(Find(2, rifle.front())->GunID, kRifle);
    EXPECT_FALSE(Find(2, rifle.front())->AutoDestroy);
    f.sim.Step(60 * 16);
    EXPECT_EQ(Seen(rifle.front()), (std::vector<bool>{true, true, true}));
}

TEST_F(PickUpSim, AnUntakenDeathDropVanishesAfterItsTimeOnEveryClient) {
    Enter(2);
    Place(0, glm::vec3(-5, 0.9f, 5));
    Die(0);
    f.sim.Step(30);
    ASSERT_EQ(Dropped(1).size(), 1u);
    const std::string name = Dropped(1).front();
    // The drop is now 30 + 840 = 870 steps old, 14.5 s, and still there. The next 120 steps take
    // it to 16.5 s, past its 15.
    f.sim.Step(60 * 14);
    EXPECT_EQ(Seen(name), (std::vector<bool>{true, true}));
    f.sim.Step(60 * 2);
    EXPECT_EQ(Seen(name), (std::vector<bool>{false, false}));
}

TEST_F(PickUpSim, ANewcomerSeesTakenWeaponsGoneAndDroppedOnesLyingAsTheyAre) {
    Enter(2);
    f.sim.Network().SetConditions({.latency = 0.04});
    Place(1, PositionOf(kArenaShotgun) + glm::vec3(0.6f, 0, 0));
    Request(1, kArenaShotgun);
    f.sim.Step(60 * 3 + 30);  // the rifle it replaced is down
    ASSERT_EQ(Dropped(0).size(), 1u);
    const std::string rifle = Dropped(0).front();

    // The newcomer gets index 2, joins Recon and adds a third entry to `taken`.
    const std::size_t late = EnterOne(PlayerClass::Assault);
    f.sim.Step(60);
    EXPECT_EQ(Find(late, kArenaShotgun), nullptr) << "the map's weapon was taken before it came";
    ASSERT_EQ(Dropped(late), std::vector<std::string>{rifle});
    // Both pointers stay in use until the newcomer's request; once the rifle is taken they must
    // not be read again.
    const kx_GunPickUp* seen = Find(late, rifle);
    const kx_GunPickUp* there = Find(0, rifle);
    EXPECT_EQ(seen->GunID, there->GunID);
    EXPECT_EQ(seen->Info.Clips, there->Info.Clips);
    EXPECT_EQ(seen->Info.Bullets, there->Info.Bullets);
    EXPECT_FALSE(seen->AutoDestroy);

    // And the newcomer takes part in what follows like everyone else.
    Place(late, f.On(0, [&] { return there->GetTransform().Position(); }) + glm::vec3(0.6f, 0, 0));
    f.sim.Step(130);
    Request(late, rifle);
    f.sim.Step(60);
    EXPECT_EQ(Seen(rifle), (std::vector<bool>{false, false, false}));
    // The single entry also shows that the shotgun taken earlier raised no event on the newcomer's
    // client.
    EXPECT_EQ(taken[late], std::vector<int>{kRifle});
}

TEST_F(PickUpSim, CallsAClientCouldNotHaveSentChangeNothingAndAreLogged) {
    Enter();
    const glm::vec3 far(30, 0.9f, 30);
    // With P2 standing here, a drop at `far` is at its own feet. The drops naming `far` are thus
    // refused for their name, weapon or ammunition, not for their place, while the arena's shotgun
    // is out of its reach.
    Place(2, far);
    const int p0View = ViewOf(0);
    const glm::vec3 nearP0 = f.On(0, [&] { return Avatar(0, 0)->GetTransform().Position(); });
    struct Case {
        const char* what;
        const char* call;
        platform::VariantArray args;
    };
    const std::vector<Case> forged = {
        {"a drop at another player's feet, naming its avatar as thrower",
         "TrowGunRPC",
         {kRifle, nearP0, "P2123", platform::VariantArray{3, 30, p0View}, true}},
        {"a drop under another player's name",
         "TrowGunRPC",
         {kRifle, far, "P0123", platform::VariantArray{3, 30, p0View}, true}},
        {"a weapon the catalogue lacks",
         "TrowGunRPC",
         {99, far, "P2124", platform::VariantArray{3, 30, 0}, true}},
        {"ammunition past any magazine",
         "TrowGunRPC",
         {kRifle, far, "P2125", platform::VariantArray{3, 1 << 20, 0}, true}},
        {"a pick-up far from where it stands",
         "PickUp",
         {std::string(kArenaShotgun), kShotgun, platform::VariantArray{16, 8}}},
        {"a pick-up of another weapon than the one lying there",
         "PickUp",
         {std::string(kArenaShotgun), kSniper, platform::VariantArray{16, 8}}},
    };
    platform::LogCapture log;
    for (const Case& c : forged) {
        // AllViaServer brings the call back to its sender too, so P2's own client judges it as
        // well. That makes three log lines per call: 12 for the four drops and 6 for the two
        // pick-ups.
        f.On(2, [&] { Pum(2).photonView()->Rpc(c.call, RpcTarget::AllViaServer, c.args); });
    }
    f.sim.Step(10);
    EXPECT_EQ(log.Count("\"TrowGunRPC\" from P2 dropped"), 3 * 4) << "one line per forged call and client";
    EXPECT_EQ(log.Count("\"PickUp\" of \"ArenaPickUpSPAS12\" from P2 dropped"), 3 * 2);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Dropped(i).empty());
    EXPECT_EQ(Seen(kArenaShotgun), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(taken[2].empty());
}

}  // namespace
}  // namespace skirmish::sim
