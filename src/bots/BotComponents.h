#pragma once
// Registers the bot component types for content files.
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

void RegisterBotComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
