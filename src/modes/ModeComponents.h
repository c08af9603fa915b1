#pragma once
// Component types of the mode objects (flags and their mode switch).
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

void RegisterModeComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
