// The lobby's create-panel options, the settings panel with its stored values, the class
// choice and the kick notices evaluated when the lobby loads.
#include "hud/kx_GameTexts.h"
#include "lobby/kx_Lobby.h"
#include "lobby/kx_TovoGame.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "match/kx_RoomMenu.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skirmish {

using platform::Handle;

namespace {
// Gives the size as an int, since the lobby keeps its option indexes as ints; that makes Count - 1
// come out as -1 for an empty list instead of wrapping to a huge unsigned number.
template <typename T>
int Count(const std::vector<T>& list) {
    return static_cast<int>(list.size());
}
// Joins the bounds check and the look-up: an index outside the list, or an empty list, gives null,
// so callers test the pointer instead of the index. The pointer refers into the list and is valid
// only until the list is changed.
template <typename T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < Count(list) ? &list[static_cast<std::size_t>(index)] : nullptr;
}
// A panel may leave a text out: an empty handle is skipped, so callers need no check of their own.
void Show(Handle<platform::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}
// A callback that does nothing once the lobby is gone, for events of widgets that may outlive it.
template <typename... Args>
auto Bind(kx_Lobby* lobby, void (kx_Lobby::*method)(Args...)) {
    // The method's own parameter types become the callback's, so a handler has to take what the
    // widget's event delivers.
    return [handle = Handle<kx_Lobby>(lobby), method](Args... args) {
        if (kx_Lobby* self = handle.Get()) (self->*method)(args...);
    };
}
}  // namespace

// Rebuilds the list from nothing, so a repeated call adds no duplicates. CurrentGameMode indexes
// this filtered list and not the game data's: with TDM enabled, FFA disabled and CTF enabled, CTF
// has index 1 here and 2 there. Without game data the list stays empty.
void kx_Lobby::SetUpGameModes() {
    GameModes.clear();
    if (kx_GameData* data = Data()) {
        for (const GameModesEnabled& mode : data->m_GameModesAvailables) {
            if (mode.isEnabled) GameModes.push_back(mode);
        }
    }
}

// ---- Create-panel options ------------------------------------------------------------------

void kx_Lobby::ChangeMaxPlayer(bool plus) {
    // `players` is a position in maxPlayers, not a number of players; the other create-panel
    // options are kept as positions in the same way.
    players = StepIndex(players, Count(maxPlayers), plus);
    RefreshOptionTexts(false);
}
void kx_Lobby::ChangeRoundTime(bool plus) {
    r_Time = StepIndex(r_Time, Count(RoomTime), plus);
    RefreshOptionTexts(false);
}
void kx_Lobby::ChangeMaxKills(bool plus) {
    CurrentMaxKills = StepIndex(CurrentMaxKills, Count(RoomKills), plus);
    RefreshOptionTexts(false);
}
void kx_Lobby::ChangeGameMode(bool plus) {
    CurrentGameMode = StepIndex(CurrentGameMode, Count(GameModes), plus);
    RefreshOptionTexts(false);
}
void kx_Lobby::ChangeMap(bool plus) {
    kx_GameData* data = Data();
    // Without game data the count passed is 0, and ShowMap then returns before touching the panel.
    CurrentScene = StepIndex(CurrentScene, data ? Count(data->AllScenes) : 0, plus);
    ShowMap();
}
void kx_Lobby::ChangeMaxPing(bool forward) {
    // Writes its own text, because RefreshOptionTexts writes the ping only when called from
    // SetUpUI. An entry of 0 in MaxPing stands for no limit and is shown in words.
    CurrentMaxPing = StepIndex(CurrentMaxPing, Count(MaxPing), forward);
    if (const int* ping = At(MaxPing, CurrentMaxPing)) {
        Show(MaxPingText, *ping == 0 ? std::string(kx_GameTexts::NoLimit) : fmt::format("{0} ms", *ping));
    }
}

// Shows the option each index currently points at. An index that does not fit its list leaves the
// old text standing, so an empty list does no harm here. `fromSetUp` adds the ping text, which the
// step buttons for the other options have no reason to rewrite.
void kx_Lobby::RefreshOptionTexts(bool fromSetUp) {
    if (const int* count = At(maxPlayers, players)) {
        Show(MaxPlayerText, fmt::format("{0} {1}", *count, kx_GameTexts::Players));
    }
    // RoomTime holds seconds, and the text shows whole minutes: 600 becomes "10 Minutes".
    if (const int* seconds = At(RoomTime, r_Time))
        Show(RoundTimeText, std::to_string(*seconds / 60) + " Minutes");
    if (const int* kills = At(RoomKills, CurrentMaxKills))
        Show(MaxKillsText, std::to_string(*kills) + " Kills");
    if (const GameModesEnabled* mode = At(GameModes, CurrentGameMode)) {
        Show(GameModeText, ModeDisplayName(mode->m_GameMode));
    }
    RefreshWithBotsToggle();
    if (fromSetUp) {
        if (const int* ping = At(MaxPing, CurrentMaxPing)) Show(MaxPingText, fmt::format("{0} ms", *ping));
    }
}

// Has to follow each change of mode, which is why RefreshOptionTexts calls it. With no valid mode
// selected the toggle is hidden, as it is for a mode that allows no bots.
void kx_Lobby::RefreshWithBotsToggle() {
    if (!WithBotsToggle) return;
    const GameModesEnabled* mode = At(GameModes, CurrentGameMode);
    WithBotsToggle->Object().SetActive(mode && ModeAllowsBots(mode->m_GameMode));
}

// Without game data, or with an index outside AllScenes, the name and picture already on the panel
// stay.
void kx_Lobby::ShowMap() {
    kx_GameData* data = Data();
    if (!data) return;
    if (const SceneInfo* scene = At(data->AllScenes, CurrentScene)) {
        Show(MapNameText, scene->ShowName);
        if (MapPreviewImage) MapPreviewImage->sprite = scene->Preview;
    }
}

// ---- Class ---------------------------------------------------------------------------------

void kx_Lobby::OnChangeClass(int playerClass) {
    // A number that is no player class is dropped before any button or stored value changes.
    if (!PlayerClassFromInt(playerClass)) return;
    // All buttons are released first and the chosen one is locked afterwards, so the previous
    // choice can be clicked again without having to remember which it was.
    for (auto& button : ClassButtons) {
        if (button) button->interactable = true;
    }
    // Two checks are needed: the pointer is null when the list has no such position, and the
    // handle itself may be empty.
    if (const Handle<platform::Button>* chosen = At(ClassButtons, playerClass); chosen && *chosen) {
        (*chosen)->interactable = false;
    }
    // Stored at once, because Save does not write the class; SetUpUI reads this key back to mark
    // the button.
    platform::Prefs().SetInt(PropertiesKeys::PlayerClassKey(), playerClass);
}

// ---- Settings ------------------------------------------------------------------------------

void kx_Lobby::ChangeWeaponFov(float value) {
    // Rounds down to whole units, so a slider at 55.9 gives 55. The value reaches the preferences
    // only through Save.
    m_WeaponFov = static_cast<int>(std::floor(value));
}

// Heard at once through the music source, but kept for the next start only when Save runs.
void kx_Lobby::OnBackgroundVolume(float value) {
    BackgroundVolume = value;
    if (m_musicSource) m_musicSource->volume = value;
}

void kx_Lobby::OnChangeQuality(int level) {
    // Keeps the level inside QualityLevels: with four levels, 9 becomes 3 and -1 becomes 0. The
    // inner max matters for an empty list, where the upper bound would be -1 and std::clamp is
    // undefined if its upper bound lies below the lower one.
    m_currentQuality = std::clamp(level, 0, std::max(0, Count(QualityLevels) - 1));
    platform::Prefs().SetInt(PropertiesKeys::Quality, m_currentQuality);
}

void kx_Lobby::OnChangeAniso(int value) {
    m_stropic = value;
    platform::Prefs().SetInt(PropertiesKeys::Aniso, value);
}

// Fills the settings fields from the preferences, applies both volumes, and then shows the notices
// left from the last match. The widgets are not touched; SetUpUI copies the fields to them and so
// has to run afterwards.
void kx_Lobby::LoadSettings() {
    platform::PreferenceStore& prefs = platform::Prefs();
    // Copied, with the struct's own defaults as a stand-by, so that every read below has a
    // fallback even without game data.
    const DefaultSettingsData defaults = Data() ? Data()->DefaultSettings : DefaultSettingsData{};
    m_currentQuality = prefs.GetInt(PropertiesKeys::Quality, defaults.DefaultQualityLevel);
    m_stropic = prefs.GetInt(PropertiesKeys::Aniso, defaults.DefaultAnisoTropic);
    m_volume = prefs.GetFloat(PropertiesKeys::Volume, defaults.DefaultVolume);
    // The fallback here is the lobby's own maximum, not a value from the game data.
    BackgroundVolume = prefs.GetFloat(PropertiesKeys::BackgroundVolume, MaxBackgroundVolume);
    m_sensitive = prefs.GetFloat(PropertiesKeys::Sensitivity, defaults.DefaultSensitivity);
    AimSensitivity = prefs.GetFloat(PropertiesKeys::SensitivityAim, defaults.DefaultSensitivityAim);
    m_WeaponFov = prefs.GetInt(PropertiesKeys::WeaponFov, defaults.DefaultWeaponFoV);
    FrameRate = PropertiesKeys::GetBoolPrefs(PropertiesKeys::FrameRate, defaults.DefaultShowFrameRate);
    imv = PropertiesKeys::GetBoolPrefs(PropertiesKeys::InvertMouseVertical, false);
    imh = PropertiesKeys::GetBoolPrefs(PropertiesKeys::InvertMouseHorizontal, false);
    MuteVoice = PropertiesKeys::GetBoolPrefs(PropertiesKeys::MuteVoiceChat, false);
    PushToTalk = PropertiesKeys::GetBoolPrefs(PropertiesKeys::PushToTalk, false);
    if (m_musicSource) m_musicSource->volume = BackgroundVolume;
    platform::Audio::Of(GetRuntime()).SetMasterVolume(m_volume);

    // Why the player came back is told once: the marks are cleared as they are shown.
    kx_TovoGame* session = kx_TovoGame::Instance();
    // This mark lives in the preferences, while the ping and idle marks are flags on the session
    // object and are skipped when there is none.
    if (prefs.GetInt(PropertiesKeys::KickKey, 0) == 1) ShowNotice(KickMessageUI, true);
    if (session && session->hasPingKick) ShowNotice(PingKickMessageUI, true);
    prefs.SetInt(PropertiesKeys::KickKey, 0);
    if (session && session->hasAFKKick) {
        ShowNotice(AFKKickMessageUI, true);
        session->hasAFKKick = false;
    }
    // A reference to the shared text, so the clear below empties the original and the next load
    // finds nothing to show. That happens even when the lobby has no panel for it.
    if (std::string& reason = kx_RoomMenu::ReturnReason.Get(); !reason.empty()) {
        if (DisconnectCauseUI) {
            if (auto* text = DisconnectCauseUI->GetComponentInChildren<platform::Text>(true))
                text->SetText(reason);
            ShowNotice(DisconnectCauseUI, true);
        }
        reason.clear();
    }
}

// Mirrors the reads in LoadSettings key by key; a new setting needs a line in both, or it is lost
// at the next load.
void kx_Lobby::Save() {
    platform::PreferenceStore& prefs = platform::Prefs();
    prefs.SetInt(PropertiesKeys::Quality, m_currentQuality);
    prefs.SetInt(PropertiesKeys::Aniso, m_stropic);
    prefs.SetFloat(PropertiesKeys::Volume, m_volume);
    prefs.SetFloat(PropertiesKeys::BackgroundVolume, BackgroundVolume);
    prefs.SetFloat(PropertiesKeys::Sensitivity, m_sensitive);
    prefs.SetFloat(PropertiesKeys::SensitivityAim, AimSensitivity);
    prefs.SetInt(PropertiesKeys::WeaponFov, m_WeaponFov);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::FrameRate, FrameRate);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::InvertMouseVertical, imv);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::InvertMouseHorizontal, imh);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::MuteVoiceChat, MuteVoice);
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::PushToTalk, PushToTalk);
}

// Goes back to the stored values, not to the defaults, which appear only for keys never stored.
// Changes not yet saved are dropped, but quality and anisotropy remain as chosen, because their
// handlers store them at once.
void kx_Lobby::ResetSettings() {
    LoadSettings();
    SetUpUI();
}

// Copies the current fields to the widgets. The values are set without notifying, so that filling
// the panel does not run the handlers from BindControls as if the player had moved something.
void kx_Lobby::SetUpUI() {
    RefreshOptionTexts(true);
    if (kx_GameData* data = Data()) {
        if (const SceneInfo* scene = At(data->AllScenes, CurrentScene)) {
            Show(MapNameText, scene->RealSceneName);
            if (MapPreviewImage) MapPreviewImage->sprite = scene->Preview;
        }
    }
    if (VolumeSlider) VolumeSlider->SetValueWithoutNotify(m_volume);
    if (BackgroundVolumeSlider) {
        // The maximum is set first, so that the value is placed in the slider's final range.
        BackgroundVolumeSlider->SetMaxValue(MaxBackgroundVolume);
        BackgroundVolumeSlider->SetValueWithoutNotify(BackgroundVolume);
    }
    if (SensitivitySlider) SensitivitySlider->SetValueWithoutNotify(m_sensitive);
    if (AimSensitivitySlider) AimSensitivitySlider->SetValueWithoutNotify(AimSensitivity);
    if (WeaponFOVSlider) WeaponFOVSlider->SetValueWithoutNotify(static_cast<float>(m_WeaponFov));
    // The options are replaced before the index is set, since the index refers to the new list.
    // Upper case is for display only; QualityLevels keeps its own spelling.
    if (QualityDropdown) {
        std::vector<std::string> names;
        for (const std::string& name : QualityLevels) names.push_back(Upper(name));
        QualityDropdown->SetOptions(std::move(names));
        QualityDropdown->SetValueWithoutNotify(m_currentQuality);
        QualityDropdown->RefreshShownValue();
    }
    if (AnisoDropdown) {
        AnisoDropdown->SetValueWithoutNotify(m_stropic);
        AnisoDropdown->RefreshShownValue();
    }
    const int savedClass = platform::Prefs().GetInt(PropertiesKeys::PlayerClassKey(), 0);
    // A stored number outside 1 to 3 is shown as class 0, so 7 locks the first button.
    const int shownClass = savedClass >= 1 && savedClass <= 3 ? savedClass : 0;
    for (int i = 0; i < Count(ClassButtons); ++i) {
        if (auto* button = ClassButtons[static_cast<std::size_t>(i)].Get())
            button->interactable = i != shownClass;
    }
    if (FrameRateToggle) FrameRateToggle->SetIsOnWithoutNotify(FrameRate);
    if (InvertMouseYToogle) InvertMouseYToogle->SetIsOnWithoutNotify(imv);
    if (InvertMouseXToogle) InvertMouseXToogle->SetIsOnWithoutNotify(imh);
    if (MuteVoiceToggle) MuteVoiceToggle->SetIsOnWithoutNotify(MuteVoice);
    if (PushToTalkToogle) PushToTalkToogle->SetIsOnWithoutNotify(PushToTalk);
    if (BDRoundText) {
        // The whole parent of the text is hidden, not just the text; a text without a parent is
        // left alone.
        if (platform::Transform* parent = BDRoundText->GetTransform().Parent())
            parent->Object().SetActive(false);
    }
    // No level catalogue yet, so no level icon is shown.
    if (LevelIcon) LevelIcon->Object().SetActive(false);
    SetRegionDropdown();
}

// Widgets the lobby reads report their changes straight to it.
void kx_Lobby::BindControls() {
    // The submitted string is ignored, because EnterName takes the field itself. The field is
    // checked again when the event fires, as it may have gone since.
    if (PlayerNameField)
        PlayerNameField->onSubmit.Subscribe([h = Handle<kx_Lobby>(this)](const std::string&) {
            if (kx_Lobby* self = h.Get(); self && self->PlayerNameField)
                self->EnterName(*self->PlayerNameField);
        });
    if (RoomNameField) RoomNameField->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeRoomName));
    if (VolumeSlider) VolumeSlider->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeVolume));
    if (BackgroundVolumeSlider)
        BackgroundVolumeSlider->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnBackgroundVolume));
    if (SensitivitySlider)
        SensitivitySlider->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeSensitivity));
    if (AimSensitivitySlider)
        AimSensitivitySlider->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeAimSensitivity));
    if (WeaponFOVSlider) WeaponFOVSlider->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeWeaponFov));
    if (QualityDropdown) QualityDropdown->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeQuality));
    if (AnisoDropdown) AnisoDropdown->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeAniso));
    if (ServersDropdown) {
        // Options already present are kept. Filling comes before subscribing, so it cannot trigger
        // ChangeServerCloud.
        if (ServersDropdown->Options().empty()) ServersDropdown->SetOptions(RegionDropdownOptions());
        ServersDropdown->onValueChanged.Subscribe(Bind(this, &kx_Lobby::ChangeServerCloud));
    }
    if (MuteVoiceToggle) MuteVoiceToggle->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeMuteVoice));
    if (PushToTalkToogle)
        PushToTalkToogle->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangePushToTalk));
    if (InvertMouseXToogle) InvertMouseXToogle->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeIMH));
    if (InvertMouseYToogle) InvertMouseYToogle->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeIMV));
    if (FrameRateToggle) FrameRateToggle->onValueChanged.Subscribe(Bind(this, &kx_Lobby::OnChangeFrameRate));
    for (int i = 0; i < Count(ClassButtons); ++i) {
        if (auto* button = ClassButtons[static_cast<std::size_t>(i)].Get()) {
            // The button's position is captured by value and passed on as the class number, so the
            // order of ClassButtons has to match the numbering of the player classes.
            button->onClick.Subscribe([h = Handle<kx_Lobby>(this), i] {
                if (kx_Lobby* self = h.Get()) self->OnChangeClass(i);
            });
        }
    }
}

}  // namespace skirmish
