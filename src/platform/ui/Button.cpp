/*
 * Checks interactability inside Press, so taps and direct calls obey the same rule.
 */
#include "platform/ui/Button.h"

namespace skirmish::platform {

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Raise();
}

}  // namespace skirmish::platform
