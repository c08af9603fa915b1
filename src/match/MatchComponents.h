#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

// Component types of the match core that content files may name.
void RegisterMatchComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
