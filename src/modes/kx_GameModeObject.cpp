/*
 * Sets the object's active state in Awake alone, from the mode ReadFields maps from text, so a
 * later mode change has no effect here.
 */
#include "modes/kx_GameModeObject.h"

#include "platform/core/Fields.h"

namespace skirmish {

void kx_GameModeObject::Awake() {
    Object().SetActive(isRoomReady() && GetGameMode() == m_GameMode);
}

void kx_GameModeObject::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum(
        "m_GameMode", m_GameMode,
        {{"TDM", GameMode::TDM}, {"FFA", GameMode::FFA}, {"CTF", GameMode::CTF}, {"DM", GameMode::DM}});
}

}  // namespace skirmish
