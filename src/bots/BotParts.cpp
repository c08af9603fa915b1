/*
 * Forwards a behaviour's requests to the bot's weapon, its health and the bot manager, through
 * handles that Find fills. Until Find has run, or when a part is absent, a call does nothing or
 * returns a neutral answer, so callers need no null checks of their own.
 */
#include "bots/BotParts.h"

#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterHealth.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace skirmish {

void BotParts::Find(platform::SceneObject& bot) {
    m_weapon.Reset(bot.GetComponentInChildren<kx_AIShooterWeapon>(true));
    m_health.Reset(bot.GetComponentInChildren<kx_AIShooterHealth>(true));
}

void BotParts::Fire(FireReason reason) {
    if (kx_AIShooterWeapon* weapon = m_weapon.Get()) weapon->Fire(reason);
}

bool BotParts::IsFiring() const {
    const kx_AIShooterWeapon* weapon = m_weapon.Get();
    return weapon && weapon->isFiring;
}

void BotParts::ClearFiring() {
    if (kx_AIShooterWeapon* weapon = m_weapon.Get()) weapon->isFiring = false;
}

glm::vec3 BotParts::FirePoint(const platform::Transform& bot) const {
    const kx_AIShooterWeapon* weapon = m_weapon.Get();
    return weapon ? weapon->FirePoint().Position() : bot.Position();
}

// Without a health component the result is 0, which a caller cannot tell from a real health of 0.
int BotParts::Health() const {
    const kx_AIShooterHealth* health = m_health.Get();
    return health ? health->Health : 0;
}

std::vector<platform::Transform*> BotParts::OtherBots(const platform::SceneObject& bot, Team team) const {
    const kx_AIMananger* manager = kx_AIMananger::Instance();
    return manager ? manager->GetOtherBots(bot, team) : std::vector<platform::Transform*>{};
}

}  // namespace skirmish
