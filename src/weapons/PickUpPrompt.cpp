/*
 * Keeps one handle per runtime to the pick-up on offer and mirrors it in the HUD text. SetPickUp
 * writes the handle, and the touch button's click reads it back to take the weapon.
 */
#include "weapons/PickUpPrompt.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/kx_GameData.h"
#include "platform/core/Handle.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "weapons/kx_GunPickUp.h"

#include <fmt/format.h>

namespace skirmish {
namespace {

const platform::RuntimeLocal<platform::Handle<kx_GunPickUp>> g_shown;

std::string WeaponName(int gunId) {
    const kx_GunInfo* info = kx_GameData::FindWeapon(gunId);
    return info ? info->Name : std::string();
}

}  // namespace

void PickUpPrompt::SetPickUp(bool show, int gunId, kx_GunPickUp* pickup, bool equiped) {
    platform::Handle<kx_GunPickUp>& shown = g_shown.Get();
    if (!show && shown && shown.Get() != pickup) return;
    // Stored before the HUD is looked up, so a scene without the prompt text still remembers the
    // offer.
    shown = show && pickup ? platform::Handle<kx_GunPickUp>(pickup) : platform::Handle<kx_GunPickUp>();
    kx_UIReferences* hud = kx_UIReferences::Instance();
    if (!hud || !hud->PickUpText) return;
    if (show) {
        const std::string_view text =
            equiped ? kx_GameTexts::PickUpWeaponEquipped : kx_GameTexts::PickUpWeapon;
        // The text is chosen at run time, so fmt checks it only here: a placeholder that does not
        // suit one string argument throws.
        kx_UIReferences::SetText(hud->PickUpText, fmt::format(fmt::runtime(text), WeaponName(gunId)));
    }
    hud->PickUpText->Object().SetActive(show);
}

kx_GunPickUp* PickUpPrompt::CacheGunPickUp() {
    return g_shown.Get().Get();
}

void PickUpPrompt::PickUpPressed() {
    kx_GunPickUp* pickup = CacheGunPickUp();
    // A weapon already carried shows a note but cannot be taken by the button.
    if (pickup && !pickup->Equiped) pickup->Pickup();
}

void kx_PickUpButton::OnEnable() {
    if (auto* button = Object().GetComponent<platform::Button>())
        m_click = {button->onClick, [] { PickUpPrompt::PickUpPressed(); }};
}

void kx_PickUpButton::OnDisable() {
    m_click = {};
}

}  // namespace skirmish
