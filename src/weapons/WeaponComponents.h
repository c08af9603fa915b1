#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

// Component types of bullets, projectiles, blasts and the object pool that content files may name.
void RegisterWeaponComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
