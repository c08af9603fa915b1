#pragma once
// The nested records of the game data asset: plain field bags with the defaults a fresh
// asset carries.
#include "match/MatchTypes.h"

#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace skirmish {

// Staff role; the member names are shown in the role badge.
enum class Role { Admin = 0, Moderator = 1 };
std::string_view ToString(Role value);
std::optional<Role> RoleFromName(std::string_view name);

struct ScoreRewards {
    int ScorePerKill = 50;
    int ScorePerHeadShot = 25;
    int ScoreForWinMatch = 100;
    int ScorePerTimePlayed = 3;
};

struct VirtualCoin {
    int InitialCoins = 1000;
    int CoinScoreValue = 1000;
    int UserCoins = 0;

    // UserCoins = the balance stored for `nickname`, or InitialCoins when none is stored yet.
    void LoadCoins(std::string_view nickname);
    // Adds `coins` (may be negative) to the stored balance of `nickname` and keeps the sum.
    void SetCoins(int coins, std::string_view nickname);

    // Preference key of a nickname's balance.
    static std::string CoinKey(std::string_view nickname);
};

struct SceneInfo {
    std::string ShowName;
    std::string m_Scene;  // the editor's scene reference; kept only so authored files round-trip
    std::string RealSceneName;
    std::string Preview;  // image asset name
};

struct DefaultSettingsData {
    float DefaultSensitivity = 5.0f;
    float DefaultSensitivityAim = 2.0f;
    int DefaultQualityLevel = 3;
    int DefaultAnisoTropic = 2;
    float DefaultVolume = 1.0f;
    int DefaultWeaponFoV = 60;
    bool DefaultShowFrameRate = false;
    bool DefaultMotionBlur = true;
};

struct GameModesEnabled {
    std::string ModeName;
    GameMode m_GameMode = GameMode::TDM;
    bool isEnabled = true;
};

struct GameTeamInfo {
    std::string UserName;
    Role m_Role = Role::Moderator;
    // An Argon2id string from crypto_pwhash_str; empty means the account cannot sign in.
    std::string Password;
    glm::vec4 m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace skirmish
