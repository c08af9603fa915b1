/*
 * Turns the player's lobby input into requests to the network client, whose answers arrive later
 * as service notifications rather than as return values. A picked region waits in PendingRegion
 * until ConnectTovo uses it; the connected and joined-lobby notifications then lead to the main
 * menu. Create-panel choices are kept as positions in the option lists and become a RoomSettings
 * in PanelRoom. Joining, creating and auto-matching all end in OnJoinedRoom, which starts the map
 * load that MatchLoad exposes.
 */
#pragma once
// The lobby scene's controller: opening sequence, nickname and staff sign-in, connection and
// regions, the live room list, joining, creating and auto-matching rooms, the settings panel,
// class choice, kick notices, and the hand-over to the match scene.
#include "lobby/LobbyRules.h"
#include "match/GameDataRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Content.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/render/QualityLevels.h"

#include <optional>
#include <string>
#include <vector>

namespace skirmish::platform {
struct ConnectSettings;
class AudioSource;
class Button;
class Dropdown;
class Image;
class InputField;
class ListContainer;
class OpacityGroup;
class Slider;
class Text;
class Toggle;
}  // namespace skirmish::platform

namespace skirmish {

class kx_GameData;
struct RoomMapLoad;

// The level preview of the main menu (its icon and the new-level notice).
struct LevelUI {
    platform::Handle<platform::SceneObject> Root;
    platform::Handle<platform::Image> Icon;
    platform::Handle<platform::Text> LevelNameText;
};

class kx_Lobby : public platform::Component {
public:
    // Configuration.
    std::string RoomNamePrefix = "QuellarRoom {0}";
    std::string PlayerNamePrefix = "Guest {0}";
    int MainMenuWindow = 2;
    // Used for the first connection when no region is pending, and by SetRegionDropdown when the
    // stored region name is not recognised.
    SeverRegionCode DefaultServer = SeverRegionCode::usw;
    bool ShowTovoStatistics = false;
    // Order matters in these option lists, because the create panel stores positions: position 0
    // here means six players. CreateRandomRoom refuses to run when this list, RoomTime or
    // RoomKills is empty, while an empty MaxPing just yields 0.
    std::vector<int> maxPlayers{6, 2, 4, 8};
    std::vector<int> RoomTime{600, 300, 900, 1200};
    std::vector<int> RoomKills{50, 100, 150, 200};
    std::vector<int> MaxPing{100, 200, 500, 1000};
    std::string BackgroundSound;
    float MaxBackgroundVolume = 0.3f;
    // Samples of the fade curve over [0, 1], evenly spaced; read with linear interpolation.
    std::vector<float> FadeCurve{0.0f, 1.0f};
    // Names of the quality levels the settings panel offers.
    std::vector<std::string> QualityLevels = platform::QualityLevelNames();

    // Scene references.
    std::vector<platform::Handle<platform::SceneObject>> MenusUI;
    std::vector<platform::Handle<platform::SceneObject>> OptionsWindows;
    std::vector<platform::Handle<platform::Button>> ClassButtons;
    platform::Handle<platform::OpacityGroup> FadeImage;
    platform::Handle<platform::OpacityGroup> BlackScreen;
    platform::Handle<platform::OpacityGroup> LoadingScreen;
    platform::Handle<platform::OpacityGroup> CanvasGroupRoot;
    platform::Handle<platform::ListContainer> RoomListPanel;
    // The row added for each listed room. It needs a kx_RoomInfo on itself or a child, otherwise
    // the row appears but is never given its room.
    std::string RoomInfoPrefab = "LobbyRoomEntry";
    std::string TovoGamePrefab = "LobbyNetworkGame";
    platform::Handle<platform::SceneObject> EnterPasswordUI, SeekingMatchUI, KickMessageUI, PingKickMessageUI,
        AFKKickMessageUI, MaxPingMessageUI, DisconnectCauseUI, TovoStaticticsUI;
    platform::Handle<platform::Text> PlayerNameText, PlayerCoinsText, MaxPlayerText, RoundTimeText,
        GameModeText, MaxKillsText, MaxPingText, MapNameText, BDRoundText, PasswordLogText, LoadingScreenText,
        NoRoomText;
    platform::Handle<platform::Image> MapPreviewImage, LevelIcon;
    platform::Handle<platform::InputField> PlayerNameField, RoomNameField, PassWordField;
    platform::Handle<platform::Slider> VolumeSlider, BackgroundVolumeSlider, SensitivitySlider,
        AimSensitivitySlider, WeaponFOVSlider;
    platform::Handle<platform::Dropdown> QualityDropdown, AnisoDropdown, ServersDropdown;
    platform::Handle<platform::Toggle> MuteVoiceToggle, PushToTalkToogle, InvertMouseXToogle,
        InvertMouseYToogle, FrameRateToggle, WithBotsToggle;
    LevelUI m_LevelUI;

    // State.
    std::optional<std::string> playerName;
    std::string CachePlayerName;
    // A generated name is stored here too, so later rooms reuse it until ChangeRoomName replaces
    // it. Setting it to an empty string makes the next CreateRoom draw a new number.
    std::string hostName;
    // Positions in the option lists, not the values themselves: players = 2 selects maxPlayers[2],
    // which is 4 by default. PanelRoom range-checks each one before reading.
    int players = 0, r_Time = 0, CurrentMaxKills = 0, CurrentMaxPing = 0, CurrentGameMode = 0,
        CurrentScene = 0;
    bool GamePerRounds = false, AutoTeamSelection = false, FriendlyFire = false;
    std::vector<GameModesEnabled> GameModes;
    std::vector<platform::Handle<platform::SceneObject>> CacheRoomList;
    // A copy of the room whose password is being asked for, so it stays usable when the room list
    // is rebuilt while the panel is open.
    std::optional<platform::RoomInfo> checkingRoom;
    // A dropdown position, not a region code; -1 means that none was picked. It keeps its value
    // after a connection, so OnDisconnected can reconnect with it.
    int PendingRegion = -1;
    // Decides what a region pick does while offline: before the first connection it is just
    // remembered, afterwards it connects at once.
    bool FirstConnectionMade = false;
    // Lets OnDisconnected tell a disconnect made for a region change, which must be followed by a
    // new connection, from one that should stay offline.
    bool serverchangeRequested = false;
    bool AppQuit = false;
    // True from AutoMatch until the join request is sent, not until its answer arrives. It keeps
    // repeated presses from starting a second sequence.
    bool isSeekingMatch = false;
    float alpha = 2.0f;

    // Settings, with the values they hold before anything is loaded.
    int m_currentQuality = 3;
    int m_stropic = 0;
    float m_volume = 1.0f;
    float BackgroundVolume = 0.3f;
    float m_sensitive = 15.0f;
    float AimSensitivity = 7.0f;
    int m_WeaponFov = 60;
    bool FrameRate = false, imv = false, imh = false, MuteVoice = false, PushToTalk = false;

    // Nickname and sign-in.
    void EnterName(platform::InputField& field);
    void EnterPassword(platform::InputField& field);
    void ClosePassField();
    // Connection and regions.
    void ConnectTovo();
    void ChangeServerCloud(int dropdownIndex);
    void Disconect();
    // Rooms.
    void AutoMatch();
    void CreateRoom();
    void JoinListedRoom(const platform::RoomInfo& room);
    void CheckRoomPassword(const platform::RoomInfo& room);
    void OnEnterPassworld(platform::InputField& field);
    // Panels.
    void ChangeWindow(int id, int id2 = -1);
    void ChangeOptionsWindow(int id);
    void GoToMainMenu();
    // With `quit`, ends the application (its quit steps run in OnApplicationQuit).
    void QuitGame(bool quit);
    // However the application ends: remember it, unload the game data, disconnect.
    void OnApplicationQuit();
    void CloseKickMessage();
    void ShowLevelList();
    void ShowBuyCoins();
    void UpdateCoinsText();
    void LoadLocalLevel(const std::string& scene);
    void PlayAudioClip(const std::string& clip, const glm::vec3& position, float volume);
    // Create-panel options.
    void ChangeMaxPlayer(bool plus);
    void ChangeRoundTime(bool plus);
    void ChangeMaxKills(bool plus);
    void ChangeGameMode(bool plus);
    void ChangeMap(bool plus);
    void ChangeMaxPing(bool forward);
    void ChangeBDRounds(bool) {}
    // These setters just store the choice. PanelRoom reads it when CreateRoom runs, so a change
    // made afterwards does not reach a room already requested.
    void ChangeAutoTeamSelection(bool value) { AutoTeamSelection = value; }
    void ChangeFriendlyFire(bool value) { FriendlyFire = value; }
    void ChangeGamePerRound(bool value) { GamePerRounds = value; }
    void ChangeRoomName(const std::string& name) { hostName = name; }
    // Class and settings.
    void OnChangeClass(int playerClass);
    // The inline setters in this group change the field and nothing else; they neither apply the
    // value to the engine nor store it.
    void ChangeVolume(float value) { m_volume = value; }
    void ChangeSensitivity(float value) { m_sensitive = value; }
    void ChangeAimSensitivity(float value) { AimSensitivity = value; }
    void ChangeWeaponFov(float value);
    void OnBackgroundVolume(float value);
    void OnChangeFrameRate(bool value) { FrameRate = value; }
    void OnChangeIMV(bool value) { imv = value; }
    void OnChangeIMH(bool value) { imh = value; }
    void OnChangeMuteVoice(bool value) { MuteVoice = value; }
    void OnChangePushToTalk(bool value) { PushToTalk = value; }
    void OnChangeQuality(int level);
    void OnChangeAniso(int value);
    void Save();
    void ResetSettings();
    void LoadSettings();
    void SetUpUI();
    void SetUpGameModes();

    // The running scene load into the match, for the loading screen; none before.
    const std::optional<platform::AsyncSceneLoad>& MatchLoad() const { return m_matchLoad; }
    float FadeCurveAt(float d) const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::Sequence OpeningSequence();
    platform::Sequence LoadingScreenSequence(float showTime);
    platform::Sequence EnterRoomSequence(RoomMapLoad entry);
    platform::Sequence AutoMatchSequence();
    void GetPlayerName();
    void GeneratePlayerName();
    void StartNetwork();
    void ShowPanels(int id, int id2);
    void SetPanel(int index, bool visible);
    void Fade(float target);
    void ShowLoadingScreen(bool autoHide, float showTime = 2.0f);
    void ShowFadeImage(float speed);
    void HideFadeImage();
    void FadeMusic(bool in);
    void ShowNotice(platform::Handle<platform::SceneObject>& notice, bool visible);
    void ShowFailure(std::string_view cause);
    void SetRegionDropdown();
    void RefreshOptionTexts(bool fromSetUp);
    void RefreshWithBotsToggle();
    void ShowMap();
    RoomSettings PanelRoom() const;
    void CreateRandomRoom();
    bool HasFreePlace(const platform::RoomInfo& room) const;
    void BindControls();
    // Can be null, so callers test it: ConnectionSettings then keeps the default version, and
    // PanelRoom leaves the level name unset.
    kx_GameData* Data() const;

    // Service notifications.
    void OnConnectedToMaster();
    void OnDisconnected(platform::DisconnectCause cause);
    void OnSignInRefused();
    // Version, region and nickname of a connection, with the staff password if one waits.
    platform::ConnectSettings ConnectionSettings(std::string region);
    void OnJoinedLobby();
    void OnRoomListUpdate(const std::vector<platform::RoomInfo>& rooms);
    void OnJoinedRoom();
    void OnCreateRoomFailed(platform::JoinFailure reason, const std::string& message);
    void OnJoinRoomFailed(platform::JoinFailure reason, const std::string& message);
    void OnNoRoomsToJoin(platform::JoinFailure reason, const std::string& message);

    platform::Subscription<> m_onConnected, m_onJoinedLobby, m_onJoinedRoom, m_onAppQuit;
    platform::Subscription<platform::DisconnectCause> m_onDisconnected;
    platform::Subscription<const std::string&> m_onSignInRefused;
    platform::Subscription<const std::vector<platform::RoomInfo>&> m_onRoomList;
    platform::Subscription<platform::JoinFailure, const std::string&> m_onCreateFailed, m_onJoinFailed,
        m_onRandomFailed;
    // Kept so that a running sequence can be stopped. ShowFailure and OnSignInRefused cancel
    // m_loading before they hide the loading screen, so the old sequence does not carry on behind
    // them.
    platform::SequenceHandle m_fade, m_fadeImage, m_music, m_loading, m_blackScreen;
    platform::Handle<platform::AudioSource> m_musicSource;
    std::optional<platform::AsyncSceneLoad> m_matchLoad;
    // Separates a wrong password typed in the panel, which may be retried there, from other join
    // failures, which close the panel.
    bool m_joiningWithPassword = false;
    // A staff password typed for the relay's check, held only until a connection sends it.
    std::string m_staffPassword;
    // Set by OnSignInRefused and consumed by the next OnDisconnected, which then shows no failure
    // notice.
    bool m_signInRefused = false;
    // Stops a repeated joined notification from starting a second map load; cleared again when the
    // load fails.
    bool m_enteringRoom = false;
};

}  // namespace skirmish
