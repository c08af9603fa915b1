#pragma once
// The names the match shares: custom property keys of players and of the room, keys of the
// preference store, and the helpers that build the per-user and per-application keys.
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class PropertiesKeys {
public:
    // Player custom properties.
    static constexpr std::string_view TeamKey = "Team";
    static constexpr std::string_view KillsKey = "Kills";
    static constexpr std::string_view DeathsKey = "Deaths";
    static constexpr std::string_view ScoreKey = "Score";
    static constexpr std::string_view UserRole = "UserRole";

    // Room custom properties. The odd spellings are what every client sends: never correct them.
    static constexpr std::string_view TimeRoomKey = "TimeRoom";
    static constexpr std::string_view GameModeKey = "GameMode";
    static constexpr std::string_view SceneNameKey = "LevelName";
    static constexpr std::string_view RoomRoundKey = "GamePerRounds";
    static constexpr std::string_view TeamSelectionKey = "AutoTeam";
    static constexpr std::string_view CustomSceneName = "CustomSceneName";
    static constexpr std::string_view RoomMaxKills = "RoomMaxKills";
    static constexpr std::string_view RoomFriendlyFire = "RoomFrienlyFire";
    static constexpr std::string_view MaxPing = "MaxPing";
    static constexpr std::string_view RoomPassworld = "RoomPassworld";
    static constexpr std::string_view WithBotsKey = "withbots";
    static constexpr std::string_view Team1Score = "Team1Score";
    static constexpr std::string_view Team2Score = "Team2Score";
    // The synchronised clock, in seconds, when the current round started.
    static constexpr std::string_view RoomTimeKey = "RoomTime";

    // Preference store keys.
    static constexpr std::string_view PlayerName = "karv.game.username";
    static constexpr std::string_view PreferredRegion = "karv.lobby.region";
    static constexpr std::string_view Quality = "karv.settings.quality";
    static constexpr std::string_view Aniso = "karv.settings.aniso";
    static constexpr std::string_view Volume = "karv.settings.volume";
    static constexpr std::string_view BackgroundVolume = "karv.settings.backvolume";
    static constexpr std::string_view Sensitivity = "karv.settings.sensitivity";
    static constexpr std::string_view SensitivityAim = "karv.settings.sensitivity.aim";
    static constexpr std::string_view WeaponFov = "karv.weapon.fov";
    static constexpr std::string_view FrameRate = "karv.settings.framerate";
    static constexpr std::string_view InvertMouseVertical = "karv.settings.imv";
    static constexpr std::string_view InvertMouseHorizontal = "karv.settings.imh";
    static constexpr std::string_view MuteVoiceChat = "karv.settings.mutevoicechat";
    static constexpr std::string_view PushToTalk = "karv.settings.pushtotalk";
    static constexpr std::string_view MotionBlur = "karv.settings.motionb";
    static constexpr std::string_view KickKey = "Kick";

    // Filled with the application's product name: the saved player class.
    static constexpr std::string_view PLAYER_CLASS_KEY = "{0}.playerclass";

    // Custom event code that tells a player it was kicked.
    static constexpr int KickPlayerEvent = 101;

    // "{0}.karv.coins" with the stored nickname ("" when none is stored).
    static std::string UserCoins();
    // "{0}.{1}.{2}": company name, product name and `key`.
    static std::string GetUniqueKey(std::string_view key);
    // A boolean is the int 1; any other stored int (0, 2, -1) is false. When nothing is stored
    // the default decides.
    static bool GetBoolPrefs(std::string_view key, bool defaultValue);
    static void SetBoolPrefs(std::string_view key, bool value);

    // Room properties only the master client may change: the creation keys and "RoomTime".
    // Handed to the relay with the room options; the team scores stay open to every member.
    static const std::vector<std::string>& MasterOnlyRoomKeys();

    // PLAYER_CLASS_KEY filled in for this application.
    static std::string PlayerClassKey();
};

}  // namespace skirmish
