#pragma once
// Component types of the watching cameras (kill cam and spectator camera).
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

void RegisterCameraComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
