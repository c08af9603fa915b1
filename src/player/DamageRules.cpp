/*
 * Judges a damage claim in two stages: whether the sender may speak for the named attacker, which
 * depends on the cause, and then whether the amount fits one hit of the claimed weapon.
 * DamageRejection stops at the first check that fails; LargestHit supplies the ceiling and
 * CheckAmount turns it into a reason. An empty optional means "accepted" from DamageRejection but
 * "no such weapon" from LargestHit.
 */
#include "player/DamageRules.h"

#include "match/kx_GameData.h"

#include <fmt/format.h>

#include <cmath>

namespace skirmish {
namespace {

// The id comes straight from the claim, so both ends are checked before it is used as an index.
bool InCatalogue(const kx_GameData& data, int weaponID) {
    return weaponID >= 0 && weaponID < static_cast<int>(data.AllWeapons.size());
}

std::optional<std::string> CheckAmount(float damage, std::optional<float> limit, const char* what) {
    if (!limit) return "the weapon is not in the catalogue";
    if (damage > *limit)
        return fmt::format("{} is more than {} can do in one hit ({})", damage, what, *limit);
    return std::nullopt;
}

}  // namespace

std::optional<float> LargestHit(const kx_GameData& data, DamageCause cause, int weaponID, float zoneBonus) {
    if (!InCatalogue(data, weaponID)) return std::nullopt;
    const float damage = static_cast<float>(data.AllWeapons[static_cast<std::size_t>(weaponID)].Damage);
    switch (cause) {
        case DamageCause::Player:
            // The ceiling never falls below the plain damage: with damage 40, a bonus of 15 gives
            // 55 and a bonus of -5 still gives 40.
            return damage + std::max(zoneBonus, 0.0f);
        default:
            return damage;
    }
}

std::optional<std::string> DamageRejection(const DamageClaim& claim, const DamageWitness& witness,
                                           const kx_GameData& data) {
    // NaN must be caught here, because it compares false with everything and would pass the
    // "damage > limit" test in CheckAmount.
    if (!std::isfinite(claim.damage) || claim.damage <= 0.0f)
        return "the amount is not a finite positive number";
    const std::optional<DamageCause> cause = DamageCauseFromInt(claim.cause);
    if (!cause) return fmt::format("unknown cause {}", claim.cause);
    if (!witness.senderInRoom) return "the sender is not in the room";
    const bool ownAvatar = witness.sender == witness.victimOwner;
    const bool ownName = claim.killer == witness.senderName;

    switch (*cause) {
        case DamageCause::Player:
        case DamageCause::Explosion: {
            if (!ownName) return fmt::format("the attacker \"{}\" is not the sender", claim.killer);
            // Suicide and one's own grenade: a client may always end its own avatar.
            if (ownAvatar && claim.damage <= kSuicideDamage) return std::nullopt;
            // A claim against one's own avatar above kSuicideDamage also ends up here and must fit
            // the weapon. The zone bonus passed in counts for Player only; LargestHit ignores it
            // for Explosion.
            return CheckAmount(claim.damage,
                               LargestHit(data, *cause, claim.weaponID, witness.largestZoneBonus),
                               "the weapon");
        }
        case DamageCause::Bot: {
            if (!witness.senderIsMaster) return "bot damage from a client that is not the master";
            if (!witness.killerIsBot) return fmt::format("\"{}\" is not a bot of the master", claim.killer);
            return CheckAmount(claim.damage, LargestHit(data, *cause, claim.weaponID, 0.0f),
                               "the bot's weapon");
        }
        case DamageCause::Fire: {
            // Comes before the name check, since a victim standing in someone else's fire reports
            // the thrower's name and not its own.
            if (ownAvatar) return std::nullopt;
            // A fire area thrown by someone else burns in its thrower's name.
            if (!ownName) return fmt::format("the attacker \"{}\" is not the sender", claim.killer);
            return CheckAmount(claim.damage, LargestHit(data, *cause, claim.weaponID, 0.0f), "the fire");
        }
        case DamageCause::FallDamage:
        case DamageCause::Map:
        case DamageCause::Self:
            if (!ownAvatar)
                return fmt::format("{} damage comes only from the victim's own client", ToString(*cause));
            return std::nullopt;
    }
    // Reached by a cause that has no case above, so a newly added one is refused until it gets its
    // own rule.
    return "unknown cause";
}

std::string WeaponText(const kx_GameData* data, DamageCause cause, int gunID) {
    const bool weapon =
        cause == DamageCause::Player || cause == DamageCause::Bot || cause == DamageCause::Explosion;
    // Without a catalogue, or when GetWeapon finds nothing, the cause's own name is used instead.
    if (weapon && data && !data->AllWeapons.empty()) {
        if (const kx_GunInfo* gun = data->GetWeapon(gunID)) return gun->Name;
    }
    return std::string(ToString(cause));
}

}  // namespace skirmish
