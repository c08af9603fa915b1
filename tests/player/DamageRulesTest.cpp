// Which damage claims a receiving copy believes, and the weapon named in the kill feed.
#include "match/kx_GameData.h"
#include "player/DamageRules.h"
#include "player/kx_DamageIndicator.h"

#include <gtest/gtest.h>

#include <limits>

namespace skirmish {
namespace {

// The two numbers must differ: a claim concerns the sender's own avatar when sender equals
// victimOwner, and the suicide and fall rows turn on that.
constexpr platform::ActorNumber kVictim = 1;
constexpr platform::ActorNumber kShooter = 2;

// A claim names its weapon by position in AllWeapons, so the order fixes the ids: 0 is the
// 30-point rifle, 1 the 100-point grenade. Swapping them changes the limits behind the rows below.
kx_GameData Catalogue() {
    kx_GameData data;
    const auto weapon = [](const char* name, GunType type, int damage) {
        kx_GunInfo info;
        info.Name = name;
        info.Type = type;
        info.Damage = damage;
        return info;
    };
    data.AllWeapons = {weapon("Rifle", GunType::Machinegun, 30), weapon("Grenade", GunType::Grenade, 100)};
    return data;
}

// The base witness, in which Ana reports a hit on another client's avatar. The two builders below
// copy it and change a few fields, so a new default here reaches their rows too.
DamageWitness FromShooter() {
    DamageWitness w;
    w.sender = kShooter;
    w.victimOwner = kVictim;
    w.senderInRoom = true;
    w.senderName = "Ana";
    w.largestZoneBonus = 2.0f;
    return w;
}

// Sender and victim owner are the same client here, which is what a suicide or a fall needs to be
// believed.
DamageWitness FromVictim() {
    DamageWitness w = FromShooter();
    w.sender = kVictim;
    w.senderName = "Bo";
    return w;
}

// Bot damage needs both flags: the sender runs the bots as master, and the named killer really is
// a bot.
DamageWitness FromMasterBot() {
    DamageWitness w = FromShooter();
    w.senderIsMaster = true;
    w.killerIsBot = true;
    return w;
}

TEST(DamageRules, OnlyClaimsTheSenderCouldMakeAreBelieved) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto player = static_cast<int>(DamageCause::Player);
    const auto bot = static_cast<int>(DamageCause::Bot);
    const auto blast = static_cast<int>(DamageCause::Explosion);
    const auto fall = static_cast<int>(DamageCause::FallDamage);
    const auto fire = static_cast<int>(DamageCause::Fire);
    const auto map = static_cast<int>(DamageCause::Map);
    struct Case {
        const char* what;
        DamageClaim claim;
        DamageWitness witness;
        bool believed;
    };
    DamageWitness absent = FromShooter();
    absent.senderInRoom = false;
    // Each bot witness drops one of the two flags, showing that neither is enough alone.
    DamageWitness botFromOther = FromMasterBot();
    botFromOther.senderIsMaster = false;
    DamageWitness botNamedPlayer = FromMasterBot();
    botNamedPlayer.killerIsBot = false;
    // The zone bonus is added to a direct hit: 30 + 2 = 32 is believed and 33 is not. A blast gets
    // no bonus, so the grenade stops at 100 and 101 is refused, although 102 would fit with the
    // bonus.
    const Case cases[] = {
        {"a rifle hit on the best zone", {32.0f, "Ana", player, 0}, FromShooter(), true},
        {"one point over the rifle and its best zone", {33.0f, "Ana", player, 0}, FromShooter(), false},
        {"someone else's name as attacker", {10.0f, "Cy", player, 0}, FromShooter(), false},
        {"an amount that is not a number", {nan, "Ana", player, 0}, FromShooter(), false},
        {"an infinite amount", {inf, "Ana", player, 0}, FromShooter(), false},
        {"a negative amount, which would heal", {-50.0f, "Ana", player, 0}, FromShooter(), false},
        {"a weapon outside the catalogue", {10.0f, "Ana", player, 99}, FromShooter(), false},
        {"the cause number 2, which does not exist", {10.0f, "Ana", 2, 0}, FromShooter(), false},
        {"a sender that left the room", {10.0f, "", player, 0}, absent, false},
        {"a grenade at the centre", {100.0f, "Ana", blast, 1}, FromShooter(), true},
        {"a grenade above its full damage", {101.0f, "Ana", blast, 1}, FromShooter(), false},
        {"a suicide", {kSuicideDamage, "Bo", player, 0}, FromVictim(), true},
        {"a suicide's amount against somebody else",
         {kSuicideDamage, "Ana", player, 0},
         FromShooter(),
         false},
        {"a bot of the master", {30.0f, "Bot7", bot, 0}, FromMasterBot(), true},
        {"bot damage from a client that is not the master", {30.0f, "Bot7", bot, 0}, botFromOther, false},
        {"bot damage in a player's name", {30.0f, "Ana", bot, 0}, botNamedPlayer, false},
        {"a fall on one's own avatar", {140.0f, "Bo", fall, kFallDamageGunID}, FromVictim(), true},
        {"a fall claimed by another client", {10.0f, "Ana", fall, kFallDamageGunID}, FromShooter(), false},
        {"map damage claimed by another client", {5.0f, "", map, 0}, FromShooter(), false},
        {"a thrown fire burning in its thrower's name", {5.0f, "Ana", fire, 1}, FromShooter(), true},
        {"a thrown fire in someone else's name", {5.0f, "Cy", fire, 1}, FromShooter(), false},
    };
    const kx_GameData data = Catalogue();
    for (const Case& c : cases) {
        // An empty result means the claim is believed; otherwise it holds the reason, which is
        // printed when a row fails.
        const auto reason = DamageRejection(c.claim, c.witness, data);
        EXPECT_EQ(!reason.has_value(), c.believed) << c.what << (reason ? ": " + *reason : "");
    }
}

// A fall shows the name of its cause instead of a catalogue entry, and a missing catalogue makes a
// weapon cause fall back the same way.
TEST(DamageRules, TheKillFeedNamesTheWeaponOnlyForWeaponCauses) {
    const kx_GameData data = Catalogue();
    EXPECT_EQ(WeaponText(&data, DamageCause::Player, 0), "Rifle");
    EXPECT_EQ(WeaponText(&data, DamageCause::Explosion, 1), "Grenade");
    EXPECT_EQ(WeaponText(&data, DamageCause::FallDamage, kFallDamageGunID), "FallDamage");
    EXPECT_EQ(WeaponText(nullptr, DamageCause::Player, 0), "Player") << "no catalogue: the cause's name";
}

TEST(DamageIndicator, TheArrowTurnsTowardsTheAttacker) {
    struct Case {
        const char* what;
        glm::vec3 attacker;
        float degrees;
    };
    const glm::vec3 forward{0, 0, 1};
    // Height plays no part: the first attacker stands 3 units up and still gives 0. The last one
    // is 0.01 to the right at distance 10, about 179.94 degrees, so the sign is settled and the
    // result stays within 0.1 of 180.
    const Case cases[] = {
        {"straight ahead", {0, 3, 10}, 0.0f},
        // A positive offset turns the arrow clockwise on screen, towards the right.
        {"to the right", {10, 0, 0}, 90.0f},
        {"to the left", {-10, 0, 0}, -90.0f},
        {"behind, a little to the right", {0.01f, 0, -10}, 180.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(kx_DamageIndicator::RotationFor(c.attacker, glm::vec3(0), forward), c.degrees, 0.1f)
            << c.what;
}

}  // namespace
}  // namespace skirmish
