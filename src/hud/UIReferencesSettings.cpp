// The in-match settings screen: its controls show the stored settings (with the game data's
// defaults), and each change is applied and stored at once. The camera effect switches are
// announced on the event bus and never stored.
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoomSettings.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/QualityLevels.h"
#include "player/kx_PlayerVoice.h"

#include <algorithm>
#include <cmath>

namespace skirmish {
namespace {

// The local player's voice, when the player is in the scene.
kx_PlayerVoice* LocalVoice() {
    // The player is looked up on each call, so callers get null while no manager or player exists
    // and must check for it.
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::SceneObject* player = manager ? manager->OurPlayer.Get() : nullptr;
    return player ? player->GetComponentInChildren<kx_PlayerVoice>(true) : nullptr;
}

}  // namespace

// Connects each control that exists to its handler and keeps the connections in the m_setting
// lists. The lists are added to and not cleared here, so this should run once per screen; a second
// run would connect the handlers again.
void kx_UIReferences::BindSettingsControls() {
    const auto onToggle = [this](const Ref<platform::Toggle>& toggle,
                                 void (kx_UIReferences::*handler)(bool)) {
        // A control that is not assigned is skipped, so a layout may leave some out.
        if (toggle)
            m_settingToggles.emplace_back(toggle->onValueChanged,
                                          [this, handler](bool v) { (this->*handler)(v); });
    };
    const auto onSlider = [this](const Ref<platform::Slider>& slider,
                                 void (kx_UIReferences::*handler)(float)) {
        if (slider)
            m_settingSliders.emplace_back(slider->onValueChanged,
                                          [this, handler](float v) { (this->*handler)(v); });
    };
    const auto onDropdown = [this](const Ref<platform::Dropdown>& dropdown,
                                   void (kx_UIReferences::*handler)(int)) {
        if (dropdown)
            m_settingDropdowns.emplace_back(dropdown->onValueChanged,
                                            [this, handler](int v) { (this->*handler)(v); });
    };
    onDropdown(QualityDropdown, &kx_UIReferences::OnChangeQuality);
    onDropdown(AnisoDropdown, &kx_UIReferences::OnChangeAniso);
    onSlider(VolumeSlider, &kx_UIReferences::OnVolumeChannge);
    onSlider(SensitivitySlider, &kx_UIReferences::OnSensitivityChannge);
    onSlider(SensitivityAimSlider, &kx_UIReferences::OnAimSensitivityChannge);
    onSlider(FovSlider, &kx_UIReferences::OnGunFovChannge);
    onToggle(FrameRateToggle, &kx_UIReferences::SetFrameActive);
    onToggle(MotionBlurToogle, &kx_UIReferences::SetMotionBlur);
    onToggle(MuteVoiceToggle, &kx_UIReferences::SetMuteVoiceChat);
    onToggle(PushToTalkToggle, &kx_UIReferences::SetPushToTalk);
    onToggle(ChrAberrationToggle, &kx_UIReferences::OnCrhAb);
    onToggle(AntialiasingToggle, &kx_UIReferences::OnAntialiasing);
    onToggle(BloomToggle, &kx_UIReferences::OnBloom);
    onToggle(SSAOToggle, &kx_UIReferences::SSAO);
    // Look inversion belongs to the room menu, which stores it.
    const auto toMenu = [this](const Ref<platform::Toggle>& toggle, void (kx_RoomMenu::*setter)(bool)) {
        if (!toggle) return;
        // The menu is looked up when the toggle changes and not when it is bound, so it may be
        // created after the binding. With no menu the change is dropped.
        m_settingToggles.emplace_back(toggle->onValueChanged, [setter](bool v) {
            if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) (menu->*setter)(v);
        });
    };
    toMenu(IMVToggle, &kx_RoomMenu::SetIMV);
    toMenu(IMHToggle, &kx_RoomMenu::SetIMH);
}

// Fills the controls from the preferences without firing their change events. With events, loading
// would run the handlers and write each value, defaults included, back to the store. Apart from
// the controls, it changes only the frame rate display and useMotionBlur.
void kx_UIReferences::LoadSettings() {
    const platform::PreferenceStore& prefs = platform::Prefs();
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data the fallbacks are the values that a fresh DefaultSettingsData holds.
    const DefaultSettingsData defaults = data ? data->DefaultSettings : DefaultSettingsData{};
    const auto flag = [](std::string_view key, bool fallback) {
        return PropertiesKeys::GetBoolPrefs(key, fallback);
    };
    if (QualityDropdown) {
        std::vector<std::string> names;
        for (const std::string& name : platform::QualityLevelNames()) names.push_back(UpperText(name));
        // The options go in before the value, because the value is an index into them. They follow
        // the order of QualityLevelNames, so the index is also the quality level that
        // OnChangeQuality stores.
        QualityDropdown->SetOptions(std::move(names));
        QualityDropdown->SetValueWithoutNotify(
            prefs.GetInt(PropertiesKeys::Quality, defaults.DefaultQualityLevel));
        QualityDropdown->RefreshShownValue();
    }
    if (AnisoDropdown) {
        AnisoDropdown->SetValueWithoutNotify(
            prefs.GetInt(PropertiesKeys::Aniso, defaults.DefaultAnisoTropic));
        AnisoDropdown->RefreshShownValue();
    }
    const auto slide = [](const Ref<platform::Slider>& slider, float value) {
        if (slider) slider->SetValueWithoutNotify(value);
    };
    slide(VolumeSlider, prefs.GetFloat(PropertiesKeys::Volume, defaults.DefaultVolume));
    slide(SensitivitySlider, prefs.GetFloat(PropertiesKeys::Sensitivity, defaults.DefaultSensitivity));
    slide(SensitivityAimSlider,
          prefs.GetFloat(PropertiesKeys::SensitivityAim, defaults.DefaultSensitivityAim));
    // The field of view is stored as a whole number, so it is read as an int and converted for the
    // slider.
    slide(FovSlider, static_cast<float>(prefs.GetInt(PropertiesKeys::WeaponFov, defaults.DefaultWeaponFoV)));
    const auto tick = [](const Ref<platform::Toggle>& toggle, bool on) {
        if (toggle) toggle->SetIsOnWithoutNotify(on);
    };
    const bool frameRate = flag(PropertiesKeys::FrameRate, defaults.DefaultShowFrameRate);
    tick(FrameRateToggle, frameRate);
    // The stored choice also shows or hides the display here, since the tick above fires no event
    // and SetFrameActive does not run.
    Show(FrameRateUI, frameRate);
    tick(IMVToggle, flag(PropertiesKeys::InvertMouseVertical, false));
    tick(IMHToggle, flag(PropertiesKeys::InvertMouseHorizontal, false));
    tick(MuteVoiceToggle, flag(PropertiesKeys::MuteVoiceChat, false));
    tick(PushToTalkToggle, flag(PropertiesKeys::PushToTalk, false));
    // The value is kept in the field as well as shown, because SendEffects reads the field and not
    // the toggle.
    useMotionBlur = flag(PropertiesKeys::MotionBlur, defaults.DefaultMotionBlur);
    tick(MotionBlurToogle, useMotionBlur);
    // These four show the current fields and have no stored value behind them, so a change lasts
    // as long as this object does.
    tick(ChrAberrationToggle, ChrAberration);
    tick(AntialiasingToggle, Antialiasing);
    tick(BloomToggle, Bloom);
    tick(SSAOToggle, ssao);
}

// The preference is written even when no room settings exist, so the choice is kept for the next
// load.
void kx_UIReferences::OnChangeQuality(int id) {
    if (kx_RoomSettings* room = kx_RoomSettings::Instance()) room->QualityLevel = id;
    platform::Prefs().SetInt(PropertiesKeys::Quality, id);
}

void kx_UIReferences::OnChangeAniso(int id) {
    if (kx_RoomSettings* room = kx_RoomSettings::Instance())
        room->TextureFiltering = kx_RoomSettings::TextureFilteringFor(id);
    platform::Prefs().SetInt(PropertiesKeys::Aniso, id);
}

// Takes effect on the master volume at once; the same unscaled slider value is stored and later
// put back on the slider.
void kx_UIReferences::OnVolumeChannge(float v) {
    platform::Audio::Of(GetRuntime()).SetMasterVolume(v);
    platform::Prefs().SetFloat(PropertiesKeys::Volume, v);
}

// The running menu takes the value if there is one. The preference is written either way, as it is
// for the aim sensitivity and the field of view below.
void kx_UIReferences::OnSensitivityChannge(float v) {
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->m_sensitive = v;
    platform::Prefs().SetFloat(PropertiesKeys::Sensitivity, v);
}

void kx_UIReferences::OnAimSensitivityChannge(float v) {
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->SensitivityAim = v;
    platform::Prefs().SetFloat(PropertiesKeys::SensitivityAim, v);
}

void kx_UIReferences::OnGunFovChannge(float v) {
    // Truncation drops the fraction, so 60.9 becomes 60. The menu and the store get the same whole
    // number, and the slider shows 60 after the next load.
    const int fov = static_cast<int>(std::trunc(v));
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->WeaponCameraFog = fov;
    platform::Prefs().SetInt(PropertiesKeys::WeaponFov, fov);
}

// The field must change before SendEffects, which takes its values from the fields. The same order
// holds in the other effect handlers.
void kx_UIReferences::OnCrhAb(bool v) {
    ChrAberration = v;
    SendEffects();
}

void kx_UIReferences::OnAntialiasing(bool v) {
    Antialiasing = v;
    SendEffects();
}

void kx_UIReferences::OnBloom(bool v) {
    Bloom = v;
    SendEffects();
}

void kx_UIReferences::SSAO(bool v) {
    ssao = v;
    SendEffects();
}

// Unlike the other four effects this one is stored, so LoadSettings can restore it. It still goes
// out through the same announcement.
void kx_UIReferences::SetMotionBlur(bool v) {
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::MotionBlur, v);
    useMotionBlur = v;
    SendEffects();
}

void kx_UIReferences::SetMuteVoiceChat(bool b) {
    // The toggle is set here so that it also agrees when the call does not come from it. Setting
    // it with notification would call this method again.
    if (MuteVoiceToggle) MuteVoiceToggle->SetIsOnWithoutNotify(b);
    if (kx_PlayerVoice* voice = LocalVoice()) voice->OnMuteChange(b);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::MuteVoiceChat, b);
}

void kx_UIReferences::SetPushToTalk(bool b) {
    if (PushToTalkToggle) PushToTalkToggle->SetIsOnWithoutNotify(b);
    // The voice component is told only while the local player is in the scene; the preference is
    // stored in any case.
    if (kx_PlayerVoice* voice = LocalVoice()) voice->OnPushToTalkChange(b);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::PushToTalk, b);
}

void kx_UIReferences::SetFrameActive(bool act) {
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::FrameRate, act);
    Show(FrameRateUI, act);
}

// Sends all five effect states even when one changed, so a listener gets the whole state from one
// event. The order of the arguments matters: all are bools, and a swap would still compile.
void kx_UIReferences::SendEffects() {
    kx_EventHandler::SetEffectChange(ChrAberration, Antialiasing, Bloom, ssao, useMotionBlur);
}

}  // namespace skirmish
