/*
 * Fills the killer panel in one pass each time Show is called. Weapon details come from the game
 * data by gun id, and health from the body in the scene whose object name equals the killer's
 * name. Nothing is refreshed between calls, so the health shown is the figure at the moment of the
 * call. Each widget handle is tested on its own, so a layout may leave some out.
 */
#include "hud/kx_KillCamUI.h"

#include "hud/kx_GameTexts.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "player/kx_PlayerDamageManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skirmish {
void kx_KillCamUI::ReadFields(platform::FieldReader& fields) {
    fields.Read("KillerNameText", KillerNameText);
    fields.Read("KillerHealthText", KillerHealthText);
    fields.Read("GunNameText", GunNameText);
    fields.Read("GunImage", GunImage);
    fields.Read("KillCamSpectatingText", KillCamSpectatingText);
}

void kx_KillCamUI::Show(const std::string& killer, int gunID) {
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data or a known gun, the icon and weapon name are left untouched.
    if (const kx_GunInfo* gun = data ? data->GetWeapon(gunID) : nullptr) {
        if (platform::Image* image = GunImage.Get()) image->sprite = gun->GunIcon;
        if (platform::Text* name = GunNameText.Get()) name->SetText(UpperText(gun->Name));
    }
    if (platform::Text* name = KillerNameText.Get()) name->SetText(killer);
    if (platform::Text* spectating = KillCamSpectatingText.Get())
        spectating->SetText(fmt::format("<size=8>{0}:</size>\n{1}",
                                        UpperText(std::string(kx_GameTexts::Spectating)), killer));
    platform::Text* health = KillerHealthText.Get();
    if (!health) return;
    // Cleared before the search, so a killer with no body in the scene leaves the field blank
    // instead of showing the previous killer's health.
    health->SetText("");
    // Avatars carry their player's nickname as their object's name.
    for (const kx_PlayerDamageManager* body : GetScene().FindObjectsOfType<kx_PlayerDamageManager>()) {
        if (body->Object().Name() != killer) continue;
        // Rounded down to a whole number: 37.8 reads as 37, and 0.5 as 0.
        health->SetText(fmt::format("HEALTH: {0}", static_cast<int>(std::floor(body->health))));
        return;
    }
}

}  // namespace skirmish
