#pragma once
// The touch buttons for the next and previous weapon, with a preview of the weapon in hand. The
// preview follows every change of weapon (keys, pick-ups, quick strokes), not only its buttons,
// and stays clear while there is nothing to show.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"

namespace skirmish::platform {
class Button;
class Image;
}  // namespace skirmish::platform

namespace skirmish {

class kx_GameManager;
class kx_GunManager;

class kx_WeaponMobileSwitcher : public platform::Component {
public:
    platform::Handle<platform::Image> PreviewImage;
    platform::Handle<kx_GunManager> GunManager;
    platform::Handle<kx_GameManager> Manager;
    platform::Handle<platform::Button> NextButton;
    platform::Handle<platform::Button> PreviousButton;

    // Like the slot keys, nothing while a switch, a take or a quick action runs.
    void ChangeWeapon(bool forwa);
    void TakeFirst();

    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

    // Seconds after the spawn before the preview shows the first weapon.
    static constexpr float kFirstPreviewDelay = 1.0f;

private:
    void OnLocalPlayerSpawn();
    void ShowIcon(int slot);
    void ShowWeapon(int gunID);

    platform::Subscription<> m_spawn;
    platform::Subscription<int> m_changed;
    platform::Subscription<> m_next;
    platform::Subscription<> m_previous;
};

}  // namespace skirmish
