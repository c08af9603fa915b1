#pragma once
// A first-person weapon of the local player: turns the fire, aim and reload buttons into
// shots, keeps the magazine and the reserve, runs reloads, moves the weapon into and out of
// aim, grows and shrinks the spread, kicks the recoil pivot and hands every shot to the
// weapon sync so the other clients replay it. Runs only on the owning client.
#include "match/MatchTypes.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "weapons/BulletData.h"
#include "weapons/kx_GunBase.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

namespace platform {
class AudioSource;
class Camera;
class Transform;
}  // namespace platform

class kx_FirstPersonController;
class kx_Recoil;
class kx_SyncWeapon;
class kx_TouchHelper;
class kx_WeaponAnimation;

// Automatic, burst and single: the firearm types the fire-mode switch moves between.
bool IsFireModeType(GunType type);

class kx_Gun : public kx_GunBase {
public:
    // Authored on each weapon's template.
    std::string TakeSound;
    std::string FireSound;
    std::string DryFireSound;
    std::string ReloadSound;
    std::string ReloadSound2;
    std::string ReloadSound3;
    platform::Handle<platform::AudioSource> DelaySource;
    bool SoundReloadByAnim = false;
    std::string BulletName = "bullet";
    std::string grenade;      // projectile template of a grenade weapon
    std::string muzzleFlash;  // effect template
    platform::Handle<platform::SceneObject> muzzlePoint;
    std::string shell;                                   // effect template
    platform::Handle<platform::SceneObject> shellPoint;  // where shells leave
    std::vector<platform::Handle<platform::SceneObject>> OnAmmoLauncher;
    bool ThrowByAnimation = false;
    glm::vec3 AimPosition{0.0f};
    bool useSmooth = true;
    float AimSmooth = 8.0f;
    float AimFog = 50.0f;
    float AimSwayAmount = 0.01f;
    float ShakeIntense = 0.03f;
    bool CanAuto = true;
    bool CanSemi = true;
    bool CanSingle = true;
    int pelletsPerShot = 10;
    float delayForSecondFireSound = 0.45f;
    int roundsPerBurst = 3;
    float lagBetweenShots = 0.5f;
    float DelayFire = 0.85f;
    int impactForce = 50;
    float bulletSpeed = 200.0f;
    bool AutoReload = true;
    bool SplitReloadAnimation = false;
    int bulletsPerClip = 50;
    int numberOfClips = 5;
    int maxNumberOfClips = 10;
    float baseSpread = 1.0f;
    float maxSpread = 4.0f;
    float spreadPerSecond = 0.2f;
    float decreaseSpreadPerSec = 0.5f;
    float RecoilAmount = 5.0f;
    float RecoilSpeed = 2.0f;
    // The weapon model the hands hold, and the team colour of the sleeves.
    platform::Handle<platform::SceneObject> Model;
    int SleeveTeam = 1;

    // Run-time state.
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    float spread = 1.0f;
    float nextFireTime = 0.0f;
    bool CanFire = false;
    bool CanAim = false;
    bool isReloading = false;
    bool inReloadMode = false;
    bool isBursting = false;
    bool alreadyKnife = false;
    bool grenadeFired = false;
    bool activeGrenade = true;
    bool m_enable = true;
    bool isInitialized = false;
    bool BlockAimFoV = false;
    PlayerFPState FPState = PlayerFPState::Idle;

    // Operations used by the weapon manager, the touch controls and the animation.
    void Initialized();
    void Setup(bool initial);
    void OnFire();
    void OnReload();
    void Reload(float delay);
    void DisableWeapon(bool isFastKill);
    void FastKnifeFire(std::function<void()> callback);
    void FastGrenadeFire(std::function<void()> callback);
    void ThrowGrenade(bool fastFire, bool useDelay);
    void AddBullet(int n);
    void FinishReload();
    void PlayReloadAudio(int part);
    void CancelReloading();
    void SetToAim();
    void OnPickUpAmmo(int bullets, int t_clips, int projectiles);
    void OnRoundEnd();
    void UpdateUI();
    // Key "b": automatic -> semi -> single -> automatic, limited to the modes this gun allows.
    void ChangeTypeFire();

    // Read-only properties.
    bool m_CanFire() const;
    bool FireWhileRun() const;
    bool m_CamAim() const;
    bool m_CanReload() const;
    bool FireRatePassed() const;
    float BaseSpread() const;
    int GetCompactClips() const;

    // A reload waits to start or runs.
    bool ReloadRunning() const;
    // "AUTO", "SEMI", "SINGLE", or "--" for a grenade or the knife.
    std::string_view FireTypeName() const;
    // Magazine and reserve as the HUD shows them; empty for the knife.
    std::string AmmoText() const;
    // The upper-body state for the current flags.
    PlayerFPState CurrentFPState() const;
    // Rounds, pellets included, handed to the pool since creation.
    int ShotsFired() const { return m_shotsFired; }
    // The last ammunition notice shown.
    std::string LastNotice;

    // The camera that aims (the player's), found at set-up.
    platform::Camera* PlayerCamera() const { return m_playerCamera.Get(); }
    // The last bullet or projectile this gun sent.
    platform::SceneObject* InstancedBullet() const { return m_instancedBullet.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    // Firing (kx_GunFire.cpp).
    void InputUpdate();
    void HandleAutoFire(bool fire);
    // One pull of the trigger for the gun's type: a tap of the button, or the aim assist's fire.
    void FireByType(bool fromTap);
    // Resets the clock after a rest; true when a shot is due.
    bool RestartClockAfterRest();
    // Runs `shot` once per due interval; returns how many ran.
    int RunFireClock(const std::function<void()>& shot, bool needsRound = true);
    void MachineGun_Fire();
    void ShotGun_Fire();
    void Sniper_Fire();
    void Burst_Fire();
    platform::Sequence BurstSequence();
    float Knife_Fire(bool quickFire);
    void KnifeHit();
    void GrenadeFire(bool fast);
    platform::Sequence ThrowSequence(bool fastFire, bool useDelay);
    void FireOneProjectile(const glm::vec3& angular);
    void FireOneShot();
    void FillBulletSettings();
    void GetBulletPosition(glm::vec3& position, glm::quat& rotation, glm::vec3& aimPoint) const;
    glm::vec3 MuzzlePosition() const;
    glm::quat ParentRotation() const;
    void PlayFireAudio();
    void DelayFireSound();
    void EjectShell();
    void PlayMuzzleFlash();
    void ReplayEffect(platform::Handle<platform::SceneObject>& kept, const std::string& name,
                      platform::SceneObject* point);
    void Kick();
    void Shake();
    void GrenadeModelVisibility();

    // Reloading (kx_GunReload.cpp).
    platform::Sequence ReloadSequence(float waitTime);
    platform::Sequence ReloadSoundSequence();
    void EndReload();
    int ShellsToLoad() const;
    void PlaySound(const std::string& clip);

    // Aiming and state (kx_GunAim.cpp).
    void Aim(float dt);
    void UpdateSpread();
    void SyncState();

    // Drawing, the HUD and the companions (kx_Gun.cpp).
    void SetFireTypeName();
    void DrawWeapon();
    void DrawComplete();
    bool IsCrouching() const;
    void ShowNotice(const std::string& text);
    void StopGunSequences();

    // The weapon manager's head animation.
    void HeadAnimation(int state, float speed = 1.0f);
    // The weapon manager's head animator state ("Sniper").
    void PlayHeadState(std::string_view state);
    // The scene's aim assist: switched on, and wanting the gun to fire.
    bool HasAutoFire() const;
    bool AutoFireWants() const;

    kx_WeaponAnimation* Animation();
    kx_FirstPersonController* Controller() const;
    void Subscribe();
    void Unsubscribe();
    float Now() const;
    float FrameTime() const;

    platform::Handle<kx_SyncWeapon> m_sync;
    platform::Handle<kx_Recoil> m_recoil;
    platform::Handle<platform::AudioSource> m_source;
    platform::Handle<platform::AudioSource> m_fireSource;
    platform::Handle<platform::Camera> m_playerCamera;
    platform::Handle<platform::Camera> m_weaponCamera;
    platform::Handle<kx_WeaponAnimation> m_animation;
    platform::Handle<platform::SceneObject> m_instancedBullet;
    platform::Handle<platform::SceneObject> m_flashEffect;
    platform::Handle<platform::SceneObject> m_shellEffect;
    bool m_animationLooked = false;
    // The magazine of a whole-magazine reload was taken; a resumed reload does not take another.
    bool m_clipTaken = false;
    // A grenade left the hand since the quick throw began.
    bool m_grenadeThrown = false;
    // A quick throw is under way: its grenade is replaced when the weapon goes, not by a reload.
    bool m_quickThrow = false;
    int m_shotsFired = 0;

    glm::vec3 DefaultPos{0.0f};
    glm::vec3 CurrentPos{0.0f};
    float DefaultFog = 60.0f;
    float CurrentFog = 60.0f;
    float DefaultSpreat = 1.0f;
    float DefaultMaxSpread = 4.0f;
    glm::vec3 firePosition{0.0f};
    glm::quat fireRotation{1.0f, 0.0f, 0.0f, 0.0f};
    BulletData BulletSettings;

    platform::SequenceHandle m_reload;
    platform::Subscription<> m_fireClick;
    platform::Subscription<> m_reloadClick;
    platform::Subscription<> m_roundEnd;
    platform::Subscription<int, int, int> m_kitAmmo;
};

}  // namespace skirmish
