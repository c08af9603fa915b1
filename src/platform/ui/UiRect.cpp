/*
 * Fills a widget's placement from content fields, with a shortcut for covering the whole parent.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Fields.h"

namespace skirmish::platform {

void UiRect::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

void UiRect::ReadFields(FieldReader& fields) {
    bool stretch = false;
    fields.Read("stretch", stretch);
    // Has to run before the other reads, so that an anchor or offset given beside "stretch"
    // overrides the stretched value.
    if (stretch) Stretch();
    fields.Read("anchorMin", anchorMin);
    fields.Read("anchorMax", anchorMax);
    fields.Read("pivot", pivot);
    fields.Read("anchoredPosition", anchoredPosition);
    fields.Read("sizeDelta", sizeDelta);
}

}  // namespace skirmish::platform
