/*
 * Binds ten bot component types to string names in the registry it is given, so that content files
 * can ask for them by name.
 */
#include "bots/BotComponents.h"

#include "bots/BotNameTag.h"
#include "bots/BotStandAndFight.h"
#include "bots/kx_AIAnimation.h"
#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterAgent.h"
#include "bots/kx_AIShooterHealth.h"
#include "bots/kx_AIShooterWeapon.h"

namespace skirmish {

void RegisterBotComponents(platform::ComponentRegistry& registry) {
    // The string is what content refers to: changing it breaks files that use the old name, while
    // renaming only the class does not.
    registry.Register<kx_AIMananger>("kx_AIMananger");
    registry.Register<kx_AIShooterWeapon>("kx_AIShooterWeapon");
    registry.Register<kx_AIShooterHealth>("kx_AIShooterHealth");
    registry.Register<kx_AIHitBox>("kx_AIHitBox");
    registry.Register<BotStandAndFight>("BotStandAndFight");
    registry.Register<kx_AIShooterAgent>("kx_AIShooterAgent");
    registry.Register<kx_AIAnimation>("kx_AIAnimation");
    registry.Register<kx_AICoverPoint>("kx_AICoverPoint");
    registry.Register<kx_AICovertPointManager>("kx_AICovertPointManager");
    registry.Register<BotNameTag>("BotNameTag");
}

}  // namespace skirmish
