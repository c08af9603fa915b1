#pragma once
// The local player's own HUD elements: health, ammunition, fire mode, the pick-up prompt and
// the speaker icon. The hub finds it below the HUD on first use.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <glm/vec4.hpp>

#include <string>

namespace skirmish {

class kx_PlayerUIBank : public platform::Component {
public:
    platform::Handle<platform::SceneObject> PlayerUICanvas;
    platform::Handle<platform::SceneObject> PickUpUI;
    platform::Handle<platform::SceneObject> PickUpIconUI;
    platform::Handle<platform::SceneObject> AmmoUI;
    platform::Handle<platform::SceneObject> SpeakerIcon;
    platform::Handle<platform::Text> AmmoText;
    platform::Handle<platform::Text> ClipText;
    platform::Handle<platform::Text> FireTypeText;
    platform::Handle<platform::Text> PickUpText;
    // The ammunition text's colour from an empty magazine to a full one.
    glm::vec4 AmmoEmptyColor{1.0f, 0.25f, 0.2f, 1.0f};
    glm::vec4 AmmoFullColor{1.0f};

    // The readout of the weapon in hand. A knife has no magazine and shows dashes.
    void UpdateWeaponState(int bulletsLeft, int bulletsPerClip, int numberOfClips, bool isKnife);
    // The gun in hand (kx_Gun): its magazine, reserve and type.
    template <typename Gun>
    void UpdateWeaponState(const Gun& gun) {
        UpdateWeaponState(gun.bulletsLeft, gun.bulletsPerClip, gun.numberOfClips,
                          gun.Info.Type == GunType::Knife);
    }
    void SetFireType(const std::string& text);
    glm::vec4 AmmoTextColorGradient(float fill) const;

    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
