#pragma once
// The bots of one match scene. The master client decides how many there are and on which
// team, creates and re-creates them, and hands a bot's team slot to a real player who picks
// that team; every client keeps the same table of bot records, mirrored with "SyncAllBotsStats"
// (whole table, to a player who enters) and "SyncBotStat" (one change).
#include "bots/BotsStats.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skirmish::platform {
class NetworkView;
class Transform;
struct RpcInfo;
}  // namespace skirmish::platform

namespace skirmish {

class BotAgent;
class kx_GameManager;
class kx_RoomSettings;

class kx_AIMananger : public kx_TovoHelper {
public:
    using BotsStats = skirmish::BotsStats;
    using PlayersSlots = skirmish::PlayersSlots;
    using EEvent = platform::Event<const std::vector<BotsStats>&>;
    using StatEvent = platform::Event<const BotsStats&>;

    // "SyncBotStat" changes.
    enum class StatCommand : std::uint8_t { Kill = 0, Death = 1, Remove = 2, NewView = 3 };

    int NumberOfBots = 5;
    std::vector<platform::Handle<BotAgent>> AllBots;                         // master client only
    std::vector<platform::Handle<platform::SceneObject>> AllBotsTransforms;  // their aim points
    std::vector<BotsStats> BotsStatistics;                                   // every client
    std::vector<PlayersSlots> Team1PlayersSlots;                             // master client only
    std::vector<PlayersSlots> Team2PlayersSlots;
    bool BotsActive = false;
    std::vector<std::string> BotsNames;
    std::vector<platform::Handle<BotAgent>> SpawningBots;  // dead, oldest first

    // Raised after a whole table arrived, and after a bot's view id changed.
    static EEvent& OnMaterStatsReceived();
    static StatEvent& OnBotStatUpdate();
    static kx_AIMananger* Instance();

    void SetUpSlots();
    void SpawnBot(BotAgent* agent, Team team);
    bool CheckPlayerSlot(const BotAgent& agent, Team team);
    bool hasSpaceInTeam(Team team) const;
    bool hasSpaceInTeamForBot(Team team) const;
    void OnBotDeath(BotAgent& agent, const std::string& killer);
    void SpawnPendingBot();
    // Aim points of the live bots `bot` (the asking bot's object) may target.
    std::vector<platform::Transform*> GetOtherBots(const platform::SceneObject& bot, Team team) const;
    void SetBotKill(const std::string& killer);
    void SetBotDeath(const std::string& killed);
    BotAgent* GetBot(int viewID) const;
    // The record with the most kills, the earliest on a tie; none for an empty table.
    const BotsStats* GetBotWithMoreKills() const;
    const BotsStats* FindStats(const std::string& name) const;
    // The bot whose object has or had view `viewID` in this match; "" for none.
    std::string BotNameOfView(int viewID) const;
    void DeleteBot(const std::string& name);
    // A new round in the same scene: kills, deaths and scores start from zero (names, teams and
    // views stay) and the bots take up the fight again.
    void NewRound();

    void SyncBotStat(const std::string& botName, int value, int cmd);
    void SyncAllBotsStats(const std::string& stats);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs(platform::NetworkView& view);
    void OnPlayerPropertiesChanged(const platform::NetPlayer& player, const platform::PropertyMap& changed);
    void OnPlayerEntered(const platform::NetPlayer& player);
    void SendStat(const std::string& botName, int value, StatCommand cmd);
    void RemoveScoreboardRow(const std::string& name);
    std::vector<PlayersSlots>& SlotsOf(Team team);
    const std::vector<PlayersSlots>& SlotsOf(Team team) const;
    BotsStats* Stats(const std::string& name);
    bool TeamMode();
    std::string TakeRandomName();
    bool FromMaster(const platform::RpcInfo& info, std::string_view call) const;

    platform::Subscription<const platform::NetPlayer&, const platform::PropertyMap&> m_playerProps;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::Subscription<> m_roundEnd;
    bool m_slotsSet = false;
    // Views of bot objects already replaced by a respawn: a grenade may still land after it.
    std::map<int, std::string> m_formerViews;
};

}  // namespace skirmish
