// Reloading: the whole magazine on a timer, or shell by shell through the animation.
#include "weapons/kx_Gun.h"

#include "platform/audio/AudioSource.h"
#include "weapons/kx_WeaponAnimation.h"

#include <algorithm>

namespace skirmish {

using platform::WaitSeconds;

// Both tests are needed. During the opening delay only the sequence is running, and in a split
// reload the sequence has ended while isReloading stays set until FinishReload.
bool kx_Gun::ReloadRunning() const {
    return isReloading || m_reload.Running();
}

void kx_Gun::Reload(float delay) {
    // One reload at a time: a second request while one waits or runs changes nothing.
    if (ReloadRunning()) return;
    m_reload = StartSequence(ReloadSequence(delay));
}

void kx_Gun::OnReload() {
    if (!m_enable || !m_CanReload()) return;
    Reload(0.2f);
}

// With 12 of 30 rounds loaded 18 are missing: a loose reserve of 10 gives 10, while one whole
// magazine gives 18. m_clipTaken counts as a magazine too, for the one already taken off the
// reserve.
int kx_Gun::ShellsToLoad() const {
    const int missing = std::max(0, bulletsPerClip - bulletsLeft);
    // With whole magazines the reserve counts magazines: one fills every missing shell.
    if (AmmoType == AmmunitionType::Clips) return numberOfClips > 0 || m_clipTaken ? missing : 0;
    return std::min(missing, std::max(0, numberOfClips));
}

platform::Sequence kx_Gun::ReloadSequence(float waitTime) {
    CanFire = false;
    isAimed = false;
    co_await WaitSeconds{waitTime};
    // The reserve is tested after the delay, not when the reload was asked for; inReloadMode lets
    // it go on without one. EndReload is still needed here, to give back the CanFire taken above.
    if (numberOfClips <= 0 && !inReloadMode) {
        EndReload();
        co_return;
    }
    isReloading = true;
    kx_WeaponAnimation* animation = Animation();
    if (animation && (Info.Type == GunType::Shotgun || SplitReloadAnimation)) {
        // The animation loads the shells and calls FinishReload.
        animation->SplitReload(Info.ReloadTime, ShellsToLoad());
        co_return;
    }
    if (animation) animation->Reload(Info.ReloadTime);
    if (!SoundReloadByAnim) StartSequence(ReloadSoundSequence());
    // The magazine is paid for as the timer starts and the rounds arrive when it ends; m_clipTaken
    // links the two steps.
    if (AmmoType == AmmunitionType::Clips && !m_clipTaken && numberOfClips > 0) {
        --numberOfClips;
        m_clipTaken = true;
    }
    co_await WaitSeconds{Info.ReloadTime};
    if (AmmoType == AmmunitionType::Bullets) {
        // Counted after the wait, from the rounds there are then: 12 of 30 with a reserve of 10
        // ends at 22 and 0.
        const int n = ShellsToLoad();
        bulletsLeft += n;
        numberOfClips -= n;
    } else if (m_clipTaken) {
        bulletsLeft = bulletsPerClip;
    }
    EndReload();
}

// Shared end of all reload paths. Clearing m_clipTaken makes the next reload pay for its own
// magazine.
void kx_Gun::EndReload() {
    m_clipTaken = false;
    UpdateUI();
    CanAim = true;
    isReloading = false;
    CanFire = true;
    inReloadMode = false;
}

platform::Sequence kx_Gun::ReloadSoundSequence() {
    const float third = Info.ReloadTime / 3.0f;
    PlaySound(ReloadSound);
    HeadAnimation(1);
    if (Info.Type == GunType::Shotgun) {
        // At least 1, so a full magazine does not divide by zero below. ReloadSequence gets here
        // for a shotgun only when it has no animation. With a ReloadTime of 3 and 4 shells
        // missing, each shell waits 0.275 seconds.
        const int shells = std::max(1, bulletsPerClip - bulletsLeft);
        for (int i = 0; i < shells; ++i) {
            co_await WaitSeconds{third / static_cast<float>(shells) + 0.025f};
            PlaySound(ReloadSound2);
        }
    } else {
        co_await WaitSeconds{third};
        PlaySound(ReloadSound2);
    }
    co_await WaitSeconds{third};
    PlaySound(ReloadSound3);
    HeadAnimation(2);
    co_await WaitSeconds{0.65f};
    HeadAnimation(0);
}

void kx_Gun::PlaySound(const std::string& clip) {
    if (clip.empty()) return;
    if (platform::AudioSource* source = m_source.Get()) source->PlayOneShot(clip);
}

void kx_Gun::AddBullet(int n) {
    // In Bullets mode the reserve pays shell by shell here; in Clips mode FinishReload takes the
    // whole magazine instead.
    if (AmmoType == AmmunitionType::Bullets) numberOfClips -= n;
    bulletsLeft = std::min(bulletsLeft + n, bulletsPerClip);
    UpdateUI();
}

// Closes a split reload, whose sequence returned early and left isReloading set and CanFire
// cleared.
void kx_Gun::FinishReload() {
    // Shell by shell, the magazine of the Clips style is paid once the shells are in.
    if (AmmoType == AmmunitionType::Clips && !m_clipTaken && numberOfClips > 0) --numberOfClips;
    EndReload();
}

void kx_Gun::PlayReloadAudio(int part) {
    if (SoundReloadByAnim) return;
    switch (part) {
        case 0:
            PlaySound(ReloadSound);
            break;
        case 1:
            PlaySound(ReloadSound2);
            break;
        case 2:
            PlaySound(ReloadSound3);
            break;
        default:
            break;
    }
}

void kx_Gun::CancelReloading() {
    if (kx_WeaponAnimation* animation = Animation()) animation->CancelReload();
}

}  // namespace skirmish
