#pragma once
// A bot's health as bullets, blasts and fire areas reach it. The bot side fills in how the
// damage is taken; weapons only need these calls.
#include "match/EventRecords.h"
#include "match/MatchTypes.h"
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace skirmish {

class kx_AIShooterHealth : public platform::Component {
public:
    // One hit: `wn` is the weapon name ("[Explode]" for a blast), `vi` the network view credited.
    virtual void DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int vi, bool fromBot,
                          Team team, bool ishead) = 0;
    // `damage` now and every `each` seconds until cancelled.
    virtual void DoRepetingDamage(int damage, float each, std::optional<DamageData> info) = 0;
    virtual void CancelRepetingDamage() = 0;
};

}  // namespace skirmish
