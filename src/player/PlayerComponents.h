#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

// Component types of the player's body and the touch controls that content files may name.
void RegisterPlayerComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
