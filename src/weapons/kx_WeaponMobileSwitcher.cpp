/*
 * Steps through the local player's weapons from two touch buttons and keeps a preview picture of
 * the weapon in hand. OnEnable subscribes to spawns, weapon changes and both buttons, and
 * OnDisable drops all four. A spawn looks up the player's gun manager, and after a short delay the
 * first icon is shown. Pictures are set in ShowWeapon, reached by gun id from the change event or
 * by slot through ShowIcon.
 */
#include "weapons/kx_WeaponMobileSwitcher.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_GunManager.h"

namespace skirmish {

void kx_WeaponMobileSwitcher::ReadFields(platform::FieldReader& fields) {
    fields.Read("PreviewImage", PreviewImage);
    fields.Read("NextButton", NextButton);
    fields.Read("PreviousButton", PreviousButton);
}

void kx_WeaponMobileSwitcher::OnEnable() {
    m_spawn = {kx_EventHandler::OnLocalPlayerSpawn(), [this] { OnLocalPlayerSpawn(); }};
    m_changed = {kx_EventHandler::OnChangeWeapon(), [this](int gunID) { ShowWeapon(gunID); }};
    if (platform::Button* next = NextButton.Get()) m_next = {next->onClick, [this] { ChangeWeapon(true); }};
    if (platform::Button* previous = PreviousButton.Get())
        m_previous = {previous->onClick, [this] { ChangeWeapon(false); }};
    // The controls appear with the first body, from inside that spawn's event, which then
    // never reaches this subscription: the body already there is taken now.
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (manager && manager->OurPlayer) OnLocalPlayerSpawn();
}

// Assigning an empty subscription ends the old one, so no event calls into this component while it
// is disabled.
void kx_WeaponMobileSwitcher::OnDisable() {
    m_spawn = {};
    m_changed = {};
    m_next = {};
    m_previous = {};
}

// Runs on each spawn, so that GunManager belongs to the present body; without a player it becomes
// null and the buttons do nothing.
void kx_WeaponMobileSwitcher::OnLocalPlayerSpawn() {
    Manager = kx_GameManager::Instance();
    const kx_GameManager* manager = Manager.Get();
    const platform::SceneObject* player = manager ? manager->OurPlayer.Get() : nullptr;
    GunManager = player ? player->GetComponentInChildren<kx_GunManager>(true) : nullptr;
    After(kFirstPreviewDelay, [this] { TakeFirst(); });
}

void kx_WeaponMobileSwitcher::TakeFirst() {
    if (const kx_GunManager* manager = GunManager.Get()) ShowIcon(manager->m_Current);
}

void kx_WeaponMobileSwitcher::ChangeWeapon(bool forwa) {
    kx_GunManager* manager = GunManager.Get();
    if (!manager || !manager->CanSwich) return;
    // The call itself switches the weapon; its result is the slot whose icon is shown.
    ShowIcon(forwa ? manager->SwitchNext() : manager->SwitchPrevious());
}

void kx_WeaponMobileSwitcher::ShowIcon(int slot) {
    const kx_GunManager* manager = GunManager.Get();
    // An empty slot leaves the preview as it was, whereas an unknown gun id in ShowWeapon clears
    // it.
    if (const kx_Gun* gun = manager ? manager->Slot(slot) : nullptr) ShowWeapon(gun->GunID);
}

void kx_WeaponMobileSwitcher::ShowWeapon(int gunID) {
    platform::Image* preview = PreviewImage.Get();
    if (!preview) return;
    const kx_GunInfo* info = kx_GameData::FindWeapon(gunID);
    preview->sprite = info ? info->GunIcon : std::string();
    // Without a picture the image would be a plain white box.
    preview->color.a = preview->sprite.empty() ? 0.0f : 1.0f;
}

}  // namespace skirmish
