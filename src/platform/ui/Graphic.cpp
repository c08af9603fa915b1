/*
 * Loads a graphic's colour and its pointer flag from its stored fields.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Fields.h"

namespace skirmish::platform {

void Graphic::ReadFields(FieldReader& fields) {
    fields.Read("color", color);
    fields.Read("receivesPointer", receivesPointer);
}

}  // namespace skirmish::platform
