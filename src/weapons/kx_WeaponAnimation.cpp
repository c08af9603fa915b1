/*
 * Plays a weapon's draw, hide, fire and reload clips on the animator found in Awake, and reports
 * how long they last so that callers can time against them. Each clip starts through PlayState,
 * which sets the animator's speed and takes the duration from LengthOf. Two timed jobs outlive the
 * call that began them: the shell-by-shell reload in m_splitReload and the follow-up to a grenade
 * throw in m_redraw. StopAll ends both. cancelReload is the flag a running shell-by-shell reload
 * looks at after each shell.
 */
#include "weapons/kx_WeaponAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "weapons/kx_Gun.h"

#include <algorithm>

namespace skirmish {

using platform::WaitSeconds;

namespace {
constexpr float kReloadFade = 0.2f;
constexpr float kCancelFade = 0.32f;
constexpr float kHideFade = 0.25f;
}  // namespace

void kx_WeaponAnimation::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("m_AnimationType", m_AnimationType,
                    {{"Animation", AnimationType::Animation}, {"Animator", AnimationType::Animator}});
    fields.Read("DrawName", DrawName);
    fields.Read("TakeOut", TakeOut);
    fields.Read("SoloFireClip", SoloFireClip);
    fields.Read("FireAnimations", FireAnimations);
    fields.Read("FireAimAnimation", FireAimAnimation);
    fields.Read("QuickFireAnim", QuickFireAnim);
    fields.Read("ReloadName", ReloadName);
    fields.Read("StartReloadAnim", StartReloadAnim);
    fields.Read("InsertAnim", InsertAnim);
    fields.Read("AfterReloadAnim", AfterReloadAnim);
    fields.Read("IdleClip", IdleClip);
    fields.Read("FireSpeed", FireSpeed);
    fields.Read("DrawSpeed", DrawSpeed);
    fields.Read("HideSpeed", HideSpeed);
    fields.Read("InsertSpeed", InsertSpeed);
    fields.Read("DrawAfterFire", DrawAfterFire);
}

void kx_WeaponAnimation::Awake() {
    m_animator = Object().GetComponent<platform::Animator>();
    // A gun assigned beforehand wins; the parents are searched only when there is none.
    if (!ParentGun) ParentGun = Object().GetComponentInParent<kx_Gun>();
    if (platform::Animator* animator = m_animator.Get()) {
        // FireGrenade only plays the clip. The projectile leaves when the clip raises this event.
        animator->AddEventHandler("ThrowProjectile", *this, [this] { ThrowProjectile(); });
    }
}

kx_Gun* kx_WeaponAnimation::Gun() {
    return ParentGun.Get();
}

std::string_view kx_WeaponAnimation::Pick(std::string_view state, std::string_view clip) const {
    return m_AnimationType == AnimationType::Animator ? state : clip;
}

// A 2 s clip at speed 2 gives 1 s. A speed of zero or less gives the unscaled length, which
// matches PlayState falling back to speed 1.
float kx_WeaponAnimation::LengthOf(std::string_view state, std::string_view clip, float speed) const {
    const platform::Animator* animator = m_animator.Get();
    // An empty clip name means the weapon lacks that animation, even with AnimationType::Animator,
    // where the lookup goes by state name.
    if (!animator || clip.empty()) return 0.0f;
    const std::string_view name = Pick(state, clip);
    float length = animator->StateLength(name);
    if (length <= 0.0f) length = animator->ClipLength(clip);
    return speed > 0.0f ? length / speed : length;
}

float kx_WeaponAnimation::PlayState(std::string_view state, std::string_view clip, float speed, float fade) {
    platform::Animator* animator = m_animator.Get();
    // Returns before the speed is touched, so whatever is playing goes on undisturbed.
    if (!animator || clip.empty()) return 0.0f;
    const std::string_view name = Pick(state, clip);
    // The animator's speed scales the whole layer; each call sets the one its clip wants.
    animator->speed = speed > 0.0f ? speed : 1.0f;
    if (fade > 0.0f) {
        animator->CrossFade(name, fade, -1, 0.0f);
    } else {
        animator->Play(name, -1, 0.0f);
    }
    return LengthOf(state, clip, speed);
}

float kx_WeaponAnimation::DrawWeapon() {
    return PlayState("Draw", DrawName, DrawSpeed);
}

void kx_WeaponAnimation::HideWeapon() {
    PlayState("Hide", TakeOut, HideSpeed, kHideFade);
}

float kx_WeaponAnimation::Fire() {
    if (FireAnimations.empty()) return PlayState("Fire", SoloFireClip, FireSpeed);
    // Range is taken to leave out its upper bound: with three clips the pick is 0, 1 or 2.
    const int pick = GetRuntime().Rand().Range(0, static_cast<int>(FireAnimations.size()));
    return PlayState("Fire", FireAnimations[static_cast<std::size_t>(pick)], FireSpeed);
}

float kx_WeaponAnimation::AimFire() {
    return PlayState("AimFire", FireAimAnimation, FireSpeed);
}

float kx_WeaponAnimation::KnifeFire(bool quick) {
    return quick ? PlayState("QuickFire", QuickFireAnim, FireSpeed)
                 : PlayState("Fire", FireAimAnimation, FireSpeed);
}

// A fast throw draws first and throws when the draw ends, so a 0.5 s draw and a 1 s throw return
// 1.5 s. Otherwise the throw starts at once and only its own length is returned, without the later
// draw.
float kx_WeaponAnimation::FireGrenade(bool fast) {
    const float fire = LengthOf("Fire", FireAimAnimation, FireSpeed);
    if (fast) {
        const float draw = DrawWeapon();
        m_redraw.Cancel();
        m_redraw = After(draw, [this] { PlayState("Fire", FireAimAnimation, FireSpeed); });
        return fire + draw;
    }
    PlayState("Fire", FireAimAnimation, FireSpeed);
    if (DrawAfterFire) {
        const float reload = Gun() ? Gun()->Info.ReloadTime : 0.0f;
        // One handle serves both follow-ups, so an earlier one is dropped before it can play over
        // this throw.
        m_redraw.Cancel();
        // With a 1 s throw and a 2 s reload the next grenade is drawn after 3.1 s.
        m_redraw = After(fire + reload + 0.1f, [this] { DrawWeapon(); });
    }
    return fire;
}

void kx_WeaponAnimation::Reload(float reloadTime) {
    // Measured at speed 1 to get the unscaled length: a 3 s clip for a 2 s reload then plays at
    // 1.5. If either time is zero the clip plays at speed 1.
    const float length = LengthOf("Reload", ReloadName, 1.0f);
    // Sped up or slowed down to last exactly the reload.
    PlayState("Reload", ReloadName, reloadTime > 0.0f && length > 0.0f ? length / reloadTime : 1.0f);
}

void kx_WeaponAnimation::SplitReload(float /*reloadTime*/, int bullets) {
    // Two sequences running together would both add bullets to the gun.
    m_splitReload.Cancel();
    m_splitReload = StartSequence(SplitReloadSequence(bullets));
}

// The gun is looked up again after each wait, since it may be gone by then.
platform::Sequence kx_WeaponAnimation::SplitReloadSequence(int bullets) {
    const bool clips = m_AnimationType == AnimationType::Animation;
    const float start = PlayState("StartReload", StartReloadAnim, 1.0f, clips ? kReloadFade : 0.0f);
    if (kx_Gun* gun = Gun()) gun->PlayReloadAudio(0);
    co_await WaitSeconds{start};
    for (int i = 0; i < bullets; ++i) {
        const float insert = LengthOf("Insert", InsertAnim, 1.0f);
        // InsertSpeed is the seconds one shell takes, not a factor: a 0.6 s clip with InsertSpeed
        // 0.5 plays at 1.2 and ends with the wait below.
        PlayState("Insert", InsertAnim, InsertSpeed > 0.0f ? insert / InsertSpeed : 1.0f);
        HeadAnimation(3);
        if (kx_Gun* gun = Gun()) gun->PlayReloadAudio(1);
        co_await WaitSeconds{InsertSpeed};
        if (kx_Gun* gun = Gun()) gun->AddBullet(1);
        // Tested after the bullet is added, so the shell in hand still counts. A cancel during the
        // second of five shells leaves two added, and one during the opening clip still lets the
        // first shell in.
        if (cancelReload) break;
    }
    const bool cancelled = cancelReload;
    const float fade = clips ? kReloadFade : (cancelled ? kCancelFade : 0.0f);
    const float end = PlayState(cancelled ? "AfterReload" : "EndReload", AfterReloadAnim, 1.0f, fade);
    HeadAnimation(0);
    if (!cancelled) {
        if (kx_Gun* gun = Gun()) gun->PlayReloadAudio(2);
    }
    co_await WaitSeconds{end};
    // Reached after a cancel too, so the gun learns of the end either way, but only once the
    // closing clip has run.
    if (kx_Gun* gun = Gun()) gun->FinishReload();
    cancelReload = false;
}

float kx_WeaponAnimation::GetDrawLenght() const {
    return LengthOf("Draw", DrawName, DrawSpeed);
}

float kx_WeaponAnimation::GetFirePlusDrawLenght() const {
    // The same sum FireGrenade returns for a fast throw, without playing anything.
    return LengthOf("Fire", FireAimAnimation, FireSpeed) + GetDrawLenght();
}

// A reload ended here never reaches its FinishReload call, so the gun is not told by this class.
void kx_WeaponAnimation::StopAll() {
    m_splitReload.Cancel();
    m_redraw.Cancel();
    // The cancelled sequence can no longer clear the flag itself, and left set it would end the
    // next reload after one shell.
    cancelReload = false;
}

void kx_WeaponAnimation::ThrowProjectile() {
    if (kx_Gun* gun = Gun()) gun->ThrowGrenade(false, false);
}

void kx_WeaponAnimation::HeadAnimation(int /*state*/) {
    // The camera's head animation belongs to the weapon manager, which routes this once it exists.
}

}  // namespace skirmish
