/*
 * Runs the lobby screen from opening to match load. Awake prepares the panels, music and session
 * object, and OpeningSequence then loads the game data if needed, fades in and hands over to the
 * nickname step. A name leads to ConnectTovo, with a password step between for names that need
 * one, and network events subscribed in OnEnable drive what follows. Timed effects run as
 * sequences whose handles are kept, so that a new effect cancels the one before it. Code that
 * needs game data goes through Data(), which is null until the data is cached.
 */
#include "lobby/kx_Lobby.h"

#include "platform/core/AppLifecycle.h"

#include "hud/kx_GameTexts.h"
#include "lobby/kx_TovoGame.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/StaffAccounts.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace skirmish {

using platform::Handle;
using platform::WaitFrame;
using platform::WaitSeconds;
using platform::WaitUntilTrue;

namespace {
void SetGroupAlpha(Handle<platform::OpacityGroup>& group, float value) {
    if (group) group->SetAlpha(value);
}
void SetActive(Handle<platform::OpacityGroup>& group, bool active) {
    if (group) group->Object().SetActive(active);
}
void SetText(Handle<platform::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}
}  // namespace

void kx_Lobby::ReadFields(platform::FieldReader& fields) {
// The macro makes each content key equal to its member name, so renaming one of these members also
// changes what content files must say.
#define SKIRMISH_READ(name) fields.Read(#name, name)
    SKIRMISH_READ(RoomNamePrefix);
    SKIRMISH_READ(PlayerNamePrefix);
    SKIRMISH_READ(MainMenuWindow);
    SKIRMISH_READ(ShowTovoStatistics);
    SKIRMISH_READ(maxPlayers);
    SKIRMISH_READ(RoomTime);
    SKIRMISH_READ(RoomKills);
    SKIRMISH_READ(MaxPing);
    SKIRMISH_READ(BackgroundSound);
    SKIRMISH_READ(MaxBackgroundVolume);
    SKIRMISH_READ(FadeCurve);
    SKIRMISH_READ(QualityLevels);
    SKIRMISH_READ(MenusUI);
    SKIRMISH_READ(OptionsWindows);
    SKIRMISH_READ(ClassButtons);
    SKIRMISH_READ(FadeImage);
    SKIRMISH_READ(BlackScreen);
    SKIRMISH_READ(LoadingScreen);
    SKIRMISH_READ(CanvasGroupRoot);
    SKIRMISH_READ(RoomListPanel);
    SKIRMISH_READ(RoomInfoPrefab);
    SKIRMISH_READ(TovoGamePrefab);
    SKIRMISH_READ(EnterPasswordUI);
    SKIRMISH_READ(SeekingMatchUI);
    SKIRMISH_READ(KickMessageUI);
    SKIRMISH_READ(PingKickMessageUI);
    SKIRMISH_READ(AFKKickMessageUI);
    SKIRMISH_READ(MaxPingMessageUI);
    SKIRMISH_READ(DisconnectCauseUI);
    SKIRMISH_READ(TovoStaticticsUI);
    SKIRMISH_READ(PlayerNameText);
    SKIRMISH_READ(PlayerCoinsText);
    SKIRMISH_READ(MaxPlayerText);
    SKIRMISH_READ(RoundTimeText);
    SKIRMISH_READ(GameModeText);
    SKIRMISH_READ(MaxKillsText);
    SKIRMISH_READ(MaxPingText);
    SKIRMISH_READ(MapNameText);
    SKIRMISH_READ(BDRoundText);
    SKIRMISH_READ(PasswordLogText);
    SKIRMISH_READ(LoadingScreenText);
    SKIRMISH_READ(NoRoomText);
    SKIRMISH_READ(MapPreviewImage);
    SKIRMISH_READ(LevelIcon);
    SKIRMISH_READ(PlayerNameField);
    SKIRMISH_READ(RoomNameField);
    SKIRMISH_READ(PassWordField);
    SKIRMISH_READ(VolumeSlider);
    SKIRMISH_READ(BackgroundVolumeSlider);
    SKIRMISH_READ(SensitivitySlider);
    SKIRMISH_READ(AimSensitivitySlider);
    SKIRMISH_READ(WeaponFOVSlider);
    SKIRMISH_READ(QualityDropdown);
    SKIRMISH_READ(AnisoDropdown);
    SKIRMISH_READ(ServersDropdown);
    SKIRMISH_READ(MuteVoiceToggle);
    SKIRMISH_READ(PushToTalkToogle);
    SKIRMISH_READ(InvertMouseXToogle);
    SKIRMISH_READ(InvertMouseYToogle);
    SKIRMISH_READ(FrameRateToggle);
    SKIRMISH_READ(WithBotsToggle);
#undef SKIRMISH_READ
    // These three sit in a nested struct, so their flat content keys are written out by hand.
    fields.Read("LevelUIRoot", m_LevelUI.Root);
    fields.Read("LevelUIIcon", m_LevelUI.Icon);
    fields.Read("LevelUINameText", m_LevelUI.LevelNameText);
    std::string server;
    fields.Read("DefaultServer", server);
    // An absent or empty name keeps the default already set; `none` parses as a code but is
    // refused, as it has no relay to connect to.
    if (!server.empty()) {
        auto code = RegionFromName(server);
        if (!code || *code == SeverRegionCode::none)
            return fields.Fail("DefaultServer", "not a region code: " + server);
        DefaultServer = *code;
    }
    // FadeCurveAt reads at least one sample, so an empty curve has to be stopped here.
    if (FadeCurve.empty()) fields.Fail("FadeCurve", "needs at least one sample");
}

kx_GameData* kx_Lobby::Data() const {
    return kx_GameData::isDataCached() ? kx_GameData::Instance() : nullptr;
}

float kx_Lobby::FadeCurveAt(float d) const {
    // A lone sample has no neighbour to blend with, and size() - 2 below would wrap round to a
    // huge index.
    if (FadeCurve.size() == 1) return FadeCurve.front();
    const float t = std::clamp(d, 0.0f, 1.0f) * static_cast<float>(FadeCurve.size() - 1);
    // At d = 1, t is the last index; stepping i back by one keeps i + 1 in range, and f = 1 still
    // yields the last sample.
    const std::size_t i = std::min(static_cast<std::size_t>(t), FadeCurve.size() - 2);
    const float f = t - static_cast<float>(i);
    return FadeCurve[i] + (FadeCurve[i + 1] - FadeCurve[i]) * f;
}

// ---- Lifecycle and opening sequence ---------------------------------------------------------

void kx_Lobby::Awake() {
    platform::Runtime& runtime = GetRuntime();
    // The prefix is a format pattern from content, known only at run time, and the random number
    // fills its placeholder.
    hostName = fmt::format(fmt::runtime(RoomNamePrefix), runtime.Rand().Range(10, 999));
    if (RoomNameField) RoomNameField->SetTextWithoutNotify(hostName);

    // An existing session object is reused, so entering the lobby again does not make a second
    // one.
    if (!kx_TovoGame::Instance() && !TovoGamePrefab.empty()) {
        auto made = runtime.Content().Instantiate(TovoGamePrefab);
        if (!made)
            platform::LogError("The network session object could not be made: {}", made.Error().ToString());
    }
    if (!BackgroundSound.empty()) {
        platform::AudioSource* source = Object().GetComponent<platform::AudioSource>();
        if (!source) source = &Object().AddComponent<platform::AudioSource>();
        source->clip = BackgroundSound;
        // Starts silent because FadeMusic raises the volume from wherever it stands.
        source->volume = 0.0f;
        source->playOnAwake = false;
        source->loop = true;
        source->spatialBlend = 0.0f;
        m_musicSource = Handle<platform::AudioSource>(source);
    }
    for (std::size_t i = 0; i < MenusUI.size(); ++i) SetPanel(static_cast<int>(i), false);
    BindControls();
    // With the data already cached, setup happens here and OpeningSequence skips it; otherwise
    // that sequence makes the same three calls once loading has ended. Keep the two places in
    // step.
    if (kx_GameData::isDataCached()) {
        SetUpGameModes();
        LoadSettings();
        SetUpUI();
    }
    FadeMusic(true);
    HideFadeImage();
    if (TovoStaticticsUI) TovoStaticticsUI->SetActive(ShowTovoStatistics);
}

void kx_Lobby::Start() {
    StartSequence(OpeningSequence());
}

// Subscriptions last only while the component is enabled. Each callback captures `this`, so every
// one added here needs a matching Reset in OnDisable.
void kx_Lobby::OnEnable() {
    platform::NetworkClient& net = platform::Network();
    m_onConnected = {net.OnConnectedToMaster, [this] { OnConnectedToMaster(); }};
    m_onJoinedLobby = {net.OnJoinedLobby, [this] { OnJoinedLobby(); }};
    m_onJoinedRoom = {net.OnJoinedRoom, [this] { OnJoinedRoom(); }};
    m_onAppQuit = {platform::AppLifecycle::Of(GetRuntime()).OnApplicationQuit,
                   [this] { OnApplicationQuit(); }};
    m_onDisconnected = {net.OnDisconnected, [this](platform::DisconnectCause c) { OnDisconnected(c); }};
    m_onSignInRefused = {net.OnSignInRefused, [this](const std::string&) { OnSignInRefused(); }};
    m_onRoomList = {net.OnRoomListUpdate,
                    [this](const std::vector<platform::RoomInfo>& r) { OnRoomListUpdate(r); }};
    m_onCreateFailed = {net.OnCreateRoomFailed,
                        [this](platform::JoinFailure f, const std::string& m) { OnCreateRoomFailed(f, m); }};
    m_onJoinFailed = {net.OnJoinRoomFailed,
                      [this](platform::JoinFailure f, const std::string& m) { OnJoinRoomFailed(f, m); }};
    m_onRandomFailed = {net.OnJoinRandomFailed,
                        [this](platform::JoinFailure f, const std::string& m) { OnNoRoomsToJoin(f, m); }};
}

void kx_Lobby::OnDisable() {
    m_onAppQuit.Reset();
    m_onConnected.Reset();
    m_onJoinedLobby.Reset();
    m_onJoinedRoom.Reset();
    m_onDisconnected.Reset();
    m_onSignInRefused.Reset();
    m_onRoomList.Reset();
    m_onCreateFailed.Reset();
    m_onJoinFailed.Reset();
    m_onRandomFailed.Reset();
}

void kx_Lobby::OnDestroy() {
    OnDisable();
    // The staff password is overwritten and not merely released, so it does not linger in freed
    // memory.
    platform::WipeSecret(m_staffPassword);
}

// Covers the screen in black, makes sure the game data is loaded, fades the black out over the
// loading screen, and asks for a name only when that screen has gone. The steps depend on this
// order: the name step reads the game data, and its panel would otherwise appear behind the
// loading screen.
platform::Sequence kx_Lobby::OpeningSequence() {
    SetGroupAlpha(BlackScreen, 1.0f);
    SetActive(BlackScreen, true);
    SetText(LoadingScreenText, std::string(kx_GameTexts::LoadingLocalContent));
    ShowLoadingScreen(false);
    if (!kx_GameData::isDataCached()) {
        StartSequence(kx_GameData::AsyncLoadData());
        co_await WaitFrame{};
        // Caching ends on failure as well as on success, hence the second isDataCached test after
        // the wait.
        co_await WaitUntilTrue{[] { return !kx_GameData::isCaching(); }};
        if (!kx_GameData::isDataCached()) {
            // The error names the file and field; the loading screen stays, as nothing can run.
            platform::LogError("The lobby cannot start without the game data");
            co_return;
        }
        co_await WaitFrame{};
        const kx_GameData* data = kx_GameData::Instance();
        platform::AppLifecycle::Of(GetRuntime()).SetTargetFrameRate(data && data->Lock60FPS ? 60 : 0);
        SetUpGameModes();
        LoadSettings();
        SetUpUI();
    }
    co_await WaitSeconds{0.5f};
    // d falls by the frame time, so the fade lasts one second. The last step may take d below
    // zero, which FadeCurveAt clamps.
    for (float d = 1.0f; d > 0.0f;) {
        d -= GetRuntime().DeltaTime();
        SetGroupAlpha(BlackScreen, FadeCurveAt(d));
        co_await WaitFrame{};
    }
    SetActive(BlackScreen, false);
    ShowLoadingScreen(true, 2.0f);
    // ShowLoadingScreen has just started m_loading, which holds for two seconds and then fades for
    // half a second.
    co_await WaitUntilTrue{[this] { return !m_loading.Running(); }};
    GetPlayerName();
}

void kx_Lobby::FixedUpdate() {
    platform::NetworkClient& net = platform::Network();
    if (net.IsConnected() && Data() && PlayerNameText) PlayerNameText->SetText(net.NickName());
}

// ---- Nickname and staff sign-in ------------------------------------------------------------

void kx_Lobby::GetPlayerName() {
    platform::NetworkClient& net = platform::Network();
    // A nickname already on the client means the player was named earlier, so the name panel is
    // skipped.
    if (net.NickName().empty()) return GeneratePlayerName();
    UpdateCoinsText();
    playerName = net.NickName();
    GoToMainMenu();
}

void kx_Lobby::GeneratePlayerName() {
    platform::PreferenceStore& prefs = platform::Prefs();
    kx_GameData* data = Data();
    // The guest name is made first because it also serves as the fallback when the stored name is
    // missing, empty or not to be remembered.
    const std::string guest = fmt::format(fmt::runtime(PlayerNamePrefix), GetRuntime().Rand().Range(1, 9999));
    std::string name = guest;
    if (prefs.HasKey(PropertiesKeys::PlayerName) && data && data->RememberPlayerName) {
        name = prefs.GetString(PropertiesKeys::PlayerName, guest);
        if (name.empty()) name = guest;
    }
    if (PlayerNameField) PlayerNameField->SetTextWithoutNotify(name);
    // Set at once, so the client has a nickname even before the player confirms one.
    platform::Network().SetNickName(name);
    SetPanel(0, true);
}

void kx_Lobby::EnterName(platform::InputField& field) {
    if (field.GetText().empty()) return;
    kx_GameData* data = Data();
    if (!data) return;
    // Cleaned before the check, so a name that only becomes a staff name once cleaned still
    // has to sign in.
    const std::string name = CleanNickname(field.GetText());
    if (name.empty()) return field.SetTextWithoutNotify("");
    // Stored before the check because EnterPassword later signs in under this name, when the name
    // field is no longer at hand.
    CachePlayerName = name;
    // A result of 2 rejects the name and empties the field, 1 opens panel 9 for the password, and
    // anything else goes on to connect.
    const int check = data->CheckPlayerName(name);
    if (check == 2) return field.SetTextWithoutNotify("");
    if (check == 1) return SetPanel(9, true);
    playerName = name;
    platform::Prefs().SetString(PropertiesKeys::PlayerName, name);
    Fade(2.0f);
    // The nickname has to be in place before the two calls below: ConnectTovo signs in with it,
    // and UpdateCoinsText loads the coins stored under it.
    platform::Network().SetNickName(name);
    ConnectTovo();
    UpdateCoinsText();
}

void kx_Lobby::EnterPassword(platform::InputField& field) {
    if (field.GetText().empty()) return;
    kx_GameData* data = Data();
    if (!data) return;
    // The relay checks the password when this client signs in; the panel stays until it has
    // answered. The typed password never stays on screen, whatever the outcome.
    platform::WipeSecret(m_staffPassword);
    m_staffPassword = field.GetText();
    field.SetTextWithoutNotify("");
    playerName = CachePlayerName;
    Fade(2.0f);
    platform::Network().SetNickName(CachePlayerName);
    ConnectTovo();
}

void kx_Lobby::ClosePassField() {
    SetPanel(9, false);
}

void kx_Lobby::UpdateCoinsText() {
    kx_GameData* data = Data();
    if (!data) return;
    // Coins are looked up by nickname, so this must run again whenever the nickname changes.
    data->VirtualCoins.LoadCoins(platform::Network().NickName());
    SetText(PlayerCoinsText, std::to_string(data->VirtualCoins.UserCoins));
}

// ---- Panels, fades, loading screen, music --------------------------------------------------

void kx_Lobby::SetPanel(int index, bool visible) {
    // Callers pass fixed indexes such as 0 and 9; a scene with fewer panels simply ignores them.
    if (index < 0 || index >= static_cast<int>(MenusUI.size())) return;
    if (auto* panel = MenusUI[static_cast<std::size_t>(index)].Get()) panel->SetActive(visible);
}

// Shows the one or two named panels and hides the rest, except that panel 1 keeps its state unless
// id is 8. So (4, -1) leaves panel 1 as it was, (8, -1) hides it, and (2, 1) shows it. An id2 of
// -1 matches no panel.
void kx_Lobby::ShowPanels(int id, int id2) {
    for (int i = 0; i < static_cast<int>(MenusUI.size()); ++i) {
        if (i == id || i == id2)
            SetPanel(i, true);
        else if (i != 1 || id == 8)
            SetPanel(i, false);
    }
}

void kx_Lobby::ChangeWindow(int id, int id2) {
    Fade(3.0f);
    ShowPanels(id, id2);
}

void kx_Lobby::ChangeOptionsWindow(int id) {
    // An id that matches no window hides them all.
    for (std::size_t i = 0; i < OptionsWindows.size(); ++i) {
        if (auto* window = OptionsWindows[i].Get()) window->SetActive(static_cast<int>(i) == id);
    }
}

void kx_Lobby::Fade(float target) {
    // Without the cancel, two sequences would both add to the shared alpha and the fade would run
    // at double speed.
    m_fade.Cancel();
    alpha = 0.0f;
    SetGroupAlpha(CanvasGroupRoot, alpha);
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // its parameters into its own frame, while captures would vanish with this temporary lambda at
    // the first suspension. The other inline sequences here follow the same rule.
    m_fade = StartSequence([](kx_Lobby* self, float t) -> platform::Sequence {
        while (self->alpha < t) {
            self->alpha += self->GetRuntime().DeltaTime() * 2.0f;
            SetGroupAlpha(self->CanvasGroupRoot, self->alpha);
            co_await WaitFrame{};
        }
    }(this, target));
}

void kx_Lobby::ShowLoadingScreen(bool autoHide, float showTime) {
    // Stops an earlier timed hide, which would otherwise fade out the screen just being shown.
    // Without autoHide the screen stays until a later call starts a timed one.
    m_loading.Cancel();
    SetActive(LoadingScreen, true);
    SetGroupAlpha(LoadingScreen, 1.0f);
    if (autoHide) m_loading = StartSequence(LoadingScreenSequence(showTime));
}

platform::Sequence kx_Lobby::LoadingScreenSequence(float showTime) {
    co_await WaitSeconds{showTime};
    for (float d = 1.0f; d > 0.0f;) {
        // Falls at 2 per second, so the fade takes half a second after the hold.
        d -= GetRuntime().DeltaTime() * 2.0f;
        SetGroupAlpha(LoadingScreen, FadeCurveAt(d));
        co_await WaitFrame{};
    }
    SetActive(LoadingScreen, false);
}

// Speed is opacity gained per second: at 2 the image is fully opaque after half a second. Any
// running fade is cancelled even when there is no image.
void kx_Lobby::ShowFadeImage(float speed) {
    m_fadeImage.Cancel();
    if (!FadeImage) return;
    SetActive(FadeImage, true);
    FadeImage->SetAlpha(0.0f);
    m_fadeImage = StartSequence([](kx_Lobby* self, float rate) -> platform::Sequence {
        // The handle is tested again each frame, as the image may be destroyed while the sequence
        // waits.
        while (self->FadeImage && self->FadeImage->Alpha() < 1.0f) {
            self->FadeImage->SetAlpha(self->FadeImage->Alpha() + self->GetRuntime().DeltaTime() * rate);
            co_await WaitFrame{};
        }
    }(this, speed));
}

void kx_Lobby::HideFadeImage() {
    // Cancelled first, so a fade still running does not go on raising the opacity of a hidden
    // image.
    m_fadeImage.Cancel();
    SetActive(FadeImage, false);
}

// Fading in is slow and fading out quick: a volume of 0.3 takes 30 seconds to reach at 0.01 per
// second, and 0.6 seconds to lose at 0.5 per second.
void kx_Lobby::FadeMusic(bool in) {
    if (!m_musicSource) return;
    m_music.Cancel();
    if (in) m_musicSource->Play();
    m_music = StartSequence([](kx_Lobby* self, bool up) -> platform::Sequence {
        while (platform::AudioSource* source = self->m_musicSource.Get()) {
            const float dt = self->GetRuntime().DeltaTime();
            if (up) {
                // BackgroundVolume is read each frame, so a change made during the fade moves its
                // end point. A source already at or above it is left alone.
                if (source->volume >= self->BackgroundVolume) break;
                source->volume = std::min(self->BackgroundVolume, source->volume + 0.01f * dt);
            } else {
                source->volume -= 0.5f * dt;
                if (source->volume <= 0.0f) {
                    // The last step may overshoot below zero, so the volume is set to exactly
                    // zero.
                    source->volume = 0.0f;
                    break;
                }
            }
            co_await WaitFrame{};
        }
    }(this, in));
}

void kx_Lobby::ShowNotice(Handle<platform::SceneObject>& notice, bool visible) {
    if (notice) notice->SetActive(visible);
}

// Takes whichever step is missing on the way to the menu: connect, then join the lobby, then show
// the panels. The menu itself appears only when both are already done.
void kx_Lobby::GoToMainMenu() {
    Fade(1.2f);
    platform::NetworkClient& net = platform::Network();
    if (!net.IsConnected())
        ConnectTovo();
    else if (!net.InLobby())
        net.JoinLobby();
    else
        ShowPanels(MainMenuWindow, 1);
}

void kx_Lobby::QuitGame(bool quit) {
    // A false flag opens panel 2 beside panel 1; only true ends the application.
    if (!quit) {
        Fade(3.2f);
        ShowPanels(2, 1);
        return;
    }
    platform::AppLifecycle::Of(GetRuntime()).Quit();
}

void kx_Lobby::OnApplicationQuit() {
    // Makes the shutdown work run once, even if the quit event is raised again.
    if (AppQuit) return;
    AppQuit = true;
    kx_GameData::Unload();
    Disconect();
}

void kx_Lobby::CloseKickMessage() {
    ShowNotice(KickMessageUI, false);
    ShowNotice(MaxPingMessageUI, false);
    ShowNotice(PingKickMessageUI, false);
    // The session object holds the ping-kick flag, so closing the notice has to clear it there
    // too.
    if (kx_TovoGame* session = kx_TovoGame::Instance()) session->hasPingKick = false;
}

void kx_Lobby::ShowLevelList() {
    // The level list belongs to the level catalogue; the main menu has none to show yet.
}

void kx_Lobby::ShowBuyCoins() {
    platform::LogInfo("Require shop addon.");
}

void kx_Lobby::LoadLocalLevel(const std::string& scene) {
    // Leaves the network before loading, as a local level is played without a room.
    Disconect();
    m_matchLoad = GetRuntime().Content().LoadSceneAsync(scene);
}

void kx_Lobby::PlayAudioClip(const std::string& clip, const glm::vec3& position, float volume) {
    platform::SceneObject& object = GetScene().CreateObject("One shot audio");
    object.GetTransform().SetPosition(position);
    auto& source = object.AddComponent<platform::AudioSource>();
    source.clip = clip;
    source.volume = volume;
    source.Play();
    platform::ClipPtr loaded = platform::Audio::Of(GetRuntime()).Clip(clip);
    // A clip that cannot be found counts as zero length, so its object is removed straight away
    // and does not pile up in the scene.
    const float length = loaded ? loaded->Length() : 0.0f;
    // The object lives until its sound has played through. The timer belongs to the source on that
    // same object, and the callback refers to the object itself, which outlasts this call.
    source.After(length, [&object] { object.GetScene().Destroy(object); });
}

}  // namespace skirmish
