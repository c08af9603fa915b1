#pragma once
// Who an explosion reaches and how hard, apart from the scene so the numbers can be checked.
#include "match/MatchTypes.h"

namespace skirmish {

// Full damage at the centre falling linearly to 0 at the radius, in whole points; a radius
// of 0 or less reaches nobody.
int BlastFalloff(float explosionDamage, float radius, float distance);

struct BlastVictim {
    bool isLocal = false;   // the local player, who threw or stands near
    Team team = Team::All;  // the player's team
};

struct BlastSource {
    bool oneTeamMode = true;  // free-for-all
    bool fromBot = false;
    Team botTeam = Team::All;
    Team localTeam = Team::All;
    bool selfGrenadeDamage = true;
};

// Whether a player within the radius is hurt at all. A bot's blast spares only the bot's
// team; a player's blast spares the thrower's team-mates and the thrower unless self damage
// is on.
bool BlastHurts(const BlastSource& source, const BlastVictim& victim);

}  // namespace skirmish
