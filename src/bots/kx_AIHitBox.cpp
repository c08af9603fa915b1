/*
 * A hit is dropped when AI no longer resolves to a health component; otherwise kHeadDamage
 * replaces the weapon's figure on a head zone, so 35 and 120 both arrive as 100.
 */
#include "bots/kx_AIHitBox.h"

#include "bots/kx_AIShooterHealth.h"
#include "platform/core/Fields.h"

namespace skirmish {

void kx_AIHitBox::ReadFields(platform::FieldReader& fields) {
    fields.Read("isHead", isHead);
}

void kx_AIHitBox::DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int viewID,
                           bool fromBot, Team team) {
    kx_AIShooterHealth* health = AI.Get();
    if (!health) return;
    health->DoDamage(isHead ? kHeadDamage : damage, wn, direction, viewID, fromBot, team, isHead);
}

}  // namespace skirmish
