#pragma once
// The game's tunable rules and catalogues, loaded from assets/GameData.json once per runtime
// and read by nearly every part of the game.
#include "match/GameDataRecords.h"
#include "match/MatchTypes.h"
#include "match/kx_GunInfo.h"
#include "platform/core/AssetError.h"
#include "platform/core/Sequence.h"
#include "platform/net/StaffAccounts.h"

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

class kx_GameData {
public:
    // Name under which the asset is loaded: assets/<AssetName>.json.
    static constexpr std::string_view AssetName = "GameData";

    bool UseLobbyChat = true;
    bool UseVoiceChat = true;
    bool BulletTracer = false;
    bool DropGunOnDeath = true;
    bool SelfGrenadeDamage = true;
    bool CanFireWhileRunning = true;
    bool HealthRegeneration = true;
    bool ShowTeamMateHealthBar = true;
    bool CanChangeTeam = false;
    bool KillCamFollowEnemys = true;
    bool ShowBlood = true;
    bool DetectAFK = false;
    bool MasterCanKickPlayers = true;
    bool ArriveKitsCauseDamage = true;
    bool CalculateNetworkFootSteps = false;
    bool Lock60FPS = true;
    bool ShowNetworkStats = false;
    bool RememberPlayerName = true;
    bool ShowWeaponLoadout = true;
    bool AutoWeaponFire = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    ScoreRewards ScoreReward;
    VirtualCoin VirtualCoins;
    std::string GameVersion = "1.0";
    float AFKTimeLimit = 60.0f;
    float PlayerRespawnTime = 5.0f;
    int MaxChangeTeamTimes = 3;
    std::string MainMenuScene = "MainMenu";
    std::string OnDisconnectScene = "MainMenu";
    std::vector<SceneInfo> AllScenes;
    std::vector<kx_GunInfo> AllWeapons;
    DefaultSettingsData DefaultSettings;
    std::vector<GameModesEnabled> m_GameModesAvailables;
    std::string Team1Name = "Delta";
    glm::vec4 Team1Color{0.0f, 0.0f, 1.0f, 1.0f};
    std::string Team2Name = "Recon";
    glm::vec4 Team2Color{0.0f, 1.0f, 0.0f, 1.0f};
    // Object template names; empty for none.
    std::string Player1;
    std::string Player2;
    std::string BotTeam1;
    std::string BotTeam2;
    std::vector<GameTeamInfo> GameTeam;
    bool isChating = false;

    // The asset of the current runtime, loaded at once on first use. None while a background
    // load is under way, or when the asset could not be loaded (logged once per runtime).
    static kx_GameData* Instance();
    // Loads the asset now if it is not loaded yet; the error says which file and field failed,
    // so start-up can stop with that one message.
    static platform::Status EnsureLoaded();
    // Background load for the lobby's opening sequence: run it with a component's
    // StartSequence. It ends with isDataCached set only when the asset is loaded.
    static platform::Sequence AsyncLoadData();
    // The asset object goes away (scene teardown, tests): data and the cached flag are cleared.
    static void Unload();
    static bool isCaching();
    static bool isDataCached();

    // Parses a whole asset; `file` names it in errors.
    static platform::Expected<kx_GameData> FromJson(const nlohmann::json& document, const std::string& file);
    // Reads assets/<name>.json through the runtime's content loader.
    static platform::Expected<kx_GameData> LoadFromContent(std::string_view name = AssetName);

    // Entry `id`; an id outside the catalogue gives entry 0. None (and an error line) when
    // the catalogue is empty.
    const kx_GunInfo* GetWeapon(int id) const;
    // Entry `id` of the current runtime's catalogue; none for an id outside it (ids that arrive
    // from the network or a content file) or without game data.
    static const kx_GunInfo* FindWeapon(int id);
    // Index of the first weapon named `name`, or -1.
    int GetWeaponID(std::string_view name) const;
    std::vector<std::string> AllWeaponStringList() const;

    // 1: a staff nickname (a password is required); 2: contains "[" or "{" (not allowed);
    // 0: allowed.
    int CheckPlayerName(std::string_view name);
    // The staff accounts an embedded relay signs in: each account with a hash, and its badge.
    // The relay, not this client, checks a typed password.
    platform::StaffAccounts RelayStaffAccounts() const;
};

// Argon2id hash string of `password` with the interactive limits, for making staff accounts;
// wipes `password`. None when hashing fails (out of memory).
std::optional<std::string> HashStaffPassword(std::string& password);

}  // namespace skirmish
