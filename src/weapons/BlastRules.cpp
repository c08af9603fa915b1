#include "weapons/BlastRules.h"

#include <algorithm>
#include <cmath>

namespace skirmish {

int BlastFalloff(float explosionDamage, float radius, float distance) {
    if (!(radius > 0.0f) || !(explosionDamage > 0.0f) || distance > radius) return 0;
    const float scaled = std::trunc(explosionDamage * (radius - distance) / radius);
    return static_cast<int>(std::clamp(scaled, 0.0f, std::floor(explosionDamage)));
}

bool BlastHurts(const BlastSource& source, const BlastVictim& victim) {
    if (source.fromBot) {
        // The thrower is a bot: in free-for-all it hurts everyone, in teams the other team.
        return source.oneTeamMode || victim.team != source.botTeam;
    }
    if (victim.isLocal) return source.selfGrenadeDamage;
    return source.oneTeamMode || victim.team != source.localTeam;
}

}  // namespace skirmish
