#pragma once
// Registers the navigation component types for content files.
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform
