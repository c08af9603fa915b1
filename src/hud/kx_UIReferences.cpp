/*
 * Drives the match HUD from room and match events, writing to widgets through handles that may be
 * empty. Awake fills the room header and wires the controls; OnEnable subscribes to the events and
 * starts the scoreboard refresh, and OnDisable undoes both. Update advances two timers: the
 * respawn countdown armed by OnKillCam and the fade armed by FinalFade, which can end in loading
 * the lobby. SetPickUp remembers the pick-up it shows in CacheGunPickUp, and that is the one a
 * click on the prompt acts on.
 */
#include "hud/kx_UIReferences.h"

#include "hud/HudNotices.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_KillCamUI.h"
#include "hud/kx_PlayerScoreboardUI.h"
#include "hud/kx_PlayerUIBank.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/NetworkClient.h"
#include "weapons/kx_GunPickUp.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skirmish {
namespace {
// Many match components write to the HUD every frame; the scene is searched once, not each time.
const platform::SceneInstance<kx_UIReferences> g_hud;
}  // namespace

kx_UIReferences* kx_UIReferences::Instance() {
    return g_hud.Get();
}

// The search result is kept in a handle. A failed search is not remembered, so the next call tries
// again, as it does once a found bank is gone. The result can be null and callers test it.
kx_PlayerUIBank* kx_UIReferences::PlayerBank() {
    if (!_PlayerBank) {
        if (kx_PlayerUIBank* bank = Object().GetComponentInChildren<kx_PlayerUIBank>(true))
            _PlayerBank = *bank;
    }
    return _PlayerBank.Get();
}

// The view is copied into a string of its own, so callers may pass temporaries such as a
// fmt::format result.
void kx_UIReferences::SetText(const Ref<platform::Text>& text, std::string_view value) {
    if (text) text->SetText(std::string(value));
}

// A missing widget reads as empty text, the same as a widget with nothing in it.
std::string kx_UIReferences::GetText(const Ref<platform::Text>& text) {
    return text ? text->GetText() : std::string();
}

void kx_UIReferences::Show(const Ref<platform::SceneObject>& object, bool visible) {
    if (object) object->SetActive(visible);
}

bool kx_UIReferences::Visible(const Ref<platform::SceneObject>& object) {
    return object && object->ActiveInHierarchy();
}

void kx_UIReferences::ShowWaiting(std::string_view text) {
    SetWaitingPlayersText(std::string(text), true);
}

// SetWaitingPlayersText writes the text even when it hides the label, so the current wording is
// read back and passed in again to keep it unchanged.
void kx_UIReferences::HideWaiting() {
    SetWaitingPlayersText(GetText(WaitingPlayersText), false);
}

// ---- life ----------------------------------------------------------------------------------

void kx_UIReferences::Awake() {
    // A HUD can wake outside a room, where there is no header to fill. OnEnable makes the same
    // test before SetUpUI and the ping checks.
    if (MatchRoom::InRoom()) SetUpRoomHeader();
    if (kx_PlayerUIBank* bank = PlayerBank(); bank && bank->PickUpUI) {
        // The button is looked for on the prompt object itself. If the bank, the prompt or the
        // button is missing, the click is not wired and the rest of Awake still runs.
        if (platform::Button* button = bank->PickUpUI->GetComponent<platform::Button>())
            button->onClick.Subscribe([this] { OnPickUpClicked(); });
    }
    BindMenuControls();
    BindSettingsControls();
}

// The subscriptions are members, so each handler lives until OnDisable resets it. Enabling the HUD
// again subscribes afresh and repeats the room set-up.
void kx_UIReferences::OnEnable() {
    platform::NetworkClient& client = MatchRoom::Client();
    // Rows are matched by the name RowName derives from the player. If no row carries that name,
    // there is nothing to remove.
    m_playerLeft = {client.OnPlayerLeftRoom, [this](const platform::NetPlayer& player) {
                        if (kx_PlayerScoreboardUI* row = FindRow(kx_PlayerScoreboardUI::RowName(player)))
                            RemoveUIPlayer(*row);
                    }};
    m_masterSwitched = {client.OnMasterClientSwitched,
                        [this](const platform::NetPlayer&) { RefreshKickButtons(); }};
    // Player and room property changes both update the scoreboard at once, in addition to the
    // timed refresh started below.
    m_playerProps = {
        client.OnPlayerPropertiesUpdate,
        [this](const platform::NetPlayer&, const platform::PropertyMap&) { UpdateScoreboard(); }};
    m_roomProps = {client.OnRoomPropertiesUpdate,
                   [this](const platform::PropertyMap&) { UpdateScoreboard(); }};
    // Spawning ends the kill cam: the inactive call hides the panel and clears the respawn
    // countdown, and ignores the killer and gun arguments.
    m_spawn = {kx_EventHandler::OnLocalPlayerSpawn(), [this] { OnKillCam(false, "", 0); }};
    m_death = {kx_EventHandler::OnLocalPlayerDeath(), [this] {
                   if (kx_PlayerUIBank* bank = PlayerBank()) Show(bank->PickUpUI, false);
               }};
    // Zeroing m_respawnTime and m_fadeDirection leaves Update nothing to advance. The alpha is
    // cleared as well, because a fade stopped halfway would otherwise stay on screen over the
    // scoreboard.
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [this] {
                      Show(ScoreboardUI, true);
                      StopAllSequences();
                      m_respawnTime = 0.0f;
                      m_fadeDirection = 0;
                      if (platform::OpacityGroup* fade = FinalFadeAlpha.Get()) fade->SetAlpha(0.0f);
                  }};
    m_pickUp = {kx_EventHandler::OnPickUp(),
                [this](int amount) { AddLeftNotifier(fmt::format("+{0} Health", amount)); }};
    m_leftRoom = {client.OnLeftRoom, [this] { ShowMenu(false); }};
    StartScoreboardRefresh(1.0f);
    if (MatchRoom::InRoom()) {
        SetUpUI();
        StartPingChecks();
    }
}

// The handlers capture this, so they must be released here, or events would keep reaching a HUD
// that is switched off. A subscription added to OnEnable needs its Reset in this list.
void kx_UIReferences::OnDisable() {
    StopScoreboardRefresh();
    m_pingCheck.Cancel();
    m_leftRoom.Reset();
    m_playerLeft.Reset();
    m_masterSwitched.Reset();
    m_playerProps.Reset();
    m_roomProps.Reset();
    m_spawn.Reset();
    m_death.Reset();
    m_roundEnd.Reset();
    m_pickUp.Reset();
}

void kx_UIReferences::SetUpRoomHeader() {
    const platform::NetRoom* room = MatchRoom::Client().Room();
    if (!room) return;
    const GameMode mode = MatchRoom::RoomMode();
    SetText(RoomNameText, UpperText(room->Name));
    SetText(GameModeText, UpperText(PlayerProperties::GetName(mode)));
    const int max = room->MaxPlayers;
    // Free-for-all counts one player against the rest, team modes split the room in half: with
    // MaxPlayers 8 the header reads "1 VS 7" or "4 VS 4".
    SetText(MaxPlayerText, mode == GameMode::FFA ? fmt::format("1 VS {0}", max - 1)
                                                 : fmt::format("{0} VS {1}", max / 2, max / 2));
    // A room without this property leaves MaxRoomPing at its default of 2000; without RoomMaxKills
    // the kills text is likewise left as it was.
    if (auto ping = MatchRoom::RoomInt("MaxPing")) MaxRoomPing = *ping;
    if (auto kills = MatchRoom::RoomInt("RoomMaxKills"))
        SetText(MaxKillsText, fmt::format("{0} KILLS", *kills));
    if (const kx_GameData* data = kx_GameData::Instance()) {
        SetText(Team1NameText, UpperText(data->Team1Name));
        SetText(Team2NameText, UpperText(data->Team2Name));
    }
    // The two scoreboard layouts exclude each other: whichever one is shown, the other is hidden.
    const bool teams = mode != GameMode::FFA;
    Show(TDMScoreboardsRoot, teams);
    Show(FFAScoreboardRoot, !teams);
}

// ---- notices -------------------------------------------------------------------------------

void kx_UIReferences::SetFinalText(RoundStyle style, const std::string& winner) {
    Show(FinalUI, true);
    // Any style other than OneMacht gets the wording for rounds.
    SetText(FinalUIText,
            style == RoundStyle::OneMacht ? kx_GameTexts::FinalOneMatch : kx_GameTexts::FinalRounds);
    SetText(FinalWinnerText, UpperText(fmt::format("{0} {1}", winner, kx_GameTexts::FinalWinner)));
}

void kx_UIReferences::SetCountDown(int count) {
    SetText(FinalCountText, std::to_string(count));
}

void kx_UIReferences::SetWaitingPlayersText(const std::string& text, bool show) {
    SetText(WaitingPlayersText, text);
    if (WaitingPlayersText) WaitingPlayersText->Object().SetActive(show);
}

// An active call restarts the countdown from the full respawn time even when there is no kill-cam
// panel, since the two are handled separately. The panel gets its killer and gun before its object
// is switched on.
void kx_UIReferences::OnKillCam(bool active, const std::string& killer, int gunID) {
    if (kx_KillCamUI* panel = KillCamUI.Get()) {
        if (active) panel->Show(killer, gunID);
        panel->Object().SetActive(active);
    }
    if (!active) {
        // A respawn time of zero is what stops the countdown in Update; m_respawnDone can keep its
        // old value because the next active call resets it.
        m_respawnTime = 0.0f;
        if (RespawnCountText) RespawnCountText->Object().SetActive(false);
        return;
    }
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data the countdown falls back to five seconds.
    m_respawnTime = data ? data->PlayerRespawnTime : 5.0f;
    m_respawnDone = 0.0f;
    if (RespawnCountText) RespawnCountText->Object().SetActive(true);
}

// A count of zero or less hides the label, so the caller ends the notice by counting down to zero.
void kx_UIReferences::OnSpawnCount(int count) {
    SetText(SpawnProtectionText, fmt::format("SPAWN PROTECTION DISABLE IN: <b>{0}</b>", count));
    if (SpawnProtectionText) SpawnProtectionText->Object().SetActive(count > 0);
}

void kx_UIReferences::SetAFKCount(float seconds) {
    // The seconds are formatted first, to fix two decimals (12.5 becomes "12.50"), and go into the
    // warning as a string. With fmt::runtime the template is not checked at compile time, so a
    // placeholder that does not fit throws only when this runs.
    SetText(AFKText, fmt::format(fmt::runtime(kx_GameTexts::AFKWarning), fmt::format("{:.2f}", seconds)));
    if (AFKText) AFKText->Object().SetActive(seconds > 0.0f);
}

void kx_UIReferences::SetPickUp(bool show, int id, kx_GunPickUp* pickup, bool equiped) {
    // Only a hide that names a pick-up other than the cached one is ignored. A hide with no
    // pick-up, or with nothing cached, goes through and clears the prompt.
    if (!show && pickup && CacheGunPickUp && CacheGunPickUp.Get() != pickup) return;
    // The cache is updated before the bank is looked up, so it follows the latest call even when
    // there is no prompt to draw.
    CacheGunPickUp.Reset(show ? pickup : nullptr);
    kx_PlayerUIBank* bank = PlayerBank();
    if (!bank) return;
    const kx_GameData* data = kx_GameData::Instance();
    const kx_GunInfo* gun = data ? data->GetWeapon(id) : nullptr;
    // An id that yields no weapon leaves no name or icon to show, so a show request then hides the
    // prompt.
    if (!show || !gun) return Show(bank->PickUpUI, false);
    const std::string_view format = equiped ? kx_GameTexts::PickUpWeaponEquipped : kx_GameTexts::PickUpWeapon;
    SetText(bank->PickUpText, UpperText(fmt::format(fmt::runtime(format), gun->Name)));
    Show(bank->PickUpUI, true);
    if (platform::SceneObject* icon = bank->PickUpIconUI.Get()) {
        if (platform::Image* image = icon->GetComponentInChildren<platform::Image>(true))
            image->sprite = gun->GunIcon;
        // A weapon without an icon switches the icon object off, so the previous weapon's place is
        // not left as an empty picture.
        icon->SetActive(!gun->GunIcon.empty());
    }
}

void kx_UIReferences::OnPickUpClicked() {
    // A knife already carried is only shown; a request under way is not sent twice.
    kx_GunPickUp* pickup = CacheGunPickUp.Get();
    if (!pickup || pickup->SentPickup || pickup->Equiped) return;
    pickup->Pickup();
}

// Fading in takes the overlay from clear to opaque and may then load the lobby; fading out goes
// from opaque to clear. Each call sets the starting alpha, so calling it during a running fade
// restarts from that end instead of continuing.
void kx_UIReferences::FinalFade(bool fadein, bool goToLobby, float delay) {
    platform::OpacityGroup* fade = FinalFadeAlpha.Get();
    // Without the fade there is nothing to wait for, but the way to the lobby must stay open.
    if (!fade) {
        if (fadein && goToLobby) LoadLobby();
        return;
    }
    // Stored for both directions, but Update reads it only when a fade-in completes; a fade-out
    // never loads the lobby.
    m_fadeToLobby = goToLobby;
    if (fadein) {
        fade->Object().SetActive(true);
        fade->SetAlpha(0.0f);
        m_fadeDirection = 1;
        m_fadeWait = 0.0f;
    } else {
        fade->Object().SetActive(true);
        fade->SetAlpha(1.0f);
        m_fadeDirection = -1;
        // Only the fade-out uses the delay: the overlay stays opaque for that many seconds before
        // it starts to clear.
        m_fadeWait = delay;
    }
}

void kx_UIReferences::LoadLobby() {
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data the scene name falls back to "MainMenu".
    GetRuntime().RequestSceneLoad(data ? data->MainMenuScene : std::string("MainMenu"));
}

void kx_UIReferences::Update() {
    const float dt = GetRuntime().DeltaTime();
    // m_respawnDone is the elapsed share of the respawn time, from 0 to 1. With 5 seconds and 1.2
    // elapsed it is 0.24, leaving 3.8, shown as 3. The last step can pass 1 and make the remainder
    // negative, hence the clamp to 0. The label then stays until OnKillCam hides it.
    if (m_respawnTime > 0.0f && m_respawnDone < 1.0f) {
        m_respawnDone += dt / m_respawnTime;
        const int left = std::max(0, static_cast<int>(std::floor(m_respawnTime * (1.0f - m_respawnDone))));
        SetText(RespawnCountText, fmt::format(fmt::runtime(kx_GameTexts::RespawnIn), left));
    }
    platform::OpacityGroup* fade = FinalFadeAlpha.Get();
    // The countdown has to stay above this return, because it must run whether or not a fade
    // exists or is active.
    if (!fade || m_fadeDirection == 0) return;
    // The frame that uses up the wait still returns here, so the alpha starts to move one frame
    // later.
    if (m_fadeWait > 0.0f) {
        m_fadeWait -= dt;
        return;
    }
    // The alpha moves by one per second, so a full fade takes about a second. The end tests use >=
    // and <= because a frame's step rarely lands exactly on 1 or 0.
    fade->SetAlpha(fade->Alpha() + dt * static_cast<float>(m_fadeDirection));
    if (m_fadeDirection > 0 && fade->Alpha() >= 1.0f) {
        // The direction is cleared before the lobby is requested, so later frames return early and
        // do not request it again.
        m_fadeDirection = 0;
        if (m_fadeToLobby) LoadLobby();
    } else if (m_fadeDirection < 0 && fade->Alpha() <= 0.0f) {
        m_fadeDirection = 0;
        // The cleared overlay is switched off; FinalFade switches it on again before the next
        // fade.
        fade->Object().SetActive(false);
    }
}

// Each key has the same spelling as its member and has to match the name stored in the scene data,
// so renaming a member means keeping the key or changing the data with it. The two helpers read
// the remaining groups.
void kx_UIReferences::ReadFields(platform::FieldReader& fields) {
    fields.Read("TimeText", TimeText);
    fields.Read("HealthText", HealthText);
    fields.Read("HealthBar", HealthBar);
    fields.Read("DamageOverlay", DamageOverlay);
    fields.Read("DamageIndicator", DamageIndicator);
    fields.Read("WaitingPlayersText", WaitingPlayersText);
    fields.Read("Team1ScoreText", Team1ScoreText);
    fields.Read("Team2ScoreText", Team2ScoreText);
    fields.Read("FFAScoreText", FFAScoreText);
    fields.Read("FinalCountText", FinalCountText);
    fields.Read("FinalUIText", FinalUIText);
    fields.Read("FinalWinnerText", FinalWinnerText);
    fields.Read("NoticeText", NoticeText);
    fields.Read("ScopeImage", ScopeImage);
    fields.Read("TeamScoreboard", TeamScoreboard);
    fields.Read("FFAScoreboard", FFAScoreboard);
    fields.Read("KillLimit", KillLimit);
    fields.Read("FinalUI", FinalUI);
    fields.Read("Crosshair", Crosshair);
    fields.Read("PlayerCanvas", PlayerCanvas);
    fields.Read("JoinBusttons", JoinBusttons);
    fields.Read("ClassButtonUI", ClassButtonUI);
    fields.Read("AutoTeamUI", AutoTeamUI);
    fields.Read("ScoreboardUI", ScoreboardUI);
    fields.Read("DeltaButton", DeltaButton);
    fields.Read("ReconButton", ReconButton);
    fields.Read("AllButton", AllButton);
    fields.Read("LeaveButton", LeaveButton);
    fields.Read("SuicideButton", SuicideButton);
    fields.Read("PauseButton", PauseButton);
    fields.Read("ChangeTeamButton", ChangeTeamButton);
    fields.Read("ClassButtons", ClassButtons);
    ReadHubFields(fields);
    ReadMenuFields(fields);
}

// TDMJoinButton is a list, unlike the single FFAJoinButton. The camera-effect flags belonging to
// the toggles are not read here and start from their defaults in the header.
void kx_UIReferences::ReadMenuFields(platform::FieldReader& fields) {
    fields.Read("OptionsUI", OptionsUI);
    fields.Read("BottonMenu", BottonMenu);
    fields.Read("TopMenu", TopMenu);
    fields.Read("FFAJoinButton", FFAJoinButton);
    fields.Read("TDMJoinButton", TDMJoinButton);
    fields.Read("SpectatorUI", SpectatorUI);
    fields.Read("SpectatorButton", SpectatorButton);
    fields.Read("BlackScreen", BlackScreen);
    fields.Read("ChatInputField", ChatInputField);
    fields.Read("ResumeButton", ResumeButton);
    fields.Read("OptionsButton", OptionsButton);
    fields.Read("ScoreboardButton", ScoreboardButton);
    fields.Read("LeaveConfirmButton", LeaveConfirmButton);
    fields.Read("LeaveCancelButton", LeaveCancelButton);
    fields.Read("SpectatorBackButton", SpectatorBackButton);
    fields.Read("QualityDropdown", QualityDropdown);
    fields.Read("AnisoDropdown", AnisoDropdown);
    fields.Read("VolumeSlider", VolumeSlider);
    fields.Read("SensitivitySlider", SensitivitySlider);
    fields.Read("SensitivityAimSlider", SensitivityAimSlider);
    fields.Read("FovSlider", FovSlider);
    fields.Read("IMVToggle", IMVToggle);
    fields.Read("IMHToggle", IMHToggle);
    fields.Read("FrameRateToggle", FrameRateToggle);
    fields.Read("MotionBlurToogle", MotionBlurToogle);
    fields.Read("MuteVoiceToggle", MuteVoiceToggle);
    fields.Read("PushToTalkToggle", PushToTalkToggle);
    fields.Read("ChrAberrationToggle", ChrAberrationToggle);
    fields.Read("AntialiasingToggle", AntialiasingToggle);
    fields.Read("BloomToggle", BloomToggle);
    fields.Read("SSAOToggle", SSAOToggle);
    fields.Read("FrameRateUI", FrameRateUI);
}

// The four Prefab entries are plain strings with default names in the header, not handles to
// objects. KillfeedMaxLines and MaxRoomPing are not read from the fields.
void kx_UIReferences::ReadHubFields(platform::FieldReader& fields) {
    fields.Read("Team1Panel", Team1Panel);
    fields.Read("Team2Panel", Team2Panel);
    fields.Read("TeamFFAPanel", TeamFFAPanel);
    fields.Read("PlayerScoreboardPrefab", PlayerScoreboardPrefab);
    fields.Read("TDMScoreboardsRoot", TDMScoreboardsRoot);
    fields.Read("FFAScoreboardRoot", FFAScoreboardRoot);
    fields.Read("ScoreBoardPopUp", ScoreBoardPopUp);
    fields.Read("Team1NameText", Team1NameText);
    fields.Read("Team2NameText", Team2NameText);
    fields.Read("SpectatorsCountText", SpectatorsCountText);
    fields.Read("RoomNameText", RoomNameText);
    fields.Read("GameModeText", GameModeText);
    fields.Read("MaxPlayerText", MaxPlayerText);
    fields.Read("MaxKillsText", MaxKillsText);
    fields.Read("SpawnProtectionText", SpawnProtectionText);
    fields.Read("RespawnCountText", RespawnCountText);
    fields.Read("AFKText", AFKText);
    fields.Read("PingUI", PingUI);
    fields.Read("LeftNotifierPanel", LeftNotifierPanel);
    fields.Read("LeftNotifierPrefab", LeftNotifierPrefab);
    fields.Read("KillCamUI", KillCamUI);
    fields.Read("FinalFadeAlpha", FinalFadeAlpha);
    fields.Read("LeaveComfirmUI", LeaveComfirmUI);
    fields.Read("KillfeedPrefab", KillfeedPrefab);
    fields.Read("KillfeedPanel", KillfeedPanel);
    fields.Read("LocalKillPrefab", LocalKillPrefab);
    fields.Read("LocalKillPanel", LocalKillPanel);
    fields.Read("LocalKillIndividual", LocalKillIndividual);
}

}  // namespace skirmish
