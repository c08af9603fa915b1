#pragma once
// The first-person weapon's animation: draws, hides, fires and reloads the model through the
// animator on the same object and says how long each takes, since the gun's timing rests on
// those lengths. The shell-by-shell reload is run here, one insert clip per shell.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

namespace platform {
class Animator;
}

class kx_Gun;

enum class AnimationType { Animation = 0, Animator = 1 };

class kx_WeaponAnimation : public platform::Component {
public:
    AnimationType m_AnimationType = AnimationType::Animator;
    // Clip names, used as state names with AnimationType::Animation.
    std::string DrawName = "fp_draw";
    std::string TakeOut = "fp_hide";
    std::string SoloFireClip = "fp_fire";
    std::vector<std::string> FireAnimations{"fp_fire"};
    std::string FireAimAnimation = "fp_fire_aimed";
    std::string QuickFireAnim = "fp_fire_quick";
    std::string ReloadName = "fp_reload";
    std::string StartReloadAnim = "fp_reload_start";
    std::string InsertAnim = "fp_reload_insert";
    std::string AfterReloadAnim = "fp_reload_end";
    std::string IdleClip = "fp_idle";
    float FireSpeed = 1.0f;
    float DrawSpeed = 1.0f;
    float HideSpeed = 1.0f;
    float InsertSpeed = 1.0f;
    bool DrawAfterFire = false;
    bool cancelReload = false;

    platform::Handle<kx_Gun> ParentGun;

    float DrawWeapon();
    void HideWeapon();
    float Fire();
    float AimFire();
    float KnifeFire(bool quick);
    float FireGrenade(bool fast);
    void Reload(float reloadTime);
    void SplitReload(float reloadTime, int bullets);
    void CancelReload() { cancelReload = true; }
    float GetDrawLenght() const;
    float GetFirePlusDrawLenght() const;
    // Ends a running shell-by-shell reload and the timed draw after a throw.
    void StopAll();
    // The "ThrowProjectile" event of the throw clip.
    void ThrowProjectile();
    bool IsSplitReloading() const { return m_splitReload.Running(); }

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::Sequence SplitReloadSequence(int bullets);
    // Plays a state (or clip) at `speed`, from its start; returns its length at that speed.
    float PlayState(std::string_view state, std::string_view clip, float speed, float fade = 0.0f);
    float LengthOf(std::string_view state, std::string_view clip, float speed) const;
    std::string_view Pick(std::string_view state, std::string_view clip) const;
    kx_Gun* Gun();
    void HeadAnimation(int state);

    platform::Handle<platform::Animator> m_animator;
    platform::SequenceHandle m_splitReload;
    platform::SequenceHandle m_redraw;
};

}  // namespace skirmish
