#pragma once
// Registers the widget components under the names content files use:
// UiRect, Canvas, Text, Image, OpacityGroup, Button, Toggle, ToggleGroup, Slider,
// InputField, Dropdown, ListContainer.
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform
