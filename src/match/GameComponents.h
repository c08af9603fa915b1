#pragma once
// Every component type the game's content may name: the engine layer's and the game's.
#include "platform/core/ComponentRegistry.h"

#include <vector>

namespace skirmish {

std::vector<platform::ComponentRegistrar> AllComponentRegistrars();
void RegisterAllComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
