#include "bots/BotComponents.h"

#include "bots/kx_AIAnimation.h"
#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "bots/kx_AIShooterAgent.h"

namespace skirmish {

void RegisterBotComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_AICoverPoint>("kx_AICoverPoint");
    registry.Register<kx_AICovertPointManager>("kx_AICovertPointManager");
    registry.Register<kx_AIShooterAgent>("kx_AIShooterAgent");
    registry.Register<kx_AIAnimation>("kx_AIAnimation");
}

}  // namespace skirmish
