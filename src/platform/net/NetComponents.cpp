/*
 * Ties the NetworkView type to its text name in the given registry.
 */
#include "platform/net/NetComponents.h"

#include "platform/net/NetworkView.h"

namespace skirmish::platform {

void RegisterNetComponents(ComponentRegistry& registry) {
    registry.Register<NetworkView>("NetworkView");
}

}  // namespace skirmish::platform
