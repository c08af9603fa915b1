#pragma once
// Component types of the bots that content files may name.
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

void RegisterBotComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
