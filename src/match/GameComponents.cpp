/*
 * Gathers the registration functions of the engine layer and the game in one list and runs them on
 * a registry. RegisterAllComponents walks the list in order, so the engine layer's types are
 * registered before the game's.
 */
#include "match/GameComponents.h"

#include "bots/BotComponents.h"
#include "hud/CameraComponents.h"
#include "lobby/LobbyComponents.h"
#include "match/MatchComponents.h"
#include "match/kx_TovoCallbacks.h"
#include "modes/ModeComponents.h"
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavComponents.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"
#include "player/PlayerComponents.h"
#include "weapons/WeaponComponents.h"

namespace skirmish {

// A new group of components needs its header included above and its function added here; otherwise
// RegisterAllComponents does not run it and its types stay unregistered.
std::vector<platform::ComponentRegistrar> AllComponentRegistrars() {
    return {&platform::RegisterUiComponents,
            &platform::RegisterPhysicsComponents,
            &platform::RegisterAnimComponents,
            &platform::RegisterNavComponents,
            &platform::RegisterRenderComponents,
            &platform::RegisterAudioComponents,
            &platform::RegisterNetComponents,
            &RegisterTovoComponents,
            &RegisterMatchComponents,
            &RegisterPlayerComponents,
            &RegisterWeaponComponents,
            &RegisterModeComponents,
            &RegisterCameraComponents,
            &RegisterBotComponents,
            &RegisterLobbyComponents};
}

void RegisterAllComponents(platform::ComponentRegistry& registry) {
    for (platform::ComponentRegistrar registrar : AllComponentRegistrars()) registrar(registry);
}

}  // namespace skirmish
