/*
 * Writes the weapon readout of the local HUD. UpdateWeaponState turns the magazine's fill into a
 * colour through AmmoTextColorGradient and applies it to both ammunition texts, or shows white
 * dashes when there is no magazine. Each text is optional and is skipped when its handle is empty.
 */
#include "hud/kx_PlayerUIBank.h"

#include "platform/core/Fields.h"

#include <fmt/format.h>
#include <glm/common.hpp>

#include <algorithm>

namespace skirmish {

void kx_PlayerUIBank::ReadFields(platform::FieldReader& fields) {
    fields.Read("PlayerUICanvas", PlayerUICanvas);
    fields.Read("PickUpUI", PickUpUI);
    fields.Read("PickUpIconUI", PickUpIconUI);
    fields.Read("AmmoUI", AmmoUI);
    fields.Read("SpeakerIcon", SpeakerIcon);
    fields.Read("AmmoText", AmmoText);
    fields.Read("ClipText", ClipText);
    fields.Read("FireTypeText", FireTypeText);
    fields.Read("PickUpText", PickUpText);
    fields.Read("AmmoEmptyColor", AmmoEmptyColor);
    fields.Read("AmmoFullColor", AmmoFullColor);
}

glm::vec4 kx_PlayerUIBank::AmmoTextColorGradient(float fill) const {
    // A fill of 0.5 with the default colours gives (1, 0.625, 0.6, 1). The clamp keeps a count
    // above the magazine size from overshooting the full colour.
    return glm::mix(AmmoEmptyColor, AmmoFullColor, std::clamp(fill, 0.0f, 1.0f));
}

void kx_PlayerUIBank::UpdateWeaponState(int bulletsLeft, int bulletsPerClip, int numberOfClips,
                                        bool isKnife) {
    platform::Text* ammo = AmmoText.Get();
    platform::Text* clip = ClipText.Get();
    // The knife test comes first: a knife has no magazine to divide by.
    if (isKnife || bulletsPerClip <= 0) {
        if (ammo) {
            ammo->SetText("--");
            // White replaces whatever tint the previous gun left behind.
            ammo->color = glm::vec4(1.0f);
        }
        if (clip) {
            clip->SetText("/ --");
            clip->color = glm::vec4(1.0f);
        }
        return;
    }
    // The casts come before the division: as integers, 15 of 30 would give 0 instead of 0.5.
    const glm::vec4 color =
        AmmoTextColorGradient(static_cast<float>(bulletsLeft) / static_cast<float>(bulletsPerClip));
    if (ammo) {
        ammo->SetText(std::to_string(bulletsLeft));
        ammo->color = color;
    }
    if (clip) {
        clip->SetText(fmt::format("/ {0}", numberOfClips));
        // The reserve text takes the magazine's colour, so it turns red with a low magazine even
        // when many clips remain.
        clip->color = color;
    }
}

void kx_PlayerUIBank::SetFireType(const std::string& text) {
    if (platform::Text* fire = FireTypeText.Get()) fire->SetText(text);
}

}  // namespace skirmish
