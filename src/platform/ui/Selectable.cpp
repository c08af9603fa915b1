/*
 * Works out whether a control can be used on every call and stores no result, so a changed switch
 * counts at once.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiLayout.h"

namespace skirmish::platform {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && EffectiveInteractable(Object());
}

void Selectable::ReadFields(FieldReader& fields) {
    fields.Read("interactable", interactable);
}

}  // namespace skirmish::platform
