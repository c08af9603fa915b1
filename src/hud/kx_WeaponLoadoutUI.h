#pragma once
// The HUD's loadout strip: the four carried weapons by icon and name, the one in hand marked
// (bold name, full-bright icon; the others dimmed). Empty slots (a class naming a weapon this
// player does not carry) are shown empty and never selected.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <array>
#include <string>
#include <vector>

namespace skirmish::platform {
class Image;
class Text;
}  // namespace skirmish::platform

namespace skirmish {

class kx_Gun;

class kx_WeaponLoadoutUI : public platform::Component {
public:
    static constexpr int kSlots = 4;

    // One text and one icon per slot, in slot order; any may be missing.
    std::vector<platform::Handle<platform::Text>> SlotTexts;
    std::vector<platform::Handle<platform::Image>> SlotIcons;
    // Opacity of the icons of the slots not in hand.
    static constexpr float kDimmed = 0.45f;

    // The strip of the current scene, or none.
    static kx_WeaponLoadoutUI* Find();

    void SetInitLoadout(const std::array<platform::Handle<kx_Gun>, kSlots>& guns);
    void ChangeWeapon(int slot);
    void ReplaceSlot(int slot, const kx_Gun* gun);

    // What the strip shows: the weapon name and icon of a slot ("" when empty) and the marked slot.
    const std::string& SlotName(int slot) const;
    const std::string& SlotIcon(int slot) const;
    int Selected() const { return m_selected; }

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Refresh();
    void Fill(int slot, const kx_Gun* gun);

    std::array<std::string, kSlots> m_names;
    std::array<std::string, kSlots> m_icons;
    int m_selected = 0;
};

}  // namespace skirmish
