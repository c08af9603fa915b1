// Remote players in the test arena with three clients on a link with jitter and loss: the
// copies follow their owners smoothly, replay their shots harmlessly, let team mates pass, tell
// a late joiner every weapon state, and ignore what a third client says for someone else.
#include "match/MatchFixture.h"

#include "hud/kx_DrawName.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/Protocol.h"
#include "platform/net/WireCodec.h"
#include "platform/physics/CharacterController.h"
#include "platform/voice/VoiceChat.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_NetworkGun.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSync.h"
#include "player/kx_PlayerVoice.h"
#include "player/kx_SyncWeapon.h"
#include "weapons/kx_Bullet.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <iostream>
#include <vector>

namespace skirmish::sim {
namespace {

using testing::MatchFixture;
using testing::RoomSetup;

// Each player is owned by one client and copied on the others. The tests act on the owner, by
// keys, events or its weapon forwarder, step the simulation, and then read the copies, mostly
// through the kx_PlayerSync that Sync finds. Helpers taking two clients name the owner first and
// the viewer second. The fixture's tests start once each copy has received a stream update and
// lost its spawn protection, as they dereference these objects freely. The footstep and FFA tests
// build a match of their own without the bad link.
constexpr int kDelta = 1;
constexpr int kRecon = 2;
// 30 ms each way, up to 80 ms more at random, a fifth of the stream lost.
constexpr platform::LinkConditions kBadLink{.latency = 0.03, .jitter = 0.08, .loss = 0.2};
// The longest an update can travel: owner to relay and relay to copy.
constexpr double kWorstTravel = 2 * (kBadLink.latency + kBadLink.jitter);

// Handed over at construction, so joining and spawning already run over the bad link.
MatchSimulation::Options BadLink() {
    MatchSimulation::Options options;
    options.conditions = kBadLink;
    return options;
}

class RemotePlayerSim : public ::testing::Test {
public:
    RemotePlayerSim() : f(BadLink()) {}

    // P0 and P1 play for Delta, P2 for Recon; all three standing, protection over.
    void SetUp() override {
        const int teams[] = {kDelta, kDelta, kRecon};
        for (int team : teams) f.JoinTeam(f.Enter(RoomSetup{}), team);
        // Waiting for protection to end matters to the tests on health and DamageEnabled, which
        // would otherwise pass or fail because of it.
        ASSERT_TRUE(f.sim.StepUntil([&] { return AllCopiesUp(3); }, 8.0f));
    }
    platform::SceneObject* Avatar(std::size_t owner) { return f.Manager(owner).OurPlayer.Get(); }
    // Client `viewer`'s copy of `owner`'s avatar.
    platform::SceneObject* Copy(std::size_t owner, std::size_t viewer) {
        // With owner and viewer the same this is the player's own body. Null until the viewer has
        // received the avatar.
        platform::NetworkView* view = f.sim.Net(viewer).FindView(f.AvatarViewId(owner));
        return view ? &view->Object() : nullptr;
    }
    kx_PlayerSync* Sync(std::size_t owner, std::size_t viewer) {
        platform::SceneObject* copy = Copy(owner, viewer);
        return copy ? copy->GetComponent<kx_PlayerSync>() : nullptr;
    }
    // `players` may be smaller than the number of clients. After a fourth client joins,
    // AllCopiesUp(3) waits for the first three bodies on all four clients, without asking for the
    // newcomer's own.
    bool AllCopiesUp(std::size_t players) {
        for (std::size_t owner = 0; owner < players; ++owner) {
            for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                kx_PlayerSync* sync = Sync(owner, viewer);
                // An owner gets no stream for its own body, so the update is asked of foreign
                // copies alone.
                if (!sync || (owner != viewer && !sync->m_ReceivedNetworkUpdate)) return false;
                auto* health = sync->PDM.Get();
                if (!health || health->protecTime > 0) return false;
            }
        }
        return true;
    }
    // The key stays down over the following steps until it is released by a second call.
    void Key(std::size_t i, SDL_Keycode key, bool down) {
        f.On(i, [&] {
            auto& input = platform::Input::Of(f.sim.Runtime(i));
            down ? input.KeyDown(key) : input.KeyUp(key);
        });
    }
    // Raised as the owner's own event. The copies learn of it over the network, so tests step
    // before they look at the shown weapon.
    void TakeWeapon(std::size_t owner, int gunId) {
        f.On(owner, [&] { kx_EventHandler::ChangeWeaponEvent(gunId); });
    }
    // The weapon holder's forwarder, as the first-person gun calls it.
    kx_SyncWeapon& Holder(std::size_t owner) {
        // An avatar without a holder gets one as its child, so the next call finds the same one
        // and no second is made. It must run after the avatar has spawned.
        return f.On(owner, [&]() -> kx_SyncWeapon& {
            platform::SceneObject& avatar = *Avatar(owner);
            if (auto* holder = avatar.GetComponentInChildren<kx_SyncWeapon>(true)) return *holder;
            platform::Scene::BuildScope build(avatar.GetScene());
            auto& object = avatar.GetScene().CreateObject("WeaponHolder", &avatar.GetTransform());
            return object.AddComponent<kx_SyncWeapon>();
        });
    }
    // Gives the weapon ID when exactly one gun is active, -1 for none and -2 for several. A copy
    // that shows its old and new gun together therefore never equals an expected ID.
    int ShownWeapon(std::size_t owner, std::size_t viewer) {
        kx_PlayerSync* sync = Sync(owner, viewer);
        int shown = -1, count = 0;
        for (const auto& gun : sync->NetworkGuns) {
            if (gun && gun->Object().ActiveInHierarchy()) {
                shown = gun->WeaponID;
                ++count;
            }
        }
        return count > 1 ? -2 : shown;
    }

    MatchFixture f;
};

// Where the owner's body was at synchronised time `t`, from its recorded track.
struct Track {
    // In order of time and never empty when At is called, which reads the first and last point
    // unchecked.
    std::vector<std::pair<double, glm::vec3>> points;
    glm::vec3 At(double t) const {
        if (t <= points.front().first) return points.front().second;
        // Stops at the first point not earlier than t. The point before it is strictly earlier, so
        // the division has no zero even if two points share a time. With points at 1.0 and 1.5, t
        // = 1.25 gives 0.5, halfway between them.
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (points[i].first < t) continue;
            const auto& [t0, p0] = points[i - 1];
            const auto& [t1, p1] = points[i];
            return glm::mix(p0, p1, static_cast<float>((t - t0) / (t1 - t0)));
        }
        // Past the last point the body counts as standing there, which also covers a viewer's
        // clock running slightly ahead.
        return points.back().second;
    }
};

// The walk lasts 3 * 90 frames, 4.5 seconds. In each frame the owner's position is recorded first
// and the two copies are measured against it afterwards, keeping the worst values; the limits are
// checked once the walk is over.
TEST_F(RemotePlayerSim, EveryCopyFollowsItsOwnersWalkSmoothlyOnAJitteryLossyLink) {
    const double interval = 1.0 / f.sim.Net(0).SendRate();
    const float walkSpeed =
        f.On(0, [&] { return Avatar(0)->GetComponent<kx_FirstPersonController>()->WalkSpeed; });
    Track owner;
    struct Watch {
        glm::vec3 last{0.0f};
        float worstSpeed = 0.0f, worstOffTrack = 0.0f, worstLag = 0.0f;
        double worstDelay = 0.0;
    };
    Watch watch[3];
    for (std::size_t v : {1u, 2u}) watch[v].last = Copy(0, v)->GetTransform().Position();
    // Has to match the length of one simulation step, as speeds are worked out from it.
    const float dt = 1.0f / 60.0f;
    std::vector<std::size_t> streamBytes, compactBytes;
    // Forward, to the right, back: a path with two corners.
    const SDL_Keycode legs[] = {SDLK_w, SDLK_d, SDLK_s};
    for (int leg = 0; leg < 3; ++leg) {
        Key(0, legs[leg], true);
        for (int frame = 0; frame < 90; ++frame) {
            f.sim.Step();
            owner.points.emplace_back(f.sim.Net(0).ServerTime(), Avatar(0)->GetTransform().Position());
            // Nine samples a leg, 27 in all. The first falls on frame 0, so the lists are not
            // empty when they are printed.
            if (frame % 10 == 0) {
                // What the owner's client puts on the wire for this player, as it sends it.
                f.On(0, [&] {
                    auto* view = Avatar(0)->GetComponent<platform::NetworkView>();
                    platform::VariantArray values = view->WriteStream();
                    // The first component's values come first in the stream, and their first
                    // element is the player's packed state as bytes. Another order of the streamed
                    // components would make this read the wrong one.
                    compactBytes.push_back(
                        values[0].TryGet<platform::VariantArray>()->at(0).TryGet<platform::Bytes>()->size());
                    const auto sentMs = static_cast<std::int32_t>(f.sim.Net(0).ServerTime() * 1000.0);
                    // Encodes a full message around the same values, to measure what the view ID,
                    // sequence number and time add to the state.
                    streamBytes.push_back(
                        platform::wire::Encode(platform::wire::Msg::Stream,
                                               {view->ViewID(), 1000 + frame, sentMs, values})
                            .size());
                });
            }
            for (std::size_t v : {1u, 2u}) {
                const glm::vec3 at = Copy(0, v)->GetTransform().Position();
                // `last` is still carried along here, so the first measured frame compares with
                // the one before it and not with the starting point.
                if (leg == 0 && frame < 30) {  // the drawing delay settles
                    watch[v].last = at;
                    continue;
                }
                // A copy is drawn this far in the past. Its path is judged against where the owner
                // was at that time, its lag against where the owner is now, so a copy may trail
                // and still be exactly on the path.
                const double delay = Sync(0, v)->RenderDelay();
                Watch& w = watch[v];
                // Distance covered in one frame over the frame's time: 0.1 units in a frame is 6
                // units/s.
                w.worstSpeed = std::max(w.worstSpeed, glm::distance(at, w.last) / dt);
                w.worstOffTrack =
                    std::max(w.worstOffTrack, glm::distance(at, owner.At(f.sim.Net(v).ServerTime() - delay)));
                w.worstLag = std::max(w.worstLag, glm::distance(at, Avatar(0)->GetTransform().Position()));
                w.worstDelay = std::max(w.worstDelay, delay);
                w.last = at;
            }
        }
        Key(0, legs[leg], false);
    }
    // One second, more than the 0.22 s an update can travel, so the owner's last position has
    // arrived even if some updates were lost.
    f.sim.Step(60);
    for (std::size_t v : {1u, 2u}) {
        const Watch& w = watch[v];
        // The margin leaves room for catching up when updates come unevenly. At a walk of 4
        // units/s the limit is 4 * 1.25 + 1 = 6.
        EXPECT_LE(w.worstSpeed, walkSpeed * 1.25f + 1.0f) << "client " << v << ": the copy jumped";
        EXPECT_LT(w.worstOffTrack, 0.35f) << "client " << v << ": the copy left its owner's path";
        // Ages are read on the receiver's synchronised clock, which may be a little off the sender's.
        EXPECT_LE(w.worstDelay, interval + kWorstTravel + 0.05) << "client " << v;
        // Sending ten times a second at 4 units/s, for example, this allows 4 * (0.1 + 0.22) +
        // 0.35 = 1.63 units.
        EXPECT_LE(w.worstLag, walkSpeed * (interval + kWorstTravel) + 0.35f)
            << "client " << v << ": further behind than one send interval plus the link's delay";
        EXPECT_LT(glm::distance(Copy(0, v)->GetTransform().Position(), Avatar(0)->GetTransform().Position()),
                  0.05f)
            << "client " << v << ": the copy did not come to rest where its owner stopped";
    }
    // The limit holds for the packed state; the size of the whole message is printed but not
    // checked.
    for (std::size_t bytes : compactBytes) EXPECT_LE(bytes, 24u);
    std::cout << "player stream: " << compactBytes.front() << " bytes of state, " << streamBytes.front()
              << " bytes as a whole Stream message (goal 24)\n";
}

TEST_F(RemotePlayerSim, AShotIsReplayedOnEveryOtherClientAndHurtsNobody) {
    const int rifle = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("M4A1"); });
    ASSERT_GE(rifle, 0);
    EXPECT_EQ(ShownWeapon(0, 1), rifle) << "before any weapon change the copy shows the gun in hand";
    TakeWeapon(0, rifle);
    ASSERT_TRUE(f.sim.StepUntil([&] { return ShownWeapon(0, 1) == rifle && ShownWeapon(0, 2) == rifle; }));
    // Aimed at P1's body, so the health check further down covers a replayed bullet flying
    // straight at a player.
    const glm::vec3 target = Avatar(1)->GetTransform().Position();
    f.On(0, [&] {
        // The state comes with the shot because the copy's body animation is checked too; the shot
        // alone is counted in Replays.
        Holder(0).SetFPState(PlayerFPState::Firing);
        Holder(0).Firing(GunType::Machinegun, target);
    });
    // Exactly 1, so a shot replayed twice would not pass. The bullets are looked for straight
    // after this, before they have time to be gone.
    ASSERT_TRUE(f.sim.StepUntil(
        [&] { return Sync(0, 1)->CurrenGun->Replays == 1 && Sync(0, 2)->CurrenGun->Replays == 1; }));
    for (std::size_t v : {1u, 2u}) {
        f.On(v, [&] {
            auto bullets = f.sim.Runtime(v).GetScene().FindObjectsOfType<kx_Bullet>();
            EXPECT_TRUE(
                std::any_of(bullets.begin(), bullets.end(), [](kx_Bullet* b) { return b->isNetwork; }))
                << "client " << v << " flew no copy of the bullet";
            platform::Animator* body = Sync(0, v)->m_PlayerAnimation->m_animator.Get();
            EXPECT_EQ(body->CurrentStateName(1), "RifleFire");
        });
    }
    // Gives the bullets a second to reach something before the health of all nine bodies is read,
    // the three owners' own included.
    f.sim.Step(60);
    for (std::size_t owner = 0; owner < 3; ++owner) {
        for (std::size_t v = 0; v < 3; ++v)
            EXPECT_EQ(Sync(owner, v)->PDM->health, 100.0f) << owner << " on " << v;
    }
    EXPECT_EQ(Sync(0, 0)->CurrenGun.Get(), nullptr) << "the owner replays nothing of its own";

    // The capture begins after the first shot, so its count belongs to the grenade call. Two lines
    // are expected, one from each of the two receiving clients.
    platform::LogCapture log;
    f.On(0, [&] { Holder(0).Firing(GunType::Grenade, target); });
    f.sim.Step(30);
    EXPECT_EQ(log.Count("Not defined weapon type to sync bullets."), 2)
        << "grenades travel as throws, not shots";
    EXPECT_EQ(Sync(0, 1)->CurrenGun->Replays, 1);
}

TEST_F(RemotePlayerSim, ATeamMatesBodyLetsTheLocalPlayerThroughAndAnEnemysDoesNot) {
    // On P1's client: P0 (team mate) and P2 (enemy) stand in turn 2 m in front of P1, who walks on.
    for (std::size_t blocker : {0u, 2u}) {
        platform::Transform& walker = Avatar(1)->GetTransform();
        const glm::vec3 start = walker.Position();
        // Taken before the walk, since both the blocker's place and the distance walked are
        // measured along it.
        const glm::vec3 ahead = walker.Forward();
        f.On(blocker, [&] { Avatar(blocker)->GetTransform().SetPosition(start + ahead * 2.0f); });
        // What stops P1 is its own client's copy of the blocker, so the walk has to wait until
        // that copy has arrived.
        ASSERT_TRUE(f.sim.StepUntil([&] {
            return glm::distance(Copy(blocker, 1)->GetTransform().Position(), start + ahead * 2.0f) < 0.05f;
        }));
        Key(1, SDLK_w, true);
        f.sim.Step(90);
        Key(1, SDLK_w, false);
        // Counts progress along the walking direction alone, so sliding sideways off a body does
        // not add to it. The blocker stands at 2: more than 3 means P1 went through it, less than
        // 2 that it never reached its middle.
        const float walked = glm::dot(walker.Position() - start, ahead);
        if (blocker == 0) {
            EXPECT_GT(walked, 3.0f) << "the team mate's body blocked the way";
            EXPECT_FALSE(Copy(0, 1)->GetComponent<platform::CharacterController>()->Enabled());
        } else {
            EXPECT_LT(walked, 2.0f) << "the enemy's body let the player through";
        }
        // Clears the path for the next blocker: P1 returns to its start and this one goes 20 ahead
        // and 5 aside.
        f.On(1, [&] { walker.SetPosition(start); });
        f.On(blocker, [&] {
            Avatar(blocker)->GetTransform().SetPosition(start + ahead * 20.0f + glm::vec3(5, 0, 0));
        });
        f.sim.Step(60);
    }
    EXPECT_FALSE(Sync(0, 1)->PDM->DamageEnabled) << "no friendly fire in this room";
    EXPECT_TRUE(Sync(2, 1)->PDM->DamageEnabled);
}

TEST_F(RemotePlayerSim, OnceTheRoundIsOverNoCopyTakesDamageAgain) {
    // The event is raised on each client in turn, as raising it on one would not show what the
    // others do.
    for (std::size_t v = 0; v < 3; ++v) f.On(v, [] { kx_EventHandler::OnRoundEndEvent(); });
    f.sim.Step(30);
    for (std::size_t owner = 0; owner < 3; ++owner) {
        for (std::size_t v = 0; v < 3; ++v) {
            if (owner != v) {
                EXPECT_FALSE(Sync(owner, v)->PDM->DamageEnabled) << owner << " on " << v;
            }
        }
    }
}

TEST_F(RemotePlayerSim, ALateJoinerSeesEveryPlayersWeaponAndWhetherItIsBlocked) {
    const int pistol = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("Glock"); });
    const int rifle = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("AK-47"); });
    ASSERT_GE(pistol, 0);
    ASSERT_GE(rifle, 0);
    // These changes are finished before the fourth client enters, so it has to be told the present
    // state and cannot have seen the changes happen.
    TakeWeapon(0, pistol);
    TakeWeapon(2, rifle);
    f.On(1, [&] { Holder(1).SetBlockWeapon(true); });
    f.sim.Step(30);
    const std::size_t late = f.Enter(RoomSetup{});
    // On Recon the newcomer shares P2's side and not P0's, which the isFriend checks at the end
    // rely on.
    f.JoinTeam(late, kRecon);
    ASSERT_TRUE(f.sim.StepUntil([&] { return AllCopiesUp(3); }, 8.0f));
    f.sim.Step(70);  // the team look-up runs once a second
    EXPECT_EQ(ShownWeapon(0, late), pistol);
    EXPECT_EQ(ShownWeapon(2, late), rifle);
    EXPECT_EQ(ShownWeapon(1, late), -1) << "a blocked player shows no weapon";
    EXPECT_TRUE(Sync(1, late)->isWeaponBlocked);
    EXPECT_EQ(Sync(1, late)->m_PlayerAnimation->m_animator->GetInteger("GunType"), -1);
    EXPECT_TRUE(Sync(2, late)->isFriend);
    EXPECT_FALSE(Sync(0, late)->isFriend);
}

TEST_F(RemotePlayerSim, WhatAThirdClientSaysForSomeoneElsesAvatarIsDropped) {
    const int rifle = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("M4A1"); });
    TakeWeapon(0, rifle);
    // P0's copy on client 1 must hold a gun before the forged calls, because CurrenGun is
    // dereferenced afterwards to show that nothing was replayed.
    ASSERT_TRUE(f.sim.StepUntil([&] { return ShownWeapon(0, 1) == rifle; }));
    platform::LogCapture log;
    // P2 claims P0 fired, threw and blocked its weapons.
    f.On(2, [&] {
        platform::NetworkView* view = f.sim.Net(2).FindView(f.AvatarViewId(0));
        view->Rpc("FireSync", platform::RpcTarget::Others, {1, glm::vec3(0)});
        view->Rpc("FireGrenadeRpc", platform::RpcTarget::Others,
                  {0.0f, glm::vec3(0), glm::quat(1, 0, 0, 0), glm::vec3(0)});
        view->Rpc("RPCSetWBlocked", platform::RpcTarget::Others, {true});
    });
    // ... and streams P0's avatar 30 m away: its copy of P0 now speaks as if the view were its own.
    const glm::vec3 before = Copy(0, 1)->GetTransform().Position();
    f.On(2, [&] {
        platform::NetworkView* view = f.sim.Net(2).FindView(f.AvatarViewId(0));
        // Naming P2 as the view's owner changes P2's client alone; the others still know the view
        // as P0's. From then on P2 streams it, with the position moved below.
        view->Setup(view->ViewID(), f.sim.Net(2).LocalActor(), false, view->TemplateName(), 0, {});
        view->Object().GetTransform().SetPosition(before + glm::vec3(30, 0, 0));
    });
    f.sim.Step(60);
    EXPECT_EQ(Sync(0, 1)->CurrenGun->Replays, 0);
    EXPECT_FALSE(Sync(0, 1)->isWeaponBlocked);
    EXPECT_LT(glm::distance(Copy(0, 1)->GetTransform().Position(), before), 0.5f);
    // Three calls to the two other clients make six lines.
    EXPECT_GE(log.Count("may not send it"), 6) << "each forged call dropped and logged by each receiver";
    // The relay already refuses a stream for a view its sender does not own; a receiver would
    // drop one that came through all the same ("does not speak for it").
    EXPECT_GE(log.Count("a view it does not own"), 2) << "forged stream updates dropped and logged";
}

TEST_F(RemotePlayerSim, TeamMatesAreHeardAndAMutedPlayerIsSilentForTheListenerOnly) {
    auto voice = [&](std::size_t i) -> platform::VoiceChat& {
        return f.sim.Runtime(i).System<platform::VoiceChat>();
    };
    auto actor = [&](std::size_t i) { return f.sim.Net(i).LocalActor(); };
    for (std::size_t i = 0; i < 3; ++i) {
        // Marks everyone as speaking on each client directly, so what is heard afterwards depends
        // on teams and mutes and not on who happens to talk.
        for (std::size_t speaker = 0; speaker < 3; ++speaker) voice(i).SetSpeaking(actor(speaker), true);
    }
    EXPECT_TRUE(voice(0).CanHear(actor(1))) << "a team mate is heard";
    EXPECT_FALSE(voice(0).CanHear(actor(2))) << "an enemy is not";
    EXPECT_TRUE(f.On(0, [&] { return Copy(1, 0)->GetComponent<kx_PlayerVoice>()->IsSpeaking(); }));

    // Muted through client 0's copy of P1, whereas the mute setting further down is changed on
    // P1's own body and applies to all it hears.
    f.On(0, [&] { Copy(1, 0)->GetComponent<kx_PlayerVoice>()->Mute(true); });
    EXPECT_FALSE(voice(0).CanHear(actor(1))) << "muting a player silences that player here";
    EXPECT_FALSE(f.On(0, [&] { return Copy(1, 0)->GetComponent<kx_PlayerVoice>()->IsSpeaking(); }));
    EXPECT_TRUE(voice(1).IsTransmitting()) << "the muted player still talks to the others";
    EXPECT_TRUE(voice(1).CanHear(actor(0))) << "a mute is the listener's own";

    f.On(1, [&] { Avatar(1)->GetComponent<kx_PlayerVoice>()->OnMuteChange(true); });
    EXPECT_FALSE(voice(1).CanHear(actor(0))) << "the mute setting silences every voice for this listener";

    // Push to talk: silent until the key is held.
    f.On(0, [&] { Avatar(0)->GetComponent<kx_PlayerVoice>()->OnPushToTalkChange(true); });
    // A setting or key takes effect as the simulation runs, so each change is followed by two
    // steps before it is read.
    f.sim.Step(2);
    EXPECT_FALSE(voice(0).IsTransmitting());
    Key(0, SDLK_p, true);
    f.sim.Step(2);
    EXPECT_TRUE(voice(0).IsTransmitting());
    Key(0, SDLK_p, false);
    f.sim.Step(2);
    EXPECT_FALSE(voice(0).IsTransmitting());
}

// With network footsteps on, a remote body steps only faster than 1 unit/s: standing and
// creeping bodies make no sound.
TEST(RemotePlayerFootsteps, ACopyStepsOnlyFasterThanOneUnitASecond) {
    MatchFixture f;
    const testing::RoomSetup room{GameMode::TDM, 300};
    for (int i = 0; i < 2; ++i) {
        const std::size_t client = f.Enter(room);
        // Set on both clients, each in its own context, and before the teams are joined and the
        // bodies spawn.
        f.On(client, [] { kx_GameData::Instance()->CalculateNetworkFootSteps = true; });
    }
    f.JoinTeam(0, kDelta);
    f.JoinTeam(1, kRecon);
    kx_PlayerAnimations* copy = nullptr;
    ASSERT_TRUE(f.sim.StepUntil([&] {
        platform::NetworkView* view =
            f.AvatarViewId(0) < 0 ? nullptr : f.sim.Net(1).FindView(f.AvatarViewId(0));
        // Keeps the copy found in the successful check for the rest of the test. Before P0 has
        // spawned its view ID is negative, and no view is looked up.
        copy = view ? view->Object().GetComponentInChildren<kx_PlayerAnimations>() : nullptr;
        return copy != nullptr;
    }));
    // The copy's motion is set here, not streamed.
    f.On(1, [&] { copy->Object().GetComponentInParent<kx_PlayerSync>()->SetEnabled(false); });
    struct Case {
        float speed;
        bool steps;
    };
    for (const Case c :
         {Case{0.0f, false}, Case{0.5f, false}, Case{1.0f, false}, Case{1.2f, true}, Case{4.0f, true}}) {
        f.On(1, [&] {
            // The same copy serves all cases, so the count starts again for each.
            copy->StepsPlayed = 0;
            copy->grounded = true;
            copy->state = static_cast<int>(PlayerState::Walking);
            copy->velocity = glm::vec3(0.0f, 0.0f, c.speed);
        });
        // Three seconds, long enough for a step at 1.2 units/s to fall due. At exactly 1.0 none
        // may come, as the limit itself does not count as faster.
        f.sim.Step(180);
        EXPECT_EQ(copy->StepsPlayed > 0, c.steps) << c.speed << " units/s: " << copy->StepsPlayed << " steps";
    }
}

TEST(RemotePlayerFFA, EveryRemotePlayerIsAnEnemyEvenWithTheSameTeamValue) {
    MatchFixture f;
    RoomSetup ffa;
    ffa.mode = GameMode::FFA;
    for (int i = 0; i < 2; ++i) f.JoinTeam(f.Enter(ffa), 0);
    // Looks up P0's body on client 1 anew at each call, and gives null until both the avatar and
    // its copy exist.
    auto copy = [&]() -> kx_PlayerSync* {
        platform::SceneObject* avatar = f.Manager(0).OurPlayer.Get();
        platform::NetworkView* view =
            avatar ? f.sim.Net(1).FindView(avatar->GetComponent<platform::NetworkView>()->ViewID()) : nullptr;
        return view ? view->Object().GetComponent<kx_PlayerSync>() : nullptr;
    };
    ASSERT_TRUE(f.sim.StepUntil([&] { return copy() && copy()->m_ReceivedNetworkUpdate; }, 8.0f));
    // More than one second, so the once-a-second team look-up has run and isFriend holds its
    // result.
    f.sim.Step(70);
    // In FFA isFriend is true here and still does not mean a team mate: collision, damage and the
    // name tag must also go by the mode, as the following checks show.
    EXPECT_TRUE(copy()->isFriend) << "both carry the same team value";
    EXPECT_TRUE(copy()->m_CController->Enabled()) << "an FFA opponent's body blocks";
    EXPECT_TRUE(copy()->PDM->DamageEnabled);
    EXPECT_TRUE(copy()->DrawName->RequireSight) << "an opponent's tag shows only in sight";
    EXPECT_FALSE(copy()->DrawName->ShowHealthBar) << "and without health";
}

}  // namespace
}  // namespace skirmish::sim
