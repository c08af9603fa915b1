#pragma once
// What a receiver may believe of a "SyncDamage" call. There is no damage authority in the
// room, so every copy judges the claim itself: the sender is the relay's stamp, the attacker
// name must be one the sender could speak for, and the amount must be one hit of a real
// weapon. A claim that fails changes nothing and is logged by the caller with the reason.
#include "match/MatchTypes.h"
#include "platform/net/NetTypes.h"

#include <optional>
#include <string>

namespace skirmish {

class kx_GameData;

// The damage of a suicide; also the most a client may claim against its own avatar.
inline constexpr float kSuicideDamage = 500.0f;
// The weapon id that marks fall damage.
inline constexpr int kFallDamageGunID = 103;

struct DamageClaim {
    float damage = 0.0f;
    std::string killer;
    int cause = 0;  // as it arrived; range-checked here
    int weaponID = 0;
};

// What the receiving copy knows about the sender and the victim.
struct DamageWitness {
    platform::ActorNumber sender = 0;
    platform::ActorNumber victimOwner = 0;
    bool senderInRoom = false;
    std::string senderName;
    bool senderIsMaster = false;
    // The killer names a bot of the master client (not a player of the room).
    bool killerIsBot = false;
    // The largest bonus a hit zone of the victim's body adds.
    float largestZoneBonus = 0.0f;
};

// Most a weapon can do in one hit for the cause: its catalogue damage, plus the best hit zone
// for bullets and knives; an explosion does at most its full damage at the centre. None for a
// weapon id outside the catalogue.
std::optional<float> LargestHit(const kx_GameData& data, DamageCause cause, int weaponID, float zoneBonus);

// The reason to drop the claim, or none when it is plausible.
std::optional<std::string> DamageRejection(const DamageClaim& claim, const DamageWitness& witness,
                                           const kx_GameData& data);

// The weapon named in the kill feed: the catalogue name for shots, bots and explosions, the
// cause's own name for everything else.
std::string WeaponText(const kx_GameData* data, DamageCause cause, int gunID);

}  // namespace skirmish
