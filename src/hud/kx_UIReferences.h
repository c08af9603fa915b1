#pragma once
// The hub of the match HUD: every panel, text and control of the in-match interface, and what
// they show (menu state, scoreboard, room header, round end, kill feed, notices, pick-up
// prompt, kill-cam panel, fades). Every reference may be missing; writes to a missing widget
// are skipped.
#include "bots/BotsStats.h"
#include "hud/KillFeedRecords.h"
#include "hud/kx_KillFeed.h"
#include "match/EventRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class kx_GunPickUp;
class kx_KillCamUI;
class kx_LocalKillUI;
class kx_PlayerScoreboardUI;
class kx_PlayerUIBank;

class kx_UIReferences : public platform::Component {
public:
    template <typename T>
    using Ref = platform::Handle<T>;

    Ref<platform::Text> TimeText;
    Ref<platform::Text> WaitingPlayersText;
    Ref<platform::Text> Team1ScoreText;
    Ref<platform::Text> Team2ScoreText;
    Ref<platform::Text> FFAScoreText;
    Ref<platform::Text> FinalCountText;
    Ref<platform::Text> FinalUIText;
    Ref<platform::Text> FinalWinnerText;
    Ref<platform::Text> NoticeText;
    // The local player's health: its text, its bar, the red overlay of a hit and the arrow to the attacker.
    Ref<platform::Text> HealthText;
    Ref<platform::Image> HealthBar;
    Ref<platform::OpacityGroup> DamageOverlay;
    Ref<platform::OpacityGroup> DamageIndicator;
    // The scope picture of scoped weapons, with an opacity group and its distance text below.
    Ref<platform::Image> ScopeImage;
    Ref<platform::SceneObject> TeamScoreboard;
    Ref<platform::SceneObject> FFAScoreboard;
    Ref<platform::SceneObject> KillLimit;
    Ref<platform::SceneObject> FinalUI;
    Ref<platform::SceneObject> Crosshair;
    Ref<platform::SceneObject> PlayerCanvas;
    Ref<platform::SceneObject> JoinBusttons;
    Ref<platform::SceneObject> ClassButtonUI;
    Ref<platform::SceneObject> AutoTeamUI;
    Ref<platform::SceneObject> ScoreboardUI;
    Ref<platform::Button> DeltaButton;
    Ref<platform::Button> ReconButton;
    Ref<platform::Button> AllButton;
    Ref<platform::Button> LeaveButton;
    Ref<platform::Button> SuicideButton;
    Ref<platform::Button> PauseButton;
    Ref<platform::Button> ChangeTeamButton;
    // One per class, in class order (Assault, Recon, Support, Engineer).
    std::vector<Ref<platform::Button>> ClassButtons;

    // Scoreboard.
    Ref<platform::SceneObject> Team1Panel;
    Ref<platform::SceneObject> Team2Panel;
    Ref<platform::SceneObject> TeamFFAPanel;
    std::string PlayerScoreboardPrefab = "ScoreboardRow";
    Ref<platform::SceneObject> TDMScoreboardsRoot;
    Ref<platform::SceneObject> FFAScoreboardRoot;
    Ref<platform::SceneObject> ScoreBoardPopUp;
    Ref<platform::Text> Team1NameText;
    Ref<platform::Text> Team2NameText;
    Ref<platform::Text> SpectatorsCountText;
    // Room header.
    Ref<platform::Text> RoomNameText;
    Ref<platform::Text> GameModeText;
    Ref<platform::Text> MaxPlayerText;
    Ref<platform::Text> MaxKillsText;
    // Notices.
    Ref<platform::Text> SpawnProtectionText;
    Ref<platform::Text> RespawnCountText;
    Ref<platform::Text> AFKText;
    Ref<platform::SceneObject> PingUI;
    Ref<platform::SceneObject> LeftNotifierPanel;
    std::string LeftNotifierPrefab = "LeftNotifier";
    Ref<kx_KillCamUI> KillCamUI;
    Ref<platform::OpacityGroup> FinalFadeAlpha;
    Ref<platform::SceneObject> LeaveComfirmUI;
    // Kill feed.
    std::string KillfeedPrefab = "KillFeedLine";
    std::size_t KillfeedMaxLines = 4;
    static constexpr float kLeftNotifierTime = 7.0f;
    Ref<platform::SceneObject> KillfeedPanel;
    std::string LocalKillPrefab = "LocalKillEntry";
    Ref<platform::SceneObject> LocalKillPanel;
    Ref<kx_LocalKillUI> LocalKillIndividual;

    // Every scoreboard row, players and bots, in creation order.
    std::vector<Ref<kx_PlayerScoreboardUI>> cachePlayerScoreboard;
    bool botsScoreInstance = false;
    int MaxRoomPing = 2000;
    // The pick-up the prompt is about; none once it is gone.
    Ref<kx_GunPickUp> CacheGunPickUp;
    std::optional<platform::ActorNumber> PlayerPopUp;

    // ---- Menu screens, settings, leave confirmation, ping warning --------------------------
    // (UIReferencesMenu.cpp, UIReferencesSettings.cpp)
    enum class RoomMenuState { Scoreboard = 0, Options = 1, Full = 2, Hidde = 3, Init = 4 };
    RoomMenuState State = RoomMenuState::Init;
    // The team choice at the start counts as an open menu: input goes to the game only once hidden.
    bool isMenuActive() const { return State != RoomMenuState::Hidde; }
    bool isOnlyMenuActive() const { return State == RoomMenuState::Options; }
    bool isScoreboardActive() const { return State == RoomMenuState::Scoreboard; }
    bool ScoreboardRefreshing() const { return m_refresh.Running(); }

    Ref<platform::SceneObject> OptionsUI;
    Ref<platform::SceneObject> BottonMenu;
    Ref<platform::SceneObject> TopMenu;
    Ref<platform::SceneObject> FFAJoinButton;
    std::vector<Ref<platform::SceneObject>> TDMJoinButton;
    Ref<platform::SceneObject> SpectatorUI;
    Ref<platform::Button> SpectatorButton;
    Ref<platform::SceneObject> BlackScreen;
    Ref<platform::InputField> ChatInputField;
    Ref<platform::Button> ResumeButton;
    Ref<platform::Button> OptionsButton;
    Ref<platform::Button> ScoreboardButton;
    Ref<platform::Button> LeaveConfirmButton;
    Ref<platform::Button> LeaveCancelButton;
    Ref<platform::Button> SpectatorBackButton;
    // Settings screen.
    Ref<platform::Dropdown> QualityDropdown;
    Ref<platform::Dropdown> AnisoDropdown;
    Ref<platform::Slider> VolumeSlider;
    Ref<platform::Slider> SensitivitySlider;
    Ref<platform::Slider> SensitivityAimSlider;
    Ref<platform::Slider> FovSlider;
    Ref<platform::Toggle> IMVToggle;
    Ref<platform::Toggle> IMHToggle;
    Ref<platform::Toggle> FrameRateToggle;
    Ref<platform::Toggle> MotionBlurToogle;
    Ref<platform::Toggle> MuteVoiceToggle;
    Ref<platform::Toggle> PushToTalkToggle;
    Ref<platform::Toggle> ChrAberrationToggle;
    Ref<platform::Toggle> AntialiasingToggle;
    Ref<platform::Toggle> BloomToggle;
    Ref<platform::Toggle> SSAOToggle;
    Ref<platform::SceneObject> FrameRateUI;

    // Camera effects; not stored, so every match starts with them on.
    bool ChrAberration = true;
    bool Antialiasing = true;
    bool Bloom = true;
    bool ssao = true;
    bool useMotionBlur = true;
    bool inTeam = false;
    bool startKickingByPing = false;
    int ChangeTeamTimes = 0;

    void SetUpUI();
    void ShowMenu(bool active);
    // The on-screen fire, aim and move controls; hidden while a menu or the class picker covers them.
    void ShowTouchControls(bool visible);
    void Resume();
    void ActiveOptions();
    void ActiveScoreboard();
    void ShowScoreboard(bool active);
    void AutoTeam(bool v);
    void JoinTeam(int id);
    void ActiveChangeTeam();
    void ChangeClass(int m_class);
    void OnChangeClass(PlayerClass Class);
    void Suicide();
    void LeftRoom(bool quit);
    void CancelLeave();
    void SpectatorMode(bool active);
    void OpenScoreboardPopUp(bool active, const platform::NetPlayer* player);
    void SetChat(platform::InputField& field);
    void ResetRound();
    // Raised by SetChat with the text typed, for the room's chat to send.
    platform::Event<const std::string&> OnChatSubmitted;

    void CheckPing();
    void StartPingKick();
    static constexpr float kPingCheckEvery = 5.0f;
    static constexpr float kPingKickAfter = 11.0f;

    void LoadSettings();
    void OnChangeQuality(int id);
    void OnChangeAniso(int id);
    void OnVolumeChannge(float v);
    void OnSensitivityChannge(float v);
    void OnAimSensitivityChannge(float v);
    void OnGunFovChannge(float v);
    void OnCrhAb(bool v);
    void OnAntialiasing(bool v);
    void OnBloom(bool v);
    void SSAO(bool v);
    void SetMotionBlur(bool v);
    void SetMuteVoiceChat(bool b);
    void SetPushToTalk(bool b);
    void SetFrameActive(bool act);
    void SendEffects();
    // ---- end of menu screens ---------------------------------------------------------------

    // The match HUD of the current scene, or none.
    static kx_UIReferences* Instance();
    kx_PlayerUIBank* PlayerBank();

    // Scoreboard.
    void UpdateScoreboard();
    void RemoveUIPlayer(kx_PlayerScoreboardUI& row);
    void RemoveUIBot(const std::string& Name);
    // Child position of each row (indexed like `keys`, the rows' scores in creation order):
    // highest score on top and, among equal scores, the later row above.
    static std::vector<int> ScoreboardOrder(const std::vector<int>& keys);

    // Match-driven notices.
    void SetKillFeed(const KillFeed& feed);
    void SetLocalKillFeed(const LocalKillInfo& info, kx_KillFeed::LocalKillDisplay display);
    void SetFinalText(RoundStyle style, const std::string& winner);
    void SetCountDown(int count);
    void SetWaitingPlayersText(const std::string& text, bool show);
    void OnKillCam(bool active, const std::string& killer, int gunID);
    void OnSpawnCount(int count);
    void SetAFKCount(float seconds);
    void AddLeftNotifier(const std::string& text);
    // The weapon pick-up prompt; `pickup` may be none. Hiding for one pick-up leaves another's
    // prompt alone, so walking out of one of two overlapping pick-ups keeps the other's.
    void SetPickUp(bool show, int id, kx_GunPickUp* pickup, bool equiped);
    void OnPickUpClicked();
    void FinalFade(bool fadein, bool goToLobby, float delay);
    void SetUpRoomHeader();

    static void SetText(const Ref<platform::Text>& text, std::string_view value);
    static std::string GetText(const Ref<platform::Text>& text);
    static void Show(const Ref<platform::SceneObject>& object, bool visible);
    static bool Visible(const Ref<platform::SceneObject>& object);

    void ShowWaiting(std::string_view text);
    void HideWaiting();
    void ShowCrosshair(bool visible) { Show(Crosshair, visible); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void ReadHubFields(platform::FieldReader& fields);
    void ReadMenuFields(platform::FieldReader& fields);
    void LoadLobby();
    void StartScoreboardRefresh(float firstAfter);
    void StopScoreboardRefresh();
    void UpdateBotRows();
    kx_PlayerScoreboardUI* FindRow(const std::string& name) const;
    kx_PlayerScoreboardUI* MakeRow(const platform::NetPlayer* player, const BotsStats* bot, Team team);
    platform::SceneObject* PanelFor(Team team) const;
    void SortRows();
    void RefreshKickButtons();

    // Menu screens (UIReferencesMenu.cpp, UIReferencesSettings.cpp).
    void BindMenuControls();
    void BindSettingsControls();
    // Change team is offered while teams may change and this match's changes are not used up.
    bool CanOfferChangeTeam() const;
    void StartPingChecks();
    std::vector<platform::Subscription<>> m_menuButtons;
    std::vector<platform::Subscription<bool>> m_settingToggles;
    std::vector<platform::Subscription<float>> m_settingSliders;
    std::vector<platform::Subscription<int>> m_settingDropdowns;
    platform::SequenceHandle m_pingCheck;
    platform::SequenceHandle m_pingKick;
    // The menu hid the touch controls and owes them back when it closes.
    bool m_controlsHiddenByMenu = false;

    Ref<kx_PlayerUIBank> _PlayerBank;
    platform::SequenceHandle m_refresh;
    // Respawn countdown: runs while m_respawnTime > 0.
    float m_respawnTime = 0.0f;
    float m_respawnDone = 1.0f;
    // Fade of FinalFadeAlpha: +1 in, -1 out, 0 idle.
    int m_fadeDirection = 0;
    float m_fadeWait = 0.0f;
    bool m_fadeToLobby = false;
    platform::Subscription<const platform::NetPlayer&> m_playerLeft;
    platform::Subscription<const platform::NetPlayer&> m_masterSwitched;
    platform::Subscription<const platform::NetPlayer&, const platform::PropertyMap&> m_playerProps;
    platform::Subscription<const platform::PropertyMap&> m_roomProps;
    platform::Subscription<> m_leftRoom;
    platform::Subscription<> m_spawn;
    platform::Subscription<> m_death;
    platform::Subscription<> m_roundEnd;
    platform::Subscription<int> m_pickUp;
};

}  // namespace skirmish
