#pragma once
// Registers the physics component types for content files.
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform
