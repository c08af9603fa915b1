#pragma once
// Registers the animation component types for content files: Animator, Ragdoll.
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform
