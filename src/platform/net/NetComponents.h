#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

// Component types of the realtime service that content files may name ("NetworkView").
void RegisterNetComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform
