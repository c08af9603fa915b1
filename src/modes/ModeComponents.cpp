/*
 * Binds the two type names that content files may use to the mode component classes.
 */
#include "modes/ModeComponents.h"

#include "modes/kx_FlagInfo.h"
#include "modes/kx_GameModeObject.h"

namespace skirmish {

void RegisterModeComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_GameModeObject>("kx_GameModeObject");
    registry.Register<kx_FlagInfo>("kx_FlagInfo");
}

}  // namespace skirmish
