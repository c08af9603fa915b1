// Health, damage and death of real avatars in the test arena, with several clients on the
// loopback relay: every copy applies the same hits, the killer alone takes the credit, and
// what a client could not have sent changes nothing.
#include "DamageSimFixture.h"

#include "hud/kx_KillCam.h"

#include "match/PlayerProperties.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PrimitiveColliders.h"
#include "player/FallDamage.h"
#include "player/PlayerDamageHud.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_WorldIcon.h"
#include "weapons/kx_Blast.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_DamageArea.h"
#include "weapons/kx_ObjectPooling.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace skirmish::sim {
namespace {

TEST_F(DamageSim, AZoneHitRemovesItsDamageAndBonusOnEveryCopy) {
    Enter();
    Hit(0, 1, "Spine", 20.0f);
    f.sim.Step(5);
    // The Spine adds 1 to the 20, so 100 - 21 = 79. The fall below hits no zone and takes exactly
    // 9, leaving 70.
    EXPECT_EQ(Healths(1), (std::vector<float>{79.0f, 79.0f, 79.0f}));
    EXPECT_EQ(PlayerDamageHud::Of(f.sim.Runtime(0)).hits, 1) << "the shooter sees its hit land";
    kx_UIReferences& hud = f.Hud(1);
    EXPECT_EQ(kx_UIReferences::GetText(hud.HealthText), "79<size=12>/100</size>");
    EXPECT_FLOAT_EQ(hud.HealthBar->FillAmount(), 0.79f);
    EXPECT_GT(hud.DamageIndicator->Alpha(), 0.0f) << "the victim is shown where the hit came from";

    // A landing reports its damage to the avatar's own health, which sends it like any hit.
    EXPECT_TRUE(f.On(1, [&] { return ApplyFallDamage(*f.Manager(1).OurPlayer, 9.0f); }));
    f.sim.Step(5);
    EXPECT_EQ(Healths(1), (std::vector<float>{70.0f, 70.0f, 70.0f}));
}

TEST_F(DamageSim, ABulletFlyingIntoABodyRemovesItsDamageAndTheZoneBonusOnEveryCopy) {
    Enter();
    kx_Bullet* bullet = nullptr;
    f.On(0, [&] {
        kx_PlayerDamageManager* copy = Copy(1, 0);
        ASSERT_NE(copy, nullptr);
        for (const kx_BodyPartManager::Part& part : copy->BodyManager->HitBoxs) {
            if (part.name != "Spine") continue;
            const glm::vec3 target = part.m_Collider->GetTransform().Position();
            // The shot starts 1.5 units in front of the avatar and is turned back towards the
            // zone. At speed 300 it covers that in about 0.005 seconds, well within the ten steps
            // below.
            const glm::vec3 from = target + copy->GetTransform().Root().Forward() * 1.5f;
            platform::SceneObject* shot = kx_ObjectPooling::Instance()->Instantiate(
                "bullet", from, platform::LookRotation(target - from));
            ASSERT_NE(shot, nullptr);
            bullet = shot->GetComponent<kx_Bullet>();
            BulletData info;
            info.Damage = 20.0f;
            info.Speed = 300.0f;
            info.Position = from;
            bullet->SetUp(info);
        }
    });
    ASSERT_NE(bullet, nullptr);
    f.sim.Step(10);
    ASSERT_TRUE(bullet->hasHit);
    const kx_BodyPart* zone = bullet->hit.Object().GetComponent<kx_BodyPart>();
    ASSERT_NE(zone, nullptr) << "struck " << bullet->hit.Object().Name();
    ASSERT_FALSE(zone->TakeHeatShot);
    // The bullet may strike a neighbouring zone before the Spine, so the expected health uses the
    // bonus of the zone actually hit. With a bonus of 1 it is 100 - 21 = 79. Only a head zone is
    // ruled out, by the assertion above.
    const float left = 100.0f - (20.0f + zone->multiplier);
    EXPECT_EQ(Healths(1), (std::vector<float>{left, left, left})) << "the damage and the zone's bonus";
}

TEST_F(DamageSim, AGrenadeHurtsByItsFallOffOnEveryCopyAndShakesOnlyThoseInside) {
    Enter();
    int shakes = 0;
    f.On(0, [&] {
        // Listens on client 0 only, so the count tells whether P0, the thrower, was inside the
        // blast. The subscription is kept in the fixture because it has to outlast this lambda.
        subscriptions2.emplace_back(kx_EventHandler::OnLocalPlayerShake(), [&](float amount, float duration,
                                                                               float intense, bool aim) {
            // A blast's own shake; taking damage shakes too.
            shakes += amount == 0.3f && duration == 1.0f && intense == 0.25f && !aim;
        });
    });
    // Sets off a blast on client 0, `offset` units along x from its copy of avatar `at`, then
    // steps so the damage reaches every client.
    auto explode = [&](std::size_t at, float offset) {
        f.On(0, [&] {
            platform::Scene::BuildScope build(f.sim.Runtime(0).GetScene());
            platform::SceneObject& object = f.sim.Runtime(0).GetScene().CreateObject("Explosion");
            object.GetTransform().SetPosition(Copy(at, 0)->GetTransform().Position() +
                                              glm::vec3(offset, 0, 0));
            auto& blast = object.AddComponent<kx_Blast>();
            blast.explosionDamage = 50;
            blast.explosionRadius = 2;
            blast.WeaponID = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("Frag Grenade"); });
        });
        f.sim.Step(5);
    };
    // One unit from the centre with a radius of 2 leaves half of the 50, so health falls by 25. No
    // zone bonus is added.
    explode(1, 1.0f);
    EXPECT_EQ(Healths(1), (std::vector<float>{75.0f, 75.0f, 75.0f})) << "half the radius away";
    EXPECT_EQ(Healths(0), (std::vector<float>{100.0f, 100.0f, 100.0f})) << "the thrower is outside";
    EXPECT_EQ(shakes, 0);
    // At distance zero the full 50 applies, and this time the listening client is inside the
    // radius.
    explode(0, 0.0f);
    EXPECT_EQ(Healths(0), (std::vector<float>{50.0f, 50.0f, 50.0f})) << "one's own grenade, self damage on";
    EXPECT_EQ(shakes, 1);
}

TEST_F(DamageSim, ProtectionWaitingAndFriendlyFireSendNothing) {
    Enter(RoomSetup{}, kDelta);
    platform::LogCapture log;
    // Friendly fire is off by default: P2 is P0's team-mate.
    Hit(0, 2, "Spine", 20.0f);
    f.sim.Step(5);
    EXPECT_EQ(Healths(2), (std::vector<float>{100.0f, 100.0f, 100.0f})) << "a team-mate only flinches";

    // The shooter's hit is judged by the state on client 0 and the suicide by the state on client
    // 1, so both managers are set to waiting.
    f.Manager(0).GameMatchState = MatchState::Waiting;
    Hit(0, 1, "Spine", 20.0f);
    f.Manager(1).GameMatchState = MatchState::Waiting;
    f.On(1, [&] { Copy(1, 1)->Suicide(); });
    f.sim.Step(5);
    EXPECT_EQ(Healths(1), (std::vector<float>{100.0f, 100.0f, 100.0f})) << "nothing happens while waiting";
    f.Manager(0).GameMatchState = MatchState::Playing;
    f.Manager(1).GameMatchState = MatchState::Playing;

    // Protection is held by each copy separately, so it is set on all three: the shooter's copy
    // has to refuse the hit, the owner's the suicide.
    for (std::size_t viewer = 0; viewer < 3; ++viewer) Copy(1, viewer)->protecTime = 2;
    Hit(0, 1, "Spine", 20.0f);
    f.On(1, [&] { Copy(1, 1)->Suicide(); });
    f.sim.Step(5);
    EXPECT_EQ(Healths(1), (std::vector<float>{100.0f, 100.0f, 100.0f}))
        << "protection keeps the avatar whole";
    // Counted before friendly fire is switched on, because the hit after that does send the call.
    EXPECT_EQ(log.Count("\"SyncDamage\""), 0) << "nothing was even sent";

    // The setting is a room property, and the steps give it time to take effect before the same
    // hit is tried again. This time it takes 20 + 1.
    f.On(0, [&] { f.sim.Net(0).SetRoomProperties({{std::string(PropertiesKeys::RoomFriendlyFire), true}}); });
    f.sim.Step(5);
    Hit(0, 2, "Spine", 20.0f);
    f.sim.Step(5);
    EXPECT_EQ(Healths(2), (std::vector<float>{79.0f, 79.0f, 79.0f}))
        << "with friendly fire on, team-mates are hurt";
}

TEST_F(DamageSim, AHeadshotKillCreditsTheKillerAloneWithScoreFeedAndTeamScore) {
    Enter();
    const float rifle = Rifle();
    // The copy may vanish once the avatar has died, so its existence is tested before its `dead`
    // flag. Stepping between shots lets each one be applied before the next decision.
    while (Copy(1, 0) && !Copy(1, 0)->dead) {
        Hit(0, 1, "Head", rifle);
        f.sim.Step(3);
    }
    f.sim.Step(10);
    EXPECT_EQ(PlayerInt(0, "Kills"), 1);
    EXPECT_EQ(PlayerInt(2, "Kills"), 0) << "a third client that saw the kill takes no credit";
    EXPECT_EQ(PlayerInt(1, "Deaths"), 1);
    EXPECT_EQ(PlayerInt(0, "Score"), 75) << "50 for the kill, 25 for the headshot";
    EXPECT_EQ(f.Manager(0).Headshots, 1);
    EXPECT_EQ(f.On(0, [] { return MatchRoom::RoomScore(Team::Delta); }), 1);
    EXPECT_EQ(f.On(0, [] { return MatchRoom::RoomScore(Team::Recon); }), 0);
    ASSERT_EQ(feeds[0].size(), 1u);
    EXPECT_EQ(feeds[0][0], FeedLine("P0", "P1", "M4A1 [HeadShot!]", "Delta", 6, 30));
    // The line is raised only on the killer's client, so a bystander that saw the death has an
    // empty feed.
    EXPECT_TRUE(feeds[2].empty());
    EXPECT_TRUE(f.On(1, [&] { return PlayerDamageHud::Of(f.sim.Runtime(1)).killCamActive; }));
    EXPECT_EQ(PlayerDamageHud::Of(f.sim.Runtime(1)).killCamKiller, "P0");
    const kx_KillCam* camera =
        f.On(1, [] { return platform::Runtime::Current().GetScene().FindObjectOfType<kx_KillCam>(); });
    ASSERT_NE(camera, nullptr);
    // The camera follows client 1's own copy of P0, not an object of the killer's client.
    EXPECT_EQ(camera->Target(), &Copy(0, 1)->GetTransform()) << "the dead player watches the killer";
}

// Two team mates land the last hit on one enemy in the same frame. Each shooter's own hit
// lands first on its own client, so each of their copies dies by its own shooter's hit; the
// victim's client names one killer, and that one alone is credited.
TEST_F(DamageSim, TwoShootersAtOnceGiveTheKillToTheOneTheVictimNames) {
    // P2 joins Delta so that both shooters are enemies of P1.
    Enter({}, kDelta);
    // Each hit takes 26 + 1 = 27. Three of them take 81 and leave 19, which either of the next
    // hits (19 + 1 = 20) can finish alone.
    for (int i = 0; i < 3; ++i) Hit(0, 1, "Spine", 26.0f);
    f.sim.Step(5);
    ASSERT_EQ(Healths(1), (std::vector<float>{19.0f, 19.0f, 19.0f}));
    // No step runs between the two hits, so neither shooter's client has heard of the other's when
    // it applies its own.
    Hit(0, 1, "Spine", 19.0f);
    Hit(2, 1, "Spine", 19.0f);
    f.sim.Step(20);
    ASSERT_EQ(PlayerInt(1, "Deaths"), 1);
    // The sum catches both failures: 0 when nobody is credited, 2 when both are. The checks below
    // then require that the credit went to the player named on the victim's client.
    EXPECT_EQ(PlayerInt(0, "Kills") + PlayerInt(2, "Kills"), 1) << "credited to nobody or to both";
    const std::string named = PlayerDamageHud::Of(f.sim.Runtime(1)).killCamKiller;
    ASSERT_TRUE(named == "P0" || named == "P2") << named;
    EXPECT_EQ(PlayerInt(named == "P0" ? 0 : 2, "Kills"), 1) << named << " killed, by the victim's word";
}

// A plain TEST, since each mode needs a room of its own. The local struct supplies the pure
// virtual TestBody so that the fixture can be created inside the loop, and each pass starts with
// new clients and scores.
TEST(DamageSimModes, OnlyTeamDeathMatchScoresKillsForTheTeam) {
    for (GameMode mode : {GameMode::TDM, GameMode::CTF, GameMode::DM}) {
        struct Room : DamageSim {
            void TestBody() override {}
        } room;
        room.Enter(RoomSetup{mode});
        // The kill depends on four Spine hits reaching 100 with their bonus of 1 each, so the
        // rifle must do at least 24. A weaker first catalogue weapon would need more shots here.
        for (int shot = 0; shot < 4; ++shot) {
            room.Hit(0, 1, "Spine", room.Rifle());
            room.f.sim.Step(3);
        }
        room.f.sim.Step(10);
        EXPECT_EQ(room.PlayerInt(0, "Kills"), 1) << ToString(mode);
        EXPECT_EQ(room.f.On(0, [] { return MatchRoom::RoomScore(Team::Delta); }),
                  mode == GameMode::TDM ? 1 : 0)
            << ToString(mode);
    }
}

TEST_F(DamageSim, OnesOwnGrenadeIsASuicideAndCreditsNobody) {
    Enter();
    // The damage carries the victim's own name and is applied on its own client, which is what
    // makes it a suicide. The full 100 kills at once.
    f.On(1, [&] { Copy(1, 1)->GetDamage({100.0f, "P1", DamageCause::Explosion, glm::vec3(0), false, 0}); });
    f.sim.Step(10);
    EXPECT_EQ(PlayerInt(1, "Deaths"), 1);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(PlayerInt(i, "Kills"), 0) << "client " << i;
    ASSERT_EQ(feeds[1].size(), 1u);
    // With no other killer the line is raised on the victim's own client, with an empty name in
    // the second place.
    EXPECT_EQ(feeds[1][0], FeedLine("P1", "", "Has committed suicide", "Recon", 5, 20));

    // Counts the icons showing in one client's scene. Inside `On`, the current runtime is that
    // client's, so the same search gives a different answer for each.
    auto markersOn = [&](std::size_t i) {
        return f.On(i, [] {
            int shown = 0;
            for (kx_WorldIcon* icon :
                 platform::Runtime::Current().GetScene().FindObjectsOfType<kx_WorldIcon>())
                shown += icon->Showing() ? 1 : 0;
            return shown;
        });
    };
    // By default P2 is on Recon with P1, while P0 is on Delta.
    EXPECT_EQ(markersOn(2), 1) << "a team-mate sees the marker over the fallen player";
    EXPECT_EQ(markersOn(0), 0) << "an enemy does not";
    // A condition that is never true makes this simply run for 5.5 seconds. Other tests here use
    // the same form to let time pass.
    f.sim.StepUntil([] { return false; }, 5.5f);
    EXPECT_EQ(markersOn(2), 0) << "the marker goes after its time";
}

TEST_F(DamageSim, ForgedDamageChangesNothingAndIsLogged) {
    Enter();
    const platform::ActorNumber p0 = f.sim.Net(0).LocalActor();
    struct Case {
        const char* what;
        platform::VariantArray args;
    };
    // Each case spoils the call in its own way, as its label says, and all are sent by client 2
    // against P1. Adding a case needs no change to the log count below, which follows the list's
    // size.
    const std::vector<Case> forged = {
        {"another player's name as attacker", {20.0f, "P0", 0, glm::vec3(0), false, 0, p0}},
        {"a huge amount in its own name", {1e6f, "P2", 0, glm::vec3(0), false, 0, p0}},
        {"a negative amount that would heal", {-50.0f, "P2", 0, glm::vec3(0), false, 0, p0}},
        {"fall damage on an avatar it does not own", {20.0f, "P2", 4, glm::vec3(0), false, 103, p0}},
        {"a bot's damage from a client that is not the master",
         {20.0f, "Bot", 1, glm::vec3(0), false, 0, p0}},
        {"a cause that does not exist", {20.0f, "P2", 2, glm::vec3(0), false, 0, p0}},
    };
    platform::LogCapture log;
    for (const Case& c : forged) Forge(2, 1, c.args);
    f.sim.Step(5);
    EXPECT_EQ(Healths(1), (std::vector<float>{100.0f, 100.0f, 100.0f}));
    // The calls go to every client, the sender included, so six cases on three clients give 18
    // lines. This is read before the newcomer enters, because the replay could add more.
    EXPECT_EQ(log.Count("\"SyncDamage\" from actor"), 3 * static_cast<int>(forged.size()))
        << "one line per forged call and client";

    const std::size_t late = f.Enter(RoomSetup{});
    f.sim.Step(10);
    ASSERT_NE(Copy(1, late), nullptr);
    EXPECT_EQ(Copy(1, late)->health, 100.0f) << "the replayed forgeries are dropped by the newcomer too";
}

TEST_F(DamageSim, RegenerationFrom96SendsAtMostEveryTwoSecondsAndNeverAboveTheMaximum) {
    Enter();
    // 3 plus the Spine's 1 leaves 96, close enough to the maximum for the end of the regeneration
    // to be seen as well.
    Hit(0, 1, "Spine", 3.0f);
    f.sim.Step(3);
    ASSERT_EQ(Copy(1, 1)->health, 96.0f);
    // Times at which P1's health changed on client 2. That client does not own the avatar, so its
    // copy changes only when a new value arrives, and the gaps between the times show how often
    // the owner sends.
    std::vector<double> changes;
    float seen = Copy(1, 2)->health;
    // The condition serves as a probe after each step and returns false on purpose, so the whole
    // 12 seconds are watched.
    f.sim.StepUntil(
        [&] {
            const float now = Copy(1, 2)->health;
            if (now != seen) changes.push_back(f.sim.Runtime(2).Time());
            seen = now;
            return false;
        },
        12.0f);
    EXPECT_GT(Copy(1, 1)->health, 100.0f) << "the last step overshoots a little on the owner";
    EXPECT_LT(Copy(1, 1)->health, 100.1f);
    EXPECT_EQ(Copy(1, 0)->health, 100.0f) << "the others end at the maximum, not above it";
    EXPECT_EQ(Copy(1, 2)->health, 100.0f);
    // Without two recorded changes the loop below would compare nothing and pass. The limit of
    // 1.95 leaves a little room for times that fall on whole simulation steps.
    ASSERT_GE(changes.size(), 2u);
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 1.95);
}

TEST_F(DamageSim, APickUpFillsToTheMaximumEverywhereAndALateJoinerSeesTheHealth) {
    Enter();
    // Regeneration would raise the health between a hit and its check, and the exact values below
    // would no longer hold.
    f.On(1, [&] { Copy(1, 1)->HealthRegeneration = false; });
    Hit(0, 1, "Spine", 19.0f);
    f.sim.Step(3);
    ASSERT_EQ(Healths(1), (std::vector<float>{80.0f, 80.0f, 80.0f}));
    // 80 + 50 would be 130, so the pick-up is cut to the maximum of 100. The event is raised on
    // the client of the player who picks it up.
    f.On(1, [] { kx_EventHandler::PickUpEvent(50); });
    f.sim.Step(3);
    EXPECT_EQ(Healths(1), (std::vector<float>{100.0f, 100.0f, 100.0f}));

    // Two hits of 14 + 1 bring 100 down to 70, which the newcomer has to arrive at without having
    // been there for the hits.
    Hit(0, 1, "Spine", 14.0f);
    Hit(0, 1, "Spine", 14.0f);
    f.sim.Step(3);
    const std::size_t late = f.Enter(RoomSetup{});
    f.sim.Step(10);
    ASSERT_NE(Copy(1, late), nullptr);
    EXPECT_EQ(Copy(1, late)->health, 70.0f);
    EXPECT_EQ(Copy(1, late)->protecTime, 0) << "the avatar's protection ended long ago";
    Hit(0, 1, "Spine", 9.0f);
    f.sim.Step(5);
    // 9 + 1 takes 70 to 60. The list has four entries because the newcomer now counts as a viewer.
    EXPECT_EQ(Healths(1), (std::vector<float>{60.0f, 60.0f, 60.0f, 60.0f}))
        << "the newcomer's copy takes the hit too";
}

TEST_F(DamageSim, TheRagdollFallsAndTheVictimRespawnsAfterTheRespawnTime) {
    Enter();
    const int firstView = ViewOf(1);
    // A handle turns empty when its object is destroyed, which a plain pointer would not show. It
    // is used below to tell the old avatar from the new one.
    const platform::Handle<platform::SceneObject> firstAvatar = f.Manager(1).OurPlayer;
    kx_BodyPartManager* body = Copy(1, 0)->BodyManager.Get();
    ASSERT_NE(body, nullptr);
    // Taken from P0's copy before the death, because the avatar it is reached through will be gone
    // by the time the body is examined.
    const platform::Handle<platform::SceneObject> pelvis = body->PelvisBone;
    const float standing = pelvis->GetTransform().Position().y;
    f.On(1, [&] { Copy(1, 1)->Suicide(); });
    const double died = f.sim.Runtime(1).Time();
    // Stops shortly after two seconds, so the body has had time to fall but the victim has not yet
    // respawned. The 3.0 is only an upper limit.
    f.sim.StepUntil([&] { return f.sim.Runtime(1).Time() > died + 2.0; }, 3.0f);
    ASSERT_TRUE(pelvis) << "the body outlives its avatar on the other clients";
    EXPECT_TRUE(pelvis->GetComponentInParent<kx_BodyPartManager>()->IsRagdolled());
    EXPECT_LT(pelvis->GetTransform().Position().y, standing - 0.3f) << "the body has fallen";
    EXPECT_GT(pelvis->GetTransform().Position().y, -1.0f) << "and lies on the map";
    EXPECT_EQ(f.sim.Net(0).FindView(firstView), nullptr) << "the avatar itself is gone";

    const float respawn = f.On(1, [] { return kx_GameData::Instance()->PlayerRespawnTime; });
    // `OurPlayer` alone could still be the first avatar, so the old handle must be empty as well.
    // The extra second gives a late respawn room to finish the wait, and the check below holds it
    // to 0.1 seconds.
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.Manager(1).OurPlayer && !firstAvatar; }, respawn + 1.0f));
    EXPECT_NEAR(f.sim.Runtime(1).Time() - died, respawn, 0.1);
    EXPECT_FALSE(PlayerDamageHud::Of(f.sim.Runtime(1)).killCamActive);
    EXPECT_EQ(PlayerInt(1, "Deaths"), 1);

    platform::LogCapture log;
    const std::size_t late = f.Enter(RoomSetup{});
    f.sim.Step(10);
    // The new avatar may have the first one's view id again: it was freed when every client
    // had destroyed the first. Only one avatar of the victim reaches the late joiner.
    int avatarsSeenLate = 0;
    // Only views created by P1 that carry a damage manager are counted, so its other objects do
    // not disturb the result.
    for (platform::NetworkView* view : f.sim.Net(late).Views()) {
        avatarsSeenLate += view->CreatorActor() == f.sim.Net(1).LocalActor() &&
                           view->Object().GetComponent<kx_PlayerDamageManager>() != nullptr;
    }
    EXPECT_EQ(avatarsSeenLate, 1);
    EXPECT_EQ(log.Count("SyncDamage"), 0) << "the dead avatar's damage went with it";
    ASSERT_NE(Copy(1, late), nullptr);
    EXPECT_EQ(Copy(1, late)->health, 100.0f);
}

TEST_F(DamageSim, AfterTheRoundEndsNoCopyTakesOrSendsDamage) {
    Enter();
    for (std::size_t i = 0; i < 3; ++i) f.On(i, [] { kx_EventHandler::OnRoundEndEvent(); });
    // Tries to switch damage back on after the round has ended. The attempt must have no effect,
    // which the last loop checks on each copy.
    for (std::size_t i = 0; i < 3; ++i) f.On(i, [&] { Copy(1, i)->SetDamageEnabled(true); });
    platform::LogCapture log;
    // The hit comes from the shooter's client and the fall from the owner's, so both ways of
    // sending damage are tried.
    Hit(0, 1, "Spine", 20.0f);
    f.On(1, [&] { Copy(1, 1)->GetFallDamage(50.0f); });
    f.sim.Step(5);
    EXPECT_EQ(Healths(1), (std::vector<float>{100.0f, 100.0f, 100.0f}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Copy(1, i)->DamageEnabled) << "client " << i;
}

TEST_F(DamageSim, TwoPlayersOfOneNameGetTwoNamesAndOnlyTheKillerIsCredited) {
    // Both first clients ask for the same name. Bo joins Delta because the shooter, client 1, is
    // on Recon and must be able to hurt him.
    Enter(RoomSetup{}, kDelta, {"Ana", "Ana", "Bo"});
    EXPECT_EQ(f.sim.Net(0).NickName(), "Ana");
    EXPECT_EQ(f.sim.Net(1).NickName(), "Ana (2)") << "the client adopts the name the relay gave it";
    EXPECT_EQ(f.On(0, [&] { return f.sim.Net(0).Player(f.sim.Net(1).LocalActor())->NickName; }), "Ana (2)");
    for (int shot = 0; shot < 4; ++shot) {
        // A hit carries its shooter's nickname, so with two equal names nothing in it would tell
        // which Ana fired. The relay's different name is what keeps the credit apart.
        Hit(1, 2, "Spine", Rifle());
        f.sim.Step(3);
    }
    f.sim.Step(10);
    EXPECT_EQ(PlayerInt(1, "Kills"), 1);
    EXPECT_EQ(PlayerInt(0, "Kills"), 0) << "the first Ana did not shoot";
}

TEST_F(DamageSim, RepeatingDamageBurnsEverySecondUntilCancelled) {
    Enter();
    f.On(1, [&] { Copy(1, 1)->HealthRegeneration = false; });
    // A hazard of the map on P1's own client, and a fire P0 threw burning in P0's name.
    f.On(1, [&] { Copy(1, 1)->DoRepetingDamage(5, 1.0f, std::nullopt); });
    const int molotov = f.On(0, [] { return kx_GameData::Instance()->GetWeaponID("Molotov"); });
    ASSERT_GE(molotov, 0);
    f.On(0, [&] {
        // The amount is the first argument, 3 a burn. The 0.0 in the data is not what gets dealt.
        Copy(1, 0)->DoRepetingDamage(3, 1.0f,
                                     DamageData{0.0f, "P0", DamageCause::Fire, glm::vec3(0), false, molotov});
    });
    f.sim.StepUntil([] { return false; }, 2.5f);
    // Burns at 0, 1 and 2 seconds fall within the 2.5: three of 5 and three of 3 make 24, and 100
    // - 24 = 76.
    EXPECT_EQ(Healths(1), (std::vector<float>{76.0f, 76.0f, 76.0f}))
        << "three burns of each, at once and each second";
    // Each burn is cancelled on the client where it was started. Missing one would let the health
    // fall further during the next two seconds.
    f.On(1, [&] { Copy(1, 1)->CancelRepetingDamage(); });
    f.On(0, [&] { Copy(1, 0)->CancelRepetingDamage(); });
    f.sim.StepUntil([] { return false; }, 2.0f);
    EXPECT_EQ(Healths(1), (std::vector<float>{76.0f, 76.0f, 76.0f}));
}

TEST_F(DamageSim, AThrownFireBurnsThePlayerStandingInItEverySecondUntilItLeaves) {
    Enter();
    f.On(1, [&] { Copy(1, 1)->HealthRegeneration = false; });
    // Kept outside the lambda so the same fire can be moved away later.
    platform::Handle<platform::SceneObject> fire;
    f.On(1, [&] {
        platform::Scene& scene = f.sim.Runtime(1).GetScene();
        platform::Scene::BuildScope build(scene);
        fire = scene.CreateObject("Fire");
        fire->GetTransform().SetPosition(Copy(1, 1)->GetTransform().Position());
        auto& volume = fire->AddComponent<platform::BoxCollider>();
        volume.SetSize({4, 4, 4});
        // The volume is a trigger, so the avatar can stand inside it instead of being pushed out.
        volume.SetTrigger(true);
        auto& area = fire->AddComponent<kx_DamageArea>();
        area.m_Type = AreaType::Repeting;
        area.SetInfo("P1", false);
    });
    f.sim.StepUntil([] { return false; }, 2.5f);
    // Three burns of 5, at 0, 1 and 2 seconds, take 15 from 100.
    EXPECT_EQ(Healths(1), (std::vector<float>{85.0f, 85.0f, 85.0f})) << "at once and each second";
    // The fire is lifted 50 units away and not destroyed, so the burning has to stop because the
    // player is no longer inside.
    f.On(1, [&] { fire->GetTransform().SetPosition(fire->GetTransform().Position() + glm::vec3(0, 50, 0)); });
    f.sim.StepUntil([] { return false; }, 2.0f);
    EXPECT_EQ(Healths(1), (std::vector<float>{85.0f, 85.0f, 85.0f})) << "out of the fire";
}

}  // namespace
}  // namespace skirmish::sim
