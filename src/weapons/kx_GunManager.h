#pragma once
// The local player's first-person weapons: the four-slot loadout of the chosen class, exactly
// one weapon in hand, timed switches with a put-away delay, the quick knife and grenade, the
// drop of the held weapon and the taking of weapons picked up from the ground.
#include "match/EventRecords.h"
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "weapons/kx_Gun.h"

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <vector>

namespace skirmish::platform {
class Animator;
class AudioSource;
class Transform;
}  // namespace skirmish::platform

namespace skirmish {

class kx_PickGunManager;

// Catalogue ids of one class's weapons, in slot order.
struct PlayerClassLoadOut {
    int primary = 0;
    int secondary = 1;
    int Special = 2;
    int Knife = 3;
};

class kx_GunManager : public kx_Tickable {
public:
    static constexpr int kSlots = 4;
    static constexpr int kSpecialSlot = 2;
    static constexpr int kKnifeSlot = 3;

    std::vector<platform::Handle<kx_Gun>> AllGuns;
    std::array<platform::Handle<kx_Gun>, kSlots> PlayerEquip;
    PlayerClassLoadOut m_AssaultClass;
    PlayerClassLoadOut m_EngineerClass;
    PlayerClassLoadOut m_ReconClass;
    PlayerClassLoadOut m_SupportClass;
    int m_Current = 0;
    platform::Handle<kx_Gun> CurrentGun;
    float SwichTime = 1.0f;
    float PickUpTime = 2.5f;
    bool CanSwich = false;
    platform::Handle<platform::Animator> HeadAnimator;
    platform::Handle<platform::SceneObject> TrowPoint;
    std::string SwitchFireAudioClip;
    platform::Handle<platform::AudioSource> ASource;
    platform::Handle<kx_PickGunManager> PUM;
    int PreviousGun = -1;
    bool isFastFire = false;

    kx_Gun* GetCurrentWeapon() const;
    int GetCurrentGunID() const;
    // To the next or previous filled slot, wrapping around; nothing while a switch, a take or a
    // quick action runs. Returns the slot now current.
    int SwitchNext();
    int SwitchPrevious();
    // The timed switch to `slot` when it holds a weapon and is not the current one.
    bool SwitchTo(int slot);
    void TakeWeapon(kx_Gun* t_weapon);
    void BlockAllWeapons();
    void ThrwoCurrent(bool AutoDestroy);
    void PickUpGun(const kx_OnPickUpInfo& e);
    void HeadAnimation(int state, float speed);
    kx_Gun* GetGunOnListById(int id) const;
    bool Carries(int gunId) const {
        for (const auto& gun : PlayerEquip) {
            if (gun && gun->GunID == gunId) return true;
        }
        return false;
    }
    // The quick knife stroke and the quick grenade throw; false when they may not start.
    bool QuickKnife();
    bool QuickGrenade();
    // The weapon in `slot`, none for an empty slot or a slot out of range.
    kx_Gun* Slot(int slot) const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    const PlayerClassLoadOut& ClassLoadOut() const;
    void FillLoadout();
    int FilledFrom(int slot, int step) const;
    void InputControl();
    bool QuickAction(int slot);
    void OnReturnWeapon();
    void ChangeGun(int IDfrom, int newID);
    static void AddAmmo(kx_Gun& gun, const kx_OnPickUpInfo& e);
    void TakePicked(kx_Gun& picked, int slot, bool replace, int previousId, const std::array<int, 2>& info);
    void DeactivateAll();
    void PlayHead(const char* state);
    glm::vec3 ThrowPosition() const;

    platform::SequenceHandle m_switch;
    platform::Subscription<const kx_OnPickUpInfo&> m_pickUp;
};

}  // namespace skirmish
