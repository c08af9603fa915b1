// Set-up, drawing and putting away, the read-only properties, ammunition pick-ups, the fire
// mode and the HUD. Firing, reloading and aiming live in kx_GunFire.cpp, kx_GunReload.cpp and
// kx_GunAim.cpp.
#include "weapons/kx_Gun.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UIReferences.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_SyncWeapon.h"
#include "player/kx_TouchHelper.h"
#include "view/WeaponModels.h"
#include "weapons/kx_AutoWeaponFire.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_Recoil.h"
#include "weapons/kx_WeaponAnimation.h"

#include <fmt/format.h>

namespace skirmish {

using platform::SceneObject;
using platform::Transform;

// These are the types ChangeTypeFire can switch between. Setup uses the same test to decide
// whether a chosen mode may survive a refill.
bool IsFireModeType(GunType type) {
    return type == GunType::Machinegun || type == GunType::Burst || type == GunType::Pistol;
}

namespace {

constexpr float kLongRest = 1000.0f;

// Searching from the root finds companions that sit outside this gun's own branch of the
// hierarchy.
template <typename T>
T* BelowRoot(Transform& from) {
    return from.Root().Object().template GetComponentInChildren<T>(true);
}

// The eye the player aims with: the highest camera above the gun (the weapon camera sits
// under it).
platform::Camera* EyeAbove(const Transform& from) {
    // Each camera found further up overwrites the previous one, so the last match is the highest.
    // The walk starts at the parent, so a camera on the gun itself is not considered.
    platform::Camera* eye = nullptr;
    for (const Transform* t = from.Parent(); t; t = t->Parent()) {
        if (auto* camera = t->Object().GetComponent<platform::Camera>()) eye = camera;
    }
    return eye;
}

}  // namespace

void kx_Gun::ReadFields(platform::FieldReader& fields) {
    fields.Read("GunID", GunID);
    fields.Read("TakeSound", TakeSound);
    fields.Read("FireSound", FireSound);
    fields.Read("DryFireSound", DryFireSound);
    fields.Read("ReloadSound", ReloadSound);
    fields.Read("ReloadSound2", ReloadSound2);
    fields.Read("ReloadSound3", ReloadSound3);
    fields.Read("DelaySource", DelaySource);
    fields.Read("SoundReloadByAnim", SoundReloadByAnim);
    fields.Read("BulletName", BulletName);
    fields.Read("grenade", grenade);
    fields.Read("muzzleFlash", muzzleFlash);
    fields.Read("muzzlePoint", muzzlePoint);
    fields.Read("shell", shell);
    fields.Read("shellPoint", shellPoint);
    fields.Read("OnAmmoLauncher", OnAmmoLauncher);
    fields.Read("ThrowByAnimation", ThrowByAnimation);
    fields.Read("AimPosition", AimPosition);
    fields.Read("useSmooth", useSmooth);
    fields.Read("AimSmooth", AimSmooth);
    fields.Read("AimFog", AimFog);
    fields.Read("AimSwayAmount", AimSwayAmount);
    fields.Read("ShakeIntense", ShakeIntense);
    fields.Read("CanAuto", CanAuto);
    fields.Read("CanSemi", CanSemi);
    fields.Read("CanSingle", CanSingle);
    fields.Read("pelletsPerShot", pelletsPerShot);
    fields.Read("delayForSecondFireSound", delayForSecondFireSound);
    fields.Read("roundsPerBurst", roundsPerBurst);
    fields.Read("lagBetweenShots", lagBetweenShots);
    fields.Read("DelayFire", DelayFire);
    fields.Read("impactForce", impactForce);
    fields.Read("bulletSpeed", bulletSpeed);
    fields.Read("AutoReload", AutoReload);
    fields.Read("SplitReloadAnimation", SplitReloadAnimation);
    fields.Read("bulletsPerClip", bulletsPerClip);
    fields.Read("numberOfClips", numberOfClips);
    fields.Read("maxNumberOfClips", maxNumberOfClips);
    fields.Read("baseSpread", baseSpread);
    fields.Read("maxSpread", maxSpread);
    fields.Read("spreadPerSecond", spreadPerSecond);
    fields.Read("decreaseSpreadPerSec", decreaseSpreadPerSec);
    fields.Read("RecoilAmount", RecoilAmount);
    fields.Read("RecoilSpeed", RecoilSpeed);
    fields.Read("BlockAimFoV", BlockAimFoV);
    fields.Read("Model", Model);
    fields.Read("SleeveTeam", SleeveTeam);
    // Both values are used as counts: the reserve is multiplied and divided by bulletsPerClip, so
    // zero would wipe out the reserve in Setup.
    if (bulletsPerClip < 1) fields.Fail("bulletsPerClip", "a magazine holds at least one round");
    if (pelletsPerShot < 1) fields.Fail("pelletsPerShot", "a shot has at least one pellet");
}

void kx_Gun::Awake() {
    kx_Tickable::Awake();
    Initialized();
}

// Runs once, from Awake or from the first OnEnable, whichever comes first. AmmoType must be known
// before Setup, which converts the reserve by it, and isInitialized is set last because Setup
// reads it to tell the first run from a refill.
void kx_Gun::Initialized() {
    if (isInitialized) return;
    Transform& self = GetTransform();
    m_sync = BelowRoot<kx_SyncWeapon>(self);
    m_recoil = BelowRoot<kx_Recoil>(self);
    // Looked up before a source is added below, so the lookup cannot pick up the one meant for
    // firing.
    m_source = Object().GetComponent<platform::AudioSource>();
    if (!m_fireSource) {
        auto& source = Object().AddComponent<platform::AudioSource>();
        source.playOnAwake = false;
        source.spatialBlend = 0.0f;
        m_fireSource = source;
    }
    if (!m_source) m_source = m_fireSource;
    // The hands go on before the layer is set recursively, so that anything added beneath this gun
    // receives the weapon layer too.
    if (platform::SceneObject* model = Model.Get()) AddFirstPersonHands(model->GetTransform(), SleeveTeam);
    // Drawn by the weapon camera only, over the world.
    Object().SetLayerRecursively(platform::layers::Weapon);
    // Keeps the configured spreads, so that later changes to baseSpread and maxSpread have a value
    // to return to.
    DefaultSpreat = baseSpread;
    DefaultMaxSpread = maxSpread;
    if (const kx_GameData* data = kx_GameData::Instance()) AmmoType = data->AmmoType;
    Setup(false);
    spread = baseSpread;
    // Rested since long before the match: the first shot or throw is never held back.
    nextFireTime = Now() - kLongRest;
    isInitialized = true;
}

// Fills the magazine, takes the rest pose and field of view, and copies the catalogue entry.
// Passing false also converts the reserve, so a second call with false would multiply
// numberOfClips again.
void kx_Gun::Setup(bool initial) {
    bulletsLeft = bulletsPerClip;
    DefaultPos = GetTransform().LocalPosition();
    CurrentPos = DefaultPos;
    if (!m_playerCamera) m_playerCamera = EyeAbove(GetTransform());
    if (platform::Camera* eye = m_playerCamera.Get()) {
        // The weapon camera is expected on the first child of the player camera; without children,
        // or without a camera there, the handle stays empty.
        const auto& children = eye->GetTransform().Children();
        m_weaponCamera =
            children.empty() ? nullptr : children.front()->Object().GetComponent<platform::Camera>();
        // DefaultFog holds a field of view in spite of its name. DisableWeapon and OnDisable put
        // it back on the camera.
        DefaultFog = eye->fieldOfView;
        CurrentFog = DefaultFog;
    }
    // In Bullets mode the reserve is counted in rounds: 4 clips of 30 become 120. In Clips mode it
    // remains a number of magazines.
    if (!initial && AmmoType == AmmunitionType::Bullets) numberOfClips *= bulletsPerClip;
    CanAim = true;
    if (const kx_GameData* data = kx_GameData::Instance()) {
        if (const kx_GunInfo* entry = data->GetWeapon(GunID)) {
            // The fire mode is this gun's own choice and outlives a refill.
            const GunType chosen = Info.Type;
            // On the first run Info.Type is not yet a player's choice, so the catalogue's type is
            // taken. Later the mode is kept only if both the old and the catalogue type can be
            // switched.
            const bool keepMode = isInitialized && IsFireModeType(chosen) && IsFireModeType(entry->Type);
            Info = *entry;
            if (keepMode) Info.Type = chosen;
        } else {
            platform::LogWarning("Gun {}: weapon id {} is not in the catalogue", Object().Name(), GunID);
        }
    }
}

void kx_Gun::OnEnable() {
    kx_Tickable::OnEnable();
    if (!isInitialized) Initialized();
    if (platform::AudioSource* source = m_source.Get(); source && !TakeSound.empty())
        source->PlayOneShot(TakeSound);
    // Blocks firing until the draw is done. This must come before DrawWeapon, which sets CanFire
    // back to true at once when there is no animation.
    CanFire = false;
    UpdateUI();
    DrawWeapon();
    Subscribe();
    SetFireTypeName();
}

void kx_Gun::DrawWeapon() {
    if (kx_WeaponAnimation* animation = Animation()) {
        // The animation returns how long the draw takes, and the gun becomes usable only after
        // that delay. StopGunSequences in OnDisable comes into play if the gun is put away first.
        After(animation->DrawWeapon(), [this] { DrawComplete(); });
        return;
    }
    CanAim = CanFire = true;
    if (inReloadMode) Reload(0.2f);
}

void kx_Gun::DrawComplete() {
    CanAim = CanFire = true;
    // A reload that was cut short by putting the gun away is started again now.
    if (inReloadMode) Reload(0.2f);
}

// Begins putting the gun away while the object is still enabled. A running reload is recorded
// before sequences are stopped, so the next draw can resume it. With isFastKill the sequences are
// left running here, and OnDisable stops them.
void kx_Gun::DisableWeapon(bool isFastKill) {
    CanAim = false;
    if (ReloadRunning()) inReloadMode = true;
    CanFire = false;
    if (kx_WeaponAnimation* animation = Animation()) animation->HideWeapon();
    HeadAnimation(0, 1.0f);
    if (platform::Camera* eye = m_playerCamera.Get()) eye->fieldOfView = DefaultFog;
    if (!isFastKill) StopGunSequences();
}

void kx_Gun::OnDisable() {
    Unsubscribe();
    isAimed = false;
    // Repeated here because the object can be disabled without DisableWeapon, and the camera would
    // otherwise keep the aiming zoom.
    if (platform::Camera* eye = m_playerCamera.Get()) eye->fieldOfView = DefaultFog;
    // Must be tested before StopGunSequences, otherwise the interrupted reload might no longer be
    // seen as running and would not resume on the next draw.
    if (ReloadRunning()) {
        isReloading = false;
        inReloadMode = true;
    }
    StopGunSequences();
    // Actions cut short must not block the weapon when it comes back.
    isBursting = false;
    grenadeFired = false;
    m_quickThrow = false;
    alreadyKnife = false;
    isFiring = false;
    kx_Tickable::OnDisable();
}

// The animation component runs sequences of its own, so stopping only this gun's would leave those
// going.
void kx_Gun::StopGunSequences() {
    StopAllSequences();
    if (kx_WeaponAnimation* animation = Animation()) animation->StopAll();
}

// The callbacks capture this, so the subscriptions last only from OnEnable to OnDisable. That also
// keeps a gun that is put away from reacting to fire clicks or ammunition kits.
void kx_Gun::Subscribe() {
    m_kitAmmo = platform::Subscription<int, int, int>(
        kx_EventHandler::OnKitAmmo(),
        [this](int bullets, int clips, int projectiles) { OnPickUpAmmo(bullets, clips, projectiles); });
    m_roundEnd = platform::Subscription<>(kx_EventHandler::OnRoundEnd(), [this] { OnRoundEnd(); });
    m_fireClick = platform::Subscription<>(kx_TouchHelper::OnFireClick(), [this] { OnFire(); });
    m_reloadClick = platform::Subscription<>(kx_TouchHelper::OnReload(), [this] { OnReload(); });
}

void kx_Gun::Unsubscribe() {
    m_kitAmmo.Reset();
    m_roundEnd.Reset();
    m_fireClick.Reset();
    m_reloadClick.Reset();
}

void kx_Gun::OnUpdate() {
    // After the round ends, input, aiming, state sync and spread all stop together.
    if (!m_enable) return;
    const float dt = FrameTime();
    InputUpdate();
    Aim(dt);
    SyncState();
    UpdateSpread();
    if (Info.Type == GunType::Grenade) GrenadeModelVisibility();
}

void kx_Gun::OnRoundEnd() {
    m_enable = false;
}

// Read-only properties.

bool kx_Gun::m_CanFire() const {
    return bulletsLeft >= 1 && CanFire && !isReloading && FireWhileRun();
}

bool kx_Gun::FireWhileRun() const {
    // The game-wide setting wins over the player's state. With no controller the player counts as
    // not running, so firing is allowed.
    const kx_GameData* data = kx_GameData::Instance();
    if (data && data->CanFireWhileRunning) return true;
    const kx_FirstPersonController* controller = Controller();
    return !controller || controller->State != PlayerState::Running;
}

bool kx_Gun::m_CamAim() const {
    const kx_FirstPersonController* controller = Controller();
    return CanAim && (!controller || controller->State != PlayerState::Running);
}

bool kx_Gun::m_CanReload() const {
    const kx_FirstPersonController* controller = Controller();
    const bool running = controller && controller->State == PlayerState::Running;
    // Refused with a full magazine, an empty reserve, while running or during another reload.
    if (bulletsLeft >= bulletsPerClip || numberOfClips < 1 || running || ReloadRunning()) return false;
    // A knife passes only until the clock goes beyond nextFireTime; other types have no such
    // limit.
    return Info.Type != GunType::Knife || Now() <= nextFireTime;
}

// Here nextFireTime is the start of the wait, not its end. With a value of 10.0 and a FireRate of
// 0.5, the result turns true just after 10.5.
bool kx_Gun::FireRatePassed() const {
    return Now() - nextFireTime > Info.FireRate;
}

float kx_Gun::BaseSpread() const {
    // Crouching halves the spread: a base of 2.0 gives 1.0.
    return IsCrouching() ? baseSpread * 0.5f : baseSpread;
}

// Turns a reserve counted in rounds into whole magazines, rounding down: 95 rounds at 30 per
// magazine give 3. The test avoids dividing by zero.
int kx_Gun::GetCompactClips() const {
    return bulletsPerClip > 0 ? numberOfClips / bulletsPerClip : 0;
}

bool kx_Gun::IsCrouching() const {
    const kx_FirstPersonController* controller = Controller();
    return controller && controller->Crounching;
}

// Ammunition.

void kx_Gun::OnPickUpAmmo(int bullets, int t_clips, int projectiles) {
    if (Info.Type == GunType::Knife) return;
    // Only t_clips counts in this mode, and the sum is capped: 3 held plus 4 found with a maximum
    // of 5 gives 5. A reserve already at or above the maximum is left alone.
    if (AmmoType == AmmunitionType::Clips) {
        if (numberOfClips < maxNumberOfClips)
            numberOfClips = std::min(numberOfClips + t_clips, maxNumberOfClips);
    } else if (Info.Type == GunType::Grenade) {
        // Grenades take only the projectiles of a kit; its bullets and clips are ignored.
        numberOfClips += projectiles;
        ShowNotice(fmt::format("+{0} {1}", projectiles, Info.Name));
    } else {
        // The reserve is in rounds here, so clips are converted first: 2 clips of 30 plus 15 loose
        // bullets add 75. No maximum applies in this mode.
        const int added = bulletsPerClip * t_clips + bullets;
        numberOfClips += added;
        ShowNotice(fmt::format("+{0} {1} Bullets", added, Info.Name));
    }
    UpdateUI();
}

std::string kx_Gun::AmmoText() const {
    // The knife has no magazine to show.
    if (Info.Type == GunType::Knife) return {};
    // The second number is rounds or magazines, depending on AmmoType.
    return fmt::format("{} / {}", bulletsLeft, numberOfClips);
}

void kx_Gun::UpdateUI() {
    kx_UIReferences* hud = kx_UIReferences::Instance();
    // The HUD or its player bank may be absent, in which case the update is skipped.
    if (kx_PlayerUIBank* bank = hud ? hud->PlayerBank() : nullptr) bank->UpdateWeaponState(*this);
}

void kx_Gun::ShowNotice(const std::string& text) {
    // Stored even when there is no HUD to show it.
    LastNotice = text;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) kx_UIReferences::SetText(hud->NoticeText, text);
}

// Fire mode.

void kx_Gun::ChangeTypeFire() {
    // Cycles Pistol, Machinegun, Burst and back to Pistol. CanSingle permits Pistol, CanAuto
    // permits Machinegun and CanSemi permits Burst. A mode that is not permitted is skipped, so a
    // Pistol with only CanSemi set goes straight to Burst, and the type stays as it is if neither
    // other mode is allowed.
    GunType next = Info.Type;
    switch (Info.Type) {
        case GunType::Burst:
            next = CanSingle ? GunType::Pistol : CanAuto ? GunType::Machinegun : GunType::Burst;
            break;
        case GunType::Pistol:
            next = CanAuto ? GunType::Machinegun : CanSemi ? GunType::Burst : GunType::Pistol;
            break;
        case GunType::Machinegun:
            next = CanSemi ? GunType::Burst : CanSingle ? GunType::Pistol : GunType::Machinegun;
            break;
        // Types outside the cycle keep their type, and the HUD label needs no refresh.
        default:
            return;
    }
    Info.Type = next;
    SetFireTypeName();
}

// The label groups types by how they fire, so shotguns and snipers share the single text with
// pistols, while Burst shows the semi text. Types without a fire mode, such as the knife and
// grenade, show dashes.
std::string_view kx_Gun::FireTypeName() const {
    switch (Info.Type) {
        case GunType::Shotgun:
        case GunType::Sniper:
        case GunType::Pistol:
            return kx_GameTexts::FireTypeSingle;
        case GunType::Machinegun:
            return kx_GameTexts::FireTypeAuto;
        case GunType::Burst:
            return kx_GameTexts::FireTypeSemi;
        default:
            return "--";
    }
}

void kx_Gun::SetFireTypeName() {
    kx_UIReferences* hud = kx_UIReferences::Instance();
    if (kx_PlayerUIBank* bank = hud ? hud->PlayerBank() : nullptr)
        bank->SetFireType(std::string(FireTypeName()));
}

// Companions and clocks.

kx_WeaponAnimation* kx_Gun::Animation() {
    // The result is cached, but an empty handle triggers a new search, so an animation component
    // that was replaced or added later is still found. Callers must accept null.
    if (!m_animationLooked || !m_animation) {
        m_animation = Object().GetComponentInChildren<kx_WeaponAnimation>(true);
        m_animationLooked = true;
    }
    return m_animation.Get();
}

kx_FirstPersonController* kx_Gun::Controller() const {
    // Looks only at the root object itself, and on each call, so the answer follows the gun if it
    // is moved under another player. Callers must handle null.
    return GetTransform().Root().Object().GetComponent<kx_FirstPersonController>();
}

void kx_Gun::HeadAnimation(int state, float speed) {
    // The camera's head animation belongs to the weapon manager above this gun.
    if (kx_GunManager* manager = Object().GetComponentInParent<kx_GunManager>())
        manager->HeadAnimation(state, speed);
}

bool kx_Gun::HasAutoFire() const {
    return kx_AutoWeaponFire::Active() != nullptr;
}

bool kx_Gun::AutoFireWants() const {
    // With no active assist there is no wish to fire, so the result is false.
    kx_AutoWeaponFire* assist = kx_AutoWeaponFire::Active();
    return assist && assist->Fire();
}

void kx_Gun::PlayHeadState(std::string_view state) {
    // The head animator sits above the player camera, when the player has one.
    platform::Camera* eye = m_playerCamera.Get();
    if (!eye) return;
    // The state is checked first because head animators need not contain every state; a missing
    // one is ignored. Playing from 0 restarts the state even if it is already running.
    if (auto* head = eye->Object().GetComponentInParent<platform::Animator>();
        head && head->HasState(-1, state)) {
        head->Play(state, -1, 0.0f);
    }
}

// Fire-rate and reload checks compare against this runtime clock, so values stored in nextFireTime
// must come from it too.
float kx_Gun::Now() const {
    return static_cast<float>(GetRuntime().Time());
}

float kx_Gun::FrameTime() const {
    return GetRuntime().DeltaTime();
}

}  // namespace skirmish
