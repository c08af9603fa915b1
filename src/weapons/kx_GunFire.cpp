// Firing: the trigger, the fire clock, bullets, pellets, bursts, the knife and grenades.
#include "weapons/kx_Gun.h"

#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIShooterHealth.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/render/ParticleSystem.h"
#include "player/kx_BodyPart.h"
#include "player/kx_SyncWeapon.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Bullet.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_Projectile.h"
#include "weapons/kx_Recoil.h"
#include "weapons/kx_WeaponAnimation.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace skirmish {

using platform::WaitSeconds;

namespace {

// What the aim ray may strike: not the shooter's own body, the first-person weapon, bullets
// or effects.
constexpr std::uint32_t kAimLayers =
    platform::kDefaultRaycastLayers & ~platform::LayerBit(platform::layers::Player) &
    ~platform::LayerBit(platform::layers::Weapon) & ~platform::LayerBit(platform::layers::Bullet) &
    ~platform::LayerBit(platform::layers::TransparentFX);
constexpr float kAimRayLength = 10000.0f;
constexpr float kAimPointAhead = 100.0f;
// Least distance between the muzzle and the aim ray's hit for a bullet to start at the muzzle;
// nearer hits are shot from the eye.
constexpr float kMuzzleClearance = 5.0f;
constexpr float kKnifeStrokeTime = 0.5f;
constexpr float kShakeDuration = 0.25f;
constexpr float kShakeIntense = 0.03f;

}  // namespace

void kx_Gun::InputUpdate() {
    const kx_GameData* data = kx_GameData::Instance();
    if (data && data->isChating) return;
    const kx_TouchHelper* hub = kx_TouchHelper::Instance();
    const bool fireHeld = hub && hub->FireDown;
    const bool autoFire = data && data->AutoWeaponFire && HasAutoFire();
    // The aim assist replaces the held button: HandleAutoFire writes isFiring itself, which is why
    // the last line of this method leaves the flag alone in that case.
    if (autoFire) {
        HandleAutoFire(AutoFireWants());
    } else if (Info.Type == GunType::Machinegun && fireHeld && m_CanFire()) {
        MachineGun_Fire();
    }
    const bool aims = Info.Type != GunType::Knife && Info.Type != GunType::Grenade;
    if (aims) isAimed = hub && hub->isAim && m_CamAim();
    if (IsFireModeType(Info.Type) && platform::Input::Of(GetRuntime()).GetKeyDown(SDLK_b)) ChangeTypeFire();
    // The knife and grenades are left out because their stroke and throw set and clear isFiring
    // themselves; writing the button state here each frame would overwrite it.
    if (aims && !autoFire) isFiring = fireHeld && m_CanFire();
}

void kx_Gun::HandleAutoFire(bool fire) {
    isFiring = fire;
    if (fire && m_CanFire()) FireByType(false);
}

void kx_Gun::FireByType(bool fromTap) {
    switch (Info.Type) {
        case GunType::Shotgun:
            ShotGun_Fire();
            break;
        case GunType::Machinegun:
            // A tap does nothing: it fires while held.
            if (!fromTap) MachineGun_Fire();
            break;
        case GunType::Pistol:
            MachineGun_Fire();
            break;
        case GunType::Sniper:
            Sniper_Fire();
            break;
        case GunType::Burst:
            // A burst runs over several frames, so a second pull during it must not start another
            // sequence that spends rounds from the same magazine.
            if (!isBursting) Burst_Fire();
            break;
        case GunType::Knife:
            // Held fire waits for the stroke to end; taps only for the fire clock.
            if (fromTap || !alreadyKnife) Knife_Fire(false);
            break;
        case GunType::Grenade:
            // Throws on taps only.
            if (fromTap && !grenadeFired) GrenadeFire(false);
            break;
        default:
            platform::LogWarning("Unknown gun type");
    }
}

void kx_Gun::OnFire() {
    if (!m_enable) return;
    const bool reloading = ReloadRunning();
    if (bulletsLeft <= 0 && !reloading && Info.Type != GunType::Knife && !DryFireSound.empty()) {
        if (platform::AudioSource* source = m_source.Get()) source->PlayOneShot(DryFireSound);
    }
    // These two types can break off a reload to shoot if a round is already loaded. The cancel
    // comes before the m_CanFire test, so that test judges the state after the reload was stopped.
    if (reloading && (Info.Type == GunType::Sniper || Info.Type == GunType::Shotgun) && bulletsLeft >= 1) {
        CancelReloading();
    }
    if (m_CanFire()) FireByType(true);
}

// Keeps a rest from being paid back as a volley. With a rate of 0.1, now at 10.0 and nextFireTime
// at 8.0, the clock moves to one frame before now, so only that frame's shots are owed instead of
// twenty. A clock at 9.95 is within one interval and stays as it is, which preserves the rhythm of
// held fire.
bool kx_Gun::RestartClockAfterRest() {
    const float now = Now();
    if (nextFireTime < now - Info.FireRate) nextFireTime = now - FrameTime();
    return nextFireTime < now;
}

int kx_Gun::RunFireClock(const std::function<void()>& shot, bool needsRound) {
    if (!RestartClockAfterRest()) return 0;
    const float now = Now();
    int fired = 0;
    // A frame longer than the rate owes several shots. With a rate of 0.02 and a 0.05 s frame
    // after a rest, the clock starts at now - 0.05 and the loop fires three times, leaving
    // nextFireTime 0.01 ahead of now.
    while (nextFireTime < now) {
        // A shot needs a round: a slow frame owing several shots stops at an empty magazine.
        if (needsRound && bulletsLeft < 1) {
            Reload(0.2f);
            break;
        }
        shot();
        nextFireTime += Info.FireRate;
        ++fired;
        // A rate of zero would owe endless shots in one frame.
        if (Info.FireRate <= 0.0f) break;
    }
    return fired;
}

// Serves both the held machine gun and the tapped pistol. The shot lowers bulletsLeft itself, and
// RunFireClock reads the new count before each further shot, so the decrement has to stay inside
// the lambda.
void kx_Gun::MachineGun_Fire() {
    RunFireClock([this] {
        FireOneShot();
        if (kx_WeaponAnimation* animation = Animation()) isAimed ? animation->AimFire() : animation->Fire();
        PlayFireAudio();
        --bulletsLeft;
        UpdateUI();
        EjectShell();
        Kick();
        Shake();
        if (!isAimed) PlayMuzzleFlash();
        if (bulletsLeft < 1 && numberOfClips > 0 && AutoReload) Reload(0.2f);
    });
}

void kx_Gun::ShotGun_Fire() {
    RunFireClock([this] {
        // All pellets together cost one round: bulletsLeft drops once after the loop, while each
        // pellet gets its own bullet, sync message and count in m_shotsFired.
        for (int i = 0; i < pelletsPerShot; ++i) FireOneShot();
        DelayFireSound();
        if (kx_WeaponAnimation* animation = Animation()) animation->Fire();
        Shake();
        EjectShell();
        --bulletsLeft;
        UpdateUI();
        Kick();
        if (!isAimed) PlayMuzzleFlash();
        // The delay outlasts the second fire sound: with the default 0.45 s, that sound starts at
        // 0.45 s and the reload is requested with 0.75 s.
        if (bulletsLeft < 1 && numberOfClips > 0 && AutoReload) Reload(delayForSecondFireSound + 0.3f);
    });
}

void kx_Gun::Sniper_Fire() {
    RunFireClock([this] {
        FireOneShot();
        if (kx_WeaponAnimation* animation = Animation()) animation->Fire();
        DelayFireSound();
        --bulletsLeft;
        UpdateUI();
        EjectShell();
        Kick();
        PlayHeadState("Sniper");
        Shake();
        if (!isAimed) PlayMuzzleFlash();
        // As with the shotgun, the reload is held back until after the delayed sound, here by 0.2
        // s: 0.65 s with the default.
        if (bulletsLeft < 1 && numberOfClips > 0 && AutoReload) Reload(delayForSecondFireSound + 0.2f);
    });
}

void kx_Gun::Burst_Fire() {
    StartSequence(BurstSequence());
}

platform::Sequence kx_Gun::BurstSequence() {
    // Leaves before isBursting is set, so a pull that comes too early does not block the next one.
    if (!RestartClockAfterRest()) co_return;
    for (int round = 0; round < roundsPerBurst && bulletsLeft >= 1; ++round) {
        isBursting = true;
        FireOneShot();
        --bulletsLeft;
        Kick();
        EjectShell();
        UpdateUI();
        Shake();
        PlayMuzzleFlash();
        if (kx_WeaponAnimation* animation = Animation()) animation->Fire();
        PlayFireAudio();
        co_await WaitSeconds{lagBetweenShots};
    }
    const float now = Now();
    // The burst has used up time on the clock, so whole intervals are added until the clock
    // reaches now. From 9.9 with a rate of 0.5 and now at 11.5, it goes through 10.4, 10.9 and
    // 11.4 to 11.9. A rate of zero would never get there, hence the break.
    while (nextFireTime < now) {
        nextFireTime += Info.FireRate;
        if (bulletsLeft < 1 && numberOfClips > 0 && AutoReload) Reload(0.2f);
        if (Info.FireRate <= 0.0f) break;
    }
    isBursting = false;
}

// Returns the length of the stroke's animation, which FastKnifeFire uses as its waiting time. The
// result is 0 when the clock allows no stroke or there is no animation.
float kx_Gun::Knife_Fire(bool quickFire) {
    float duration = 0.0f;
    // Capturing duration by reference works because RunFireClock calls the shot before it returns.
    // The false argument at the end switches off the round check, so a knife with no rounds
    // strikes instead of asking for a reload.
    RunFireClock(
        [this, quickFire, &duration] {
            alreadyKnife = isFiring = true;
            After(kKnifeStrokeTime, [this] { alreadyKnife = isFiring = false; });
            KnifeHit();
            if (kx_WeaponAnimation* animation = Animation()) duration = animation->KnifeFire(quickFire);
            if (kx_SyncWeapon* sync = m_sync.Get()) sync->Firing(GunType::Knife, glm::vec3(0.0f));
            PlayFireAudio();
            Kick();
            Shake();
            isFiring = false;
        },
        false);
    return duration;
}

void kx_Gun::KnifeHit() {
    const platform::Camera* eye = m_playerCamera.Get();
    if (!eye) return;
    const platform::Transform& view = eye->GetTransform();
    // The reach is Info.Range measured from the eye, not from the blade, so the stroke lands where
    // the player looks.
    auto hit = platform::PhysicsWorld::Current().Raycast(view.Position(), view.Forward(),
                                                         static_cast<float>(Info.Range), kAimLayers,
                                                         platform::QueryTriggers::Ignore);
    if (!hit) return;
    const glm::vec3 from = GetTransform().Position();
    const std::string& tag = hit->Tag();
    if (tag == kx_BodyPartManager::HitBoxTag) {
        if (auto* zone = hit->Object().GetComponent<kx_BodyPart>()) {
            zone->GetDamage(static_cast<float>(Info.Damage), LocalName(), DamageCause::Player, from, GunID);
        }
    } else if (tag == "AI") {
        platform::NetworkClient* client = Client();
        const Team team = GetTeamEnum(client ? client->LocalPlayer() : nullptr);
        // This view is the network view id and hides the camera transform of the same name inside
        // this branch.
        const int view = kx_GameManager::m_view.Get(GetRuntime());
        // The struck object may carry the health itself or only a hit box; health is tried first,
        // so an object with both is damaged once.
        if (auto* health = hit->Object().GetComponent<kx_AIShooterHealth>()) {
            health->DoDamage(Info.Damage, Info.Name, from, view, false, team, false);
        } else if (auto* box = hit->Object().GetComponent<kx_AIHitBox>()) {
            box->DoDamage(Info.Damage, Info.Name, from, view, false, team);
        }
        if (kx_ObjectPooling* pool = kx_ObjectPooling::Instance()) {
            // Turns the effect's up axis onto the surface normal, so it points away from the
            // struck surface.
            pool->Instantiate("blood", hit->point, glm::rotation(platform::kUp, hit->normal));
        }
    }
}

void kx_Gun::GrenadeFire(bool fast) {
    // Stricter than the bullet clock: a full interval must have passed since nextFireTime, which a
    // throw sets one interval ahead. With a rate of 1, a throw begun at 10.0 sets 11.0, and the
    // next one is accepted only after 12.0.
    if (grenadeFired || Now() - nextFireTime <= Info.FireRate) return;
    // A quick throw skips this test; ThrowSequence checks the hand again before anything is
    // launched.
    if (!fast && bulletsLeft == 0) {
        if (numberOfClips >= 1) Reload(1.0f);
        return;
    }
    // grenadeFired blocks further throws until FireOneProjectile clears it, or ThrowSequence does
    // on finding the hand empty.
    grenadeFired = isFiring = true;
    kx_WeaponAnimation* animation = Animation();
    if (ThrowByAnimation && animation) {
        // ThrowSequence moves the clock only on its timed path, so this branch, which just starts
        // the animation, must do it here.
        nextFireTime = Now() + Info.FireRate;
        animation->FireGrenade(fast);
    } else {
        ThrowGrenade(fast, true);
    }
}

void kx_Gun::ThrowGrenade(bool fastFire, bool useDelay) {
    StartSequence(ThrowSequence(fastFire, useDelay));
}

platform::Sequence kx_Gun::ThrowSequence(bool fastFire, bool useDelay) {
    float duration = 0.0f;
    if (useDelay) {
        nextFireTime = Now() + Info.FireRate;
        kx_WeaponAnimation* animation = Animation();
        duration = animation ? animation->FireGrenade(fastFire) : 0.0f;
        const float draw = fastFire && animation ? animation->GetDrawLenght() : 0.0f;
        // A quick throw also has to draw the weapon first: with DelayFire at 0.85 and a draw of
        // 0.4, the grenade leaves after 1.25 s.
        co_await WaitSeconds{DelayFire + draw};
    }
    // A throw needs a grenade in the hand.
    if (bulletsLeft < 1) {
        // Both flags were set by GrenadeFire before the wait; leaving grenadeFired set would make
        // it refuse each later throw.
        grenadeFired = isFiring = false;
        co_return;
    }
    // One random spin of length 10 goes to both the local projectile and the sync call, so the
    // replayed grenade can tumble the same way.
    const glm::vec3 angular = GetRuntime().Rand().OnUnitSphere() * 10.0f;
    FireOneProjectile(angular);
    --bulletsLeft;
    m_grenadeThrown = true;
    UpdateUI();
    Kick();
    if (kx_SyncWeapon* sync = m_sync.Get())
        sync->FiringGrenade(spread, MuzzlePosition(), ParentRotation(), angular);
    PlayFireAudio();
    isFiring = false;
    if (fastFire || m_quickThrow || bulletsLeft > 0 || numberOfClips < 1 || !AutoReload) co_return;
    // Waits out the rest of the throw animation before reloading: an animation of 1.5 s with
    // DelayFire at 0.85 leaves 0.65 s. Quick throws have already returned, so no draw time enters
    // the sum.
    if (useDelay && duration > DelayFire) co_await WaitSeconds{duration - DelayFire};
    Reload(0.0f);
}

void kx_Gun::FireOneProjectile(const glm::vec3& angular) {
    FillBulletSettings();
    // Cleared ahead of the early returns, so a missing or failed projectile template does not
    // leave throwing blocked.
    grenadeFired = false;
    if (grenade.empty()) return;
    auto made = GetRuntime().Content().Instantiate(grenade, MuzzlePosition(), ParentRotation());
    if (!made) {
        platform::LogWarning("Gun {}: no projectile {}: {}", Info.Name, grenade, made.Error().ToString());
        return;
    }
    platform::SceneObject* thrown = made.Value().Get();
    if (!thrown) return;
    m_instancedBullet = thrown;
    if (auto* body = thrown->GetComponent<platform::Rigidbody>()) body->SetAngularVelocity(angular);
    if (auto* projectile = thrown->GetComponent<kx_Projectile>()) projectile->SetUp(BulletSettings);
}

// Filled again for each shot because aiming and sustained fire change spread and maxSpread between
// shots. Position is that of the transform root, not the muzzle, and LifeTime takes its value from
// Info.Range.
void kx_Gun::FillBulletSettings() {
    BulletSettings.Damage = static_cast<float>(Info.Damage);
    BulletSettings.ImpactForce = static_cast<float>(impactForce);
    BulletSettings.MaxSpread = maxSpread;
    BulletSettings.Spread = spread;
    BulletSettings.Speed = bulletSpeed;
    BulletSettings.WeaponName = Info.Name;
    BulletSettings.Position = GetTransform().Root().Position();
    BulletSettings.WeaponID = GunID;
    BulletSettings.isNetwork = false;
    BulletSettings.LifeTime = static_cast<float>(Info.Range);
}

// Launches one bullet and reports it, but leaves the magazine and the clock to the caller; that
// lets the shotgun call it once per pellet.
void kx_Gun::FireOneShot() {
    FillBulletSettings();
    glm::vec3 aimPoint{0.0f};
    GetBulletPosition(firePosition, fireRotation, aimPoint);
    if (kx_ObjectPooling* pool = kx_ObjectPooling::Instance()) {
        if (platform::SceneObject* bullet = pool->Instantiate(BulletName, firePosition, fireRotation)) {
            m_instancedBullet = bullet;
            if (auto* flight = bullet->GetComponent<kx_Bullet>()) flight->SetUp(BulletSettings);
        }
    }
    if (kx_SyncWeapon* sync = m_sync.Get()) sync->Firing(Info.Type, aimPoint);
    if (Info.Type != GunType::Grenade && !FireSound.empty()) {
        if (platform::AudioSource* source = m_source.Get()) source->PlayOneShot(FireSound);
    }
    ++m_shotsFired;
}

// The eye decides what is aimed at, the muzzle where the bullet starts. A hit 30 units from the
// muzzle gives a start at the muzzle, turned towards the hit. A hit 3 units away, or none, keeps
// the start at the eye with the parent's rotation. Without a hit, the aim point lies 100 units
// ahead.
void kx_Gun::GetBulletPosition(glm::vec3& position, glm::quat& rotation, glm::vec3& aimPoint) const {
    rotation = ParentRotation();
    const platform::Camera* eye = m_playerCamera.Get();
    if (!eye) {
        position = MuzzlePosition();
        aimPoint = position + rotation * glm::vec3(0.0f, 0.0f, kAimPointAhead);
        return;
    }
    const platform::Transform& view = eye->GetTransform();
    position = view.Position();
    aimPoint = position + view.Forward() * kAimPointAhead;
    auto hit = platform::PhysicsWorld::Current().Raycast(position, view.Forward(), kAimRayLength, kAimLayers,
                                                         platform::QueryTriggers::Ignore);
    if (!hit) return;
    aimPoint = hit->point;
    const glm::vec3 muzzle = MuzzlePosition();
    // Close up the muzzle may already be past the target: the bullet leaves from the eye then.
    if (glm::distance(hit->point, muzzle) > kMuzzleClearance) {
        position = muzzle;
        // The muzzle sits beside the line of sight, so keeping the parent's rotation would send
        // the bullet past the aim point.
        rotation = platform::LookRotation(hit->point - muzzle);
    }
}

glm::vec3 kx_Gun::MuzzlePosition() const {
    const platform::SceneObject* muzzle = muzzlePoint.Get();
    return muzzle ? muzzle->GetTransform().Position() : GetTransform().Position();
}

// Taking the parent's rotation keeps turns of the weapon's own transform out of the shot's
// direction; its own rotation counts only when it has no parent.
glm::quat kx_Gun::ParentRotation() const {
    const platform::Transform* parent = GetTransform().Parent();
    return parent ? parent->Rotation() : GetTransform().Rotation();
}

void kx_Gun::PlayFireAudio() {
    platform::AudioSource* source = m_fireSource.Get();
    if (!source || FireSound.empty()) return;
    // A slight random rise in pitch keeps rapid shots from sounding identical.
    source->pitch = GetRuntime().Rand().Range(1.0f, 1.075f);
    source->PlayOneShot(FireSound);
}

void kx_Gun::DelayFireSound() {
    PlayFireAudio();
    if (ReloadSound3.empty()) return;
    After(delayForSecondFireSound, [this] {
        // The source is looked up when the timer fires, not when the shot is made, so one that has
        // gone by then is skipped.
        platform::AudioSource* source = DelaySource ? DelaySource.Get() : m_source.Get();
        if (source) source->PlayOneShot(ReloadSound3);
    });
}

void kx_Gun::EjectShell() {
    if (!shell.empty()) ReplayEffect(m_shellEffect, shell, shellPoint.Get());
}

void kx_Gun::PlayMuzzleFlash() {
    if (!muzzleFlash.empty()) ReplayEffect(m_flashEffect, muzzleFlash, muzzlePoint.Get());
}

void kx_Gun::ReplayEffect(platform::Handle<platform::SceneObject>& kept, const std::string& name,
                          platform::SceneObject* point) {
    // The platform:: prefix is needed because this method hides the free function of the same
    // name. The kept handle is passed by reference so the callee can update it; without a point,
    // the effect plays at the gun itself.
    platform::ReplayEffect(GetRuntime(), kept, name, point ? point->GetTransform() : GetTransform());
}

void kx_Gun::Kick() {
    if (kx_Recoil* recoil = m_recoil.Get()) recoil->Kick(RecoilAmount, RecoilSpeed);
}

void kx_Gun::Shake() {
    kx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, kShakeDuration, kShakeIntense, isAimed);
}

// Acts only on an empty hand. After the last throw the parts are hidden; once a reload is running
// they show again, before the new grenade is counted. activeGrenade remembers the last state sent,
// so the sync hears of changes only.
void kx_Gun::GrenadeModelVisibility() {
    if (bulletsLeft > 0) return;
    const bool show = ReloadRunning();
    for (const auto& part : OnAmmoLauncher) {
        if (platform::SceneObject* object = part.Get()) object->SetActive(show);
    }
    if (show == activeGrenade) return;
    activeGrenade = show;
    if (kx_SyncWeapon* sync = m_sync.Get()) sync->SyncOffAmmoGrenade(show);
}

void kx_Gun::FastKnifeFire(std::function<void()> callback) {
    const float duration = Knife_Fire(true);
    // Runs even when the stroke was refused, then with a delay of 0, so the caller gets its
    // callback either way. The callback comes before the weapon is switched off.
    After(duration, [this, callback = std::move(callback)] {
        if (callback) callback();
        Object().SetActive(false);
    });
}

void kx_Gun::FastGrenadeFire(std::function<void()> callback) {
    kx_WeaponAnimation* animation = Animation();
    // Long enough for the timed throw to leave the hand before the weapon goes.
    const float draw = animation ? animation->GetDrawLenght() : 0.0f;
    const float shown = animation ? animation->GetFirePlusDrawLenght() : 0.0f;
    // Takes the longer of the animation and the timed throw: with 1.1 s shown, DelayFire 0.85 and
    // a draw of 0.4, the weapon stays for 1.25 s.
    const float duration = ThrowByAnimation ? shown : std::max(shown, DelayFire + draw);
    // Both flags must be set before GrenadeFire starts the throw: the sequence sets
    // m_grenadeThrown once the grenade is out and reads m_quickThrow to skip its own reload.
    m_grenadeThrown = false;
    m_quickThrow = true;
    GrenadeFire(true);
    After(duration, [this, callback = std::move(callback)] {
        // Only a grenade that left the hand is replaced from the reserve.
        if (m_grenadeThrown && numberOfClips > 0) {
            // One reserve clip stands for one grenade: from 1 in hand and 3 in reserve, the throw
            // leaves 0 and 3, and this makes it 1 and 2. A refused throw costs nothing.
            --numberOfClips;
            ++bulletsLeft;
            UpdateUI();
        }
        m_quickThrow = false;
        if (callback) callback();
        StopGunSequences();
        Object().SetActive(false);
    });
}

}  // namespace skirmish
