/*
 * Declares the one function that registers the HUD's component types.
 */
#pragma once
#include "platform/core/ComponentRegistry.h"

namespace skirmish {

void RegisterHudComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
