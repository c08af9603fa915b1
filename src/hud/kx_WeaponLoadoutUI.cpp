/*
 * Keeps a name and an icon for each weapon slot and draws them on the loadout strip.
 * SetInitLoadout, ChangeWeapon and ReplaceSlot change the stored slots or the selection, then call
 * Refresh to rewrite the widgets from them. Fill copies the strings out of the gun, so the strip
 * holds no pointer to it.
 */
#include "hud/kx_WeaponLoadoutUI.h"

#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "weapons/kx_Gun.h"

#include <fmt/format.h>

namespace skirmish {
namespace {

const platform::SceneInstance<kx_WeaponLoadoutUI> g_strip;

bool InRange(int slot) {
    return slot >= 0 && slot < kx_WeaponLoadoutUI::kSlots;
}

}  // namespace

kx_WeaponLoadoutUI* kx_WeaponLoadoutUI::Find() {
    return g_strip.Get();
}

void kx_WeaponLoadoutUI::ReadFields(platform::FieldReader& fields) {
    fields.Read("SlotTexts", SlotTexts);
    fields.Read("SlotIcons", SlotIcons);
}

void kx_WeaponLoadoutUI::Awake() {
    const kx_GameData* data = kx_GameData::Instance();
    // Only a setting that is present and off hides the strip; without game data it stays as it is.
    if (data && !data->ShowWeaponLoadout) Object().SetActive(false);
}

void kx_WeaponLoadoutUI::SetInitLoadout(const std::array<platform::Handle<kx_Gun>, kSlots>& guns) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const kx_Gun* gun = guns[static_cast<std::size_t>(slot)].Get();
        if (!gun) platform::LogWarning("Loadout slot {} is empty; the strip leaves it blank", slot);
        Fill(slot, gun);
    }
    // A new loadout starts with the first slot in hand, even if that slot is empty.
    m_selected = 0;
    Refresh();
}

void kx_WeaponLoadoutUI::ChangeWeapon(int slot) {
    if (!InRange(slot)) return;
    m_selected = slot;
    Refresh();
}

// The replaced slot also becomes the selected one. A null gun blanks it.
void kx_WeaponLoadoutUI::ReplaceSlot(int slot, const kx_Gun* gun) {
    if (!InRange(slot)) return;
    Fill(slot, gun);
    m_selected = slot;
    Refresh();
}

void kx_WeaponLoadoutUI::Fill(int slot, const kx_Gun* gun) {
    m_names[static_cast<std::size_t>(slot)] = gun ? gun->Info.Name : std::string();
    m_icons[static_cast<std::size_t>(slot)] = gun ? gun->Info.GunIcon : std::string();
}

const std::string& kx_WeaponLoadoutUI::SlotName(int slot) const {
    // A static empty string, because the returned reference must outlive the call.
    static const std::string none;
    return InRange(slot) ? m_names[static_cast<std::size_t>(slot)] : none;
}

const std::string& kx_WeaponLoadoutUI::SlotIcon(int slot) const {
    static const std::string none;
    return InRange(slot) ? m_icons[static_cast<std::size_t>(slot)] : none;
}

void kx_WeaponLoadoutUI::Refresh() {
    for (int slot = 0; slot < kSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        const std::string& name = m_names[at];
        // An empty slot never counts as in hand, so it gets neither bold tags nor full opacity.
        const bool inHand = slot == m_selected && !name.empty();
        // The scene may supply fewer widgets than kSlots; the size test skips the missing ones.
        if (platform::Text* text = at < SlotTexts.size() ? SlotTexts[at].Get() : nullptr)
            text->SetText(inHand ? fmt::format("<b>{}</b>", name) : name);
        if (platform::Image* icon = at < SlotIcons.size() ? SlotIcons[at].Get() : nullptr) {
            icon->sprite = m_icons[at];
            // No picture, no box: a plain rectangle would stand for the weapon.
            icon->Object().SetActive(!m_icons[at].empty());
            icon->color.a = inHand ? 1.0f : kDimmed;
        }
    }
}

}  // namespace skirmish
