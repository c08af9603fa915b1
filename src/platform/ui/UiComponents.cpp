/*
 * Binds the widget classes to string names in a ComponentRegistry, so that components can be
 * created from content by name.
 */
#include "platform/ui/UiComponents.h"

#include "platform/ui/Button.h"
#include "platform/ui/ButtonIcon.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiRect.h"

namespace skirmish::platform {

// Each name equals its class name, and content files refer to it, so changing a string here breaks
// the files that use the old one. A new widget class needs its include above and a line here.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<UiRect>("UiRect");
    registry.Register<Canvas>("Canvas");
    registry.Register<Text>("Text");
    registry.Register<ButtonIcon>("ButtonIcon");
    registry.Register<Image>("Image");
    registry.Register<OpacityGroup>("OpacityGroup");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<ToggleGroup>("ToggleGroup");
    registry.Register<Slider>("Slider");
    registry.Register<InputField>("InputField");
    registry.Register<Dropdown>("Dropdown");
    registry.Register<ListContainer>("ListContainer");
}

}  // namespace skirmish::platform
