/*
 * Creates the bots on the master client, keeps their record table and respawns the dead. Start
 * sizes the team slots and then calls SpawnBot for each bot; OnBotDeath queues the body and starts
 * a timer, whose SpawnPendingBot hands it back to SpawnBot for a replacement under the same name.
 * The name is the key that joins a bot's record, its team slot and the network messages. The
 * master changes its own record and sends the change with SendStat, which the other clients replay
 * in SyncBotStat. In team modes the slots must exist before a bot spawns, because CheckPlayerSlot
 * searches them.
 */
#include "bots/kx_AIMananger.h"

#include "bots/BotAgent.h"
#include "bots/kx_AIShooterHealth.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomSettings.h"
#include "match/kx_SpawnPoint.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <algorithm>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;

namespace {

const platform::RuntimeLocal<platform::Handle<kx_AIMananger>> g_instance;
const platform::RuntimeLocal<kx_AIMananger::EEvent> g_statsReceived;
const platform::RuntimeLocal<kx_AIMananger::StatEvent> g_statUpdate;

}  // namespace

kx_AIMananger::EEvent& kx_AIMananger::OnMaterStatsReceived() {
    return g_statsReceived.Get();
}

kx_AIMananger::StatEvent& kx_AIMananger::OnBotStatUpdate() {
    return g_statUpdate.Get();
}

// Awake normally fills the handle; the scene search serves callers that ask before that or after
// OnDestroy has cleared it. The result may still be null.
kx_AIMananger* kx_AIMananger::Instance() {
    auto& kept = g_instance.Get();
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_AIMananger>(true);
    return kept.Get();
}

void kx_AIMananger::ReadFields(platform::FieldReader& fields) {
    fields.Read("NumberOfBots", NumberOfBots);
}

void kx_AIMananger::Awake() {
    g_instance.Get() = this;
    // A private copy, because TakeRandomName erases the names it hands out.
    BotsNames.assign(kx_GameTexts::RandomNames.begin(), kx_GameTexts::RandomNames.end());
    if (isRoomReady()) {
        BotsActive = MatchRoom::RoomBool(PropertiesKeys::WithBotsKey).value_or(false);
        // In a room the player limit replaces the NumberOfBots read from the fields, so bots and
        // team slots are sized to the room.
        NumberOfBots = Client()->Room()->MaxPlayers;
    }
    if (platform::NetworkView* view = photonView()) RegisterRpcs(*view);
}

void kx_AIMananger::RegisterRpcs(platform::NetworkView& view) {
    // Names and argument order here must match the calls in SendStat, OnPlayerEntered and Start.
    // Both calls are registered for the master client as sender.
    view.RegisterRpc(*this, "SyncAllBotsStats", RpcSender::MasterClient,
                     [this](const std::string& stats) { SyncAllBotsStats(stats); });
    view.RegisterRpc(*this, "SyncBotStat", RpcSender::MasterClient,
                     [this](const std::string& botName, std::int32_t value, std::int32_t cmd) {
                         SyncBotStat(botName, value, cmd);
                     });
}

void kx_AIMananger::OnEnable() {
    platform::NetworkClient* client = Client();
    if (!client) return;
    m_playerProps = {client->OnPlayerPropertiesUpdate,
                     [this](const platform::NetPlayer& player, const platform::PropertyMap& changed) {
                         OnPlayerPropertiesChanged(player, changed);
                     }};
    m_playerEntered = {client->OnPlayerEnteredRoom,
                       [this](const platform::NetPlayer& player) { OnPlayerEntered(player); }};
}

void kx_AIMananger::OnDisable() {
    // Assigning empty subscriptions drops the held ones, whose handlers capture this object.
    m_playerProps = {};
    m_playerEntered = {};
}

void kx_AIMananger::OnDestroy() {
    // Another manager may have taken the handle in its own Awake by now; its registration must
    // survive this one's end.
    if (g_instance.Get() == this) g_instance.Get() = nullptr;
}

void kx_AIMananger::Start() {
    if (!isRoomReady() || !Client()->IsMasterClient()) return;
    // Runs before the BotsActive check and before the first SpawnBot, which needs the slots to
    // place a bot in a team.
    SetUpSlots();
    if (!BotsActive) return;
    if (GetGameMode() == GameMode::FFA) {
        for (int i = 0; i < NumberOfBots; ++i) SpawnBot(nullptr, Team::None);
    } else if (NumberOfBots > 1) {
        // Integer division keeps the sides even and leaves an odd bot out: NumberOfBots = 5 gives
        // 2 Delta and 2 Recon. With 1 in a team mode none is made.
        for (int i = 0; i < NumberOfBots / 2; ++i) SpawnBot(nullptr, Team::Delta);
        for (int i = 0; i < NumberOfBots / 2; ++i) SpawnBot(nullptr, Team::Recon);
    }
    // Players who entered while this scene was loading were sent a table without these bots.
    const std::string text = FormatBotStats(BotsStatistics);
    for (const platform::NetPlayer* player : Client()->PlayerListOthers()) {
        photonView()->RpcTo("SyncAllBotsStats", player->ActorNumber, {text});
    }
}

bool kx_AIMananger::TeamMode() {
    return GetGameMode() != GameMode::FFA;
}

void kx_AIMananger::SetUpSlots() {
    // A second call would replace the vectors and lose the names already entered in them.
    if (m_slotsSet) return;
    m_slotsSet = true;
    // In FFA, or with fewer than two bots, both vectors stay empty, so hasSpaceInTeam and
    // hasSpaceInTeamForBot answer false.
    if (!TeamMode() || NumberOfBots <= 1) return;
    Team1PlayersSlots.assign(static_cast<std::size_t>(NumberOfBots / 2), PlayersSlots{});
    Team2PlayersSlots.assign(static_cast<std::size_t>(NumberOfBots / 2), PlayersSlots{});
}

// Anything but Recon gets the Delta slots, Team::None included, so callers have to rule out other
// teams themselves.
std::vector<PlayersSlots>& kx_AIMananger::SlotsOf(Team team) {
    return team == Team::Recon ? Team2PlayersSlots : Team1PlayersSlots;
}

const std::vector<PlayersSlots>& kx_AIMananger::SlotsOf(Team team) const {
    return team == Team::Recon ? Team2PlayersSlots : Team1PlayersSlots;
}

std::string kx_AIMananger::TakeRandomName() {
    if (BotsNames.empty()) return "BOT";
    const int pick = GetRuntime().Rand().Range(0, static_cast<int>(BotsNames.size()));
    std::string name = "BOT " + BotsNames[static_cast<std::size_t>(pick)];
    // Taking the entry out of the pool keeps it from being drawn again; records and slots are
    // looked up by name, so names need to differ.
    BotsNames.erase(BotsNames.begin() + pick);
    return name;
}

// With a null agent this makes a new bot with a fresh name and zeroed record. With an agent it
// makes the replacement of a dead one: name, team and scores carry over and the record moves to
// the new view id. The old object is left for SpawnPendingBot to destroy.
void kx_AIMananger::SpawnBot(BotAgent* agent, Team team) {
    kx_GameManager* manager = kx_GameManager::Instance();
    const kx_GameData* data = kx_GameData::Instance();
    platform::NetworkClient* client = Client();
    if (!manager || !data || !client) return platform::LogError("Bots need the game manager and game data");
    platform::Transform* point = manager->GetAnSpawnPoint();
    const Team botTeam = agent ? agent->AITeam : team;
    // Delta bots and teamless FFA bots share the BotTeam1 template.
    const std::string& prefab = botTeam == Team::Recon ? data->BotTeam2 : data->BotTeam1;
    if (agent && TeamMode()) {
        if (agent->AITeam == Team::None) platform::LogError("This bot has not team");
        // A dead bot whose slot went to a player in the meantime has no way back unless another
        // slot is free. Its record is dropped and no replacement is made.
        if (!CheckPlayerSlot(*agent, agent->AITeam)) {
            std::erase_if(BotsStatistics, [&](const BotsStats& s) { return s.Name == agent->AIName; });
            return;
        }
        point = manager->GetAnTeamSpawnPoint(agent->AITeam, true);
    } else if (!agent && TeamMode()) {
        point = manager->GetAnTeamSpawnPoint(team, true);
    }
    // Spread over the point's space as players are, or bots made together would stand inside
    // one another.
    glm::vec3 position = point ? point->Position() : glm::vec3(0.0f);
    if (point) {
        const kx_SpawnPoint* marker = point->Object().GetComponent<kx_SpawnPoint>();
        const glm::vec3 offset =
            GetRuntime().Rand().InsideUnitSphere() * (marker ? marker->SpawnSpace : 3.0f);
        // The vertical part is left out so the bot stays at the point's height: a sample of (0.5,
        // -0.8, 0.2) with the default space of 3 shifts it by (1.5, 0, 0.6).
        position += glm::vec3(offset.x, 0.0f, offset.z);
    }
    const glm::quat rotation = point ? point->Rotation() : glm::quat(1, 0, 0, 0);
    platform::Handle<platform::SceneObject> made = client->Instantiate(prefab, position, rotation, 0);
    BotAgent* bot = made ? made->GetComponent<BotAgent>() : nullptr;
    const platform::NetworkView* view = made ? made->GetComponent<platform::NetworkView>() : nullptr;
    // Checked before a name is drawn or a record is written, so a template lacking either
    // component leaves the table as it was. The half-made object is removed again through the
    // network client.
    if (!bot || !view) {
        if (made) client->Destroy(*made);
        return platform::LogError("Bot template \"{}\" made no bot", prefab);
    }
    if (agent) {
        bot->AIName = agent->AIName;
        bot->AITeam = agent->AITeam;
        // Our own record must follow too: it is the table a later player receives.
        if (BotsStats* stats = Stats(bot->AIName)) {
            // The old id must be stored before the next line overwrites it. If view 1007 becomes
            // 1012, BotNameOfView still finds the name under 1007.
            m_formerViews[stats->ViewID] = stats->Name;
            stats->ViewID = view->ViewID();
        }
        SendStat(bot->AIName, view->ViewID(), StatCommand::NewView);
    } else {
        bot->AIName = TakeRandomName();
        bot->AITeam = team;
        // No message goes out for a new bot; Start sends the finished table to the other players
        // once its loops are done.
        BotsStatistics.push_back({bot->AIName, 0, 0, 0, team, view->ViewID()});
        CheckPlayerSlot(*bot, team);
    }
    // Name and team are set by now in both branches, so Init and the event that follows already
    // find them on the bot.
    bot->Init();
    kx_EventHandler::OnRemoteActorChange(&bot->GetTransform(), true, false);
    // AllBots and AllBotsTransforms run in parallel: index i is the same bot in both, so entries
    // must be added and removed in pairs.
    AllBots.emplace_back(bot);
    AllBotsTransforms.emplace_back(&bot->AimTransform().Object());
}

// Answers whether the bot may be on the team, and claims the first empty slot if it holds none
// yet. The search by name comes first so that a respawning bot keeps its slot instead of taking a
// second one. FFA and teamless bots need no slot and pass.
bool kx_AIMananger::CheckPlayerSlot(const BotAgent& agent, Team team) {
    if (!TeamMode() || (team != Team::Delta && team != Team::Recon)) return true;
    std::vector<PlayersSlots>& slots = SlotsOf(team);
    for (const PlayersSlots& slot : slots) {
        if (slot.Bot == agent.AIName) return true;
    }
    if (!hasSpaceInTeamForBot(team)) return false;
    for (PlayersSlots& slot : slots) {
        if (slot.Player.empty() && slot.Bot.empty()) {
            slot.Bot = agent.AIName;
            return true;
        }
    }
    return false;
}

// A slot held by a bot still counts as space, since a player may displace the bot.
// hasSpaceInTeamForBot wants both names empty: with one slot held by a player and one by a bot,
// this returns true and that one false.
bool kx_AIMananger::hasSpaceInTeam(Team team) const {
    const std::vector<PlayersSlots>& slots = SlotsOf(team);
    return std::any_of(slots.begin(), slots.end(), [](const PlayersSlots& s) { return s.Player.empty(); });
}

bool kx_AIMananger::hasSpaceInTeamForBot(Team team) const {
    const std::vector<PlayersSlots>& slots = SlotsOf(team);
    return std::any_of(slots.begin(), slots.end(),
                       [](const PlayersSlots& s) { return s.Player.empty() && s.Bot.empty(); });
}

// Gives a player who picks a team the first slot there without a player, pushing out the bot in it
// if there is one. Changes without a text value of "Recon" or "Delta" under TeamKey are ignored.
void kx_AIMananger::OnPlayerPropertiesChanged(const platform::NetPlayer& player,
                                              const platform::PropertyMap& changed) {
    if (!Client() || !Client()->IsMasterClient() || !TeamMode() || !BotsActive) return;
    const auto team = changed.find(PropertiesKeys::TeamKey);
    const std::string* text = team == changed.end() ? nullptr : team->second.TryGet<std::string>();
    if (!text) return;
    const std::string& value = *text;
    if (value != "Recon" && value != "Delta") return;
    std::vector<PlayersSlots>& slots = SlotsOf(value == "Recon" ? Team::Recon : Team::Delta);
    const auto held = [&](const PlayersSlots& s) { return s.Player == player.NickName; };
    // A player who announces the same team again must not take a second slot.
    if (std::any_of(slots.begin(), slots.end(), held)) return;
    const auto free =
        std::find_if(slots.begin(), slots.end(), [](const PlayersSlots& s) { return s.Player.empty(); });
    if (free == slots.end()) return;
    // DeleteBot receives a reference to this very string, so Bot may be cleared only after it
    // returns. For an empty slot it finds no record and does nothing.
    DeleteBot(free->Bot);
    free->Player = player.NickName;
    free->Bot.clear();
}

// Removes the record and the scoreboard row here and on the other clients, but leaves the bot's
// object alone: a living bot fights on, and its next death leads to the slot check in SpawnBot.
// Since name is used after the erase, it must not refer to the Name inside the record itself.
void kx_AIMananger::DeleteBot(const std::string& name) {
    const auto found = std::find_if(BotsStatistics.begin(), BotsStatistics.end(),
                                    [&](const BotsStats& s) { return s.Name == name; });
    if (found == BotsStatistics.end()) return;
    BotsStatistics.erase(found);
    RemoveScoreboardRow(name);
    SendStat(name, 0, StatCommand::Remove);
}

void kx_AIMananger::RemoveScoreboardRow(const std::string& name) {
    // Without its record the row would show the bot's last scores for the rest of the match.
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->RemoveUIBot(name);
}

void kx_AIMananger::OnPlayerEntered(const platform::NetPlayer& player) {
    // The master's own entry is skipped, as its table is the source.
    if (!Client() || !Client()->IsMasterClient() || player.IsLocal) return;
    if (platform::NetworkView* view = photonView())
        view->RpcTo("SyncAllBotsStats", player.ActorNumber, {FormatBotStats(BotsStatistics)});
}

// The message goes to the others and not to the sender, so the caller has to update the local
// record itself. The value matters for NewView alone; the other commands pass 0.
void kx_AIMananger::SendStat(const std::string& botName, int value, StatCommand cmd) {
    if (platform::NetworkView* view = photonView())
        view->Rpc("SyncBotStat", platform::RpcTarget::Others,
                  {botName, value, static_cast<std::int32_t>(cmd)});
}

void kx_AIMananger::SyncAllBotsStats(const std::string& stats) {
    std::string error;
    // The text is parsed completely before the table is replaced, so a malformed message leaves
    // the old records in place.
    std::optional<std::vector<BotsStats>> table = ParseBotStats(stats, error);
    if (!table) return platform::LogWarning("\"SyncAllBotsStats\" dropped: {}", error);
    BotsStatistics = std::move(*table);
    platform::LogInfo("Received bot info count: {}", BotsStatistics.size());
    OnMaterStatsReceived().Raise(BotsStatistics);
}

// Replays one change from the master on the local table. Kill and Death carry no totals, they add
// one step: a record with 3 kills that receives two Kill messages ends at 5. A name missing from
// the table is ignored.
void kx_AIMananger::SyncBotStat(const std::string& botName, int value, int cmd) {
    BotsStats* stats = Stats(botName);
    if (!stats) return;
    switch (cmd) {
        case static_cast<int>(StatCommand::Kill): {
            const kx_GameData* data = kx_GameData::Instance();
            // Must stay in step with SetBotKill, which does the same sums on the master; otherwise
            // the tables drift apart.
            stats->Kills += 1;
            stats->Score += data ? data->ScoreReward.ScorePerKill : 0;
            // Every client ends the round at a bot's kill limit, not only the master.
            if (kx_RoomSettings* settings = kx_RoomSettings::Instance()) settings->CheckScore();
            break;
        }
        case static_cast<int>(StatCommand::Death):
            stats->Deaths += 1;
            break;
        case static_cast<int>(StatCommand::Remove):
            RemoveScoreboardRow(botName);
            // The stats pointer refers into this vector and is no longer valid after the erase.
            std::erase_if(BotsStatistics, [&](const BotsStats& s) { return s.Name == botName; });
            platform::LogInfo("bot remove");
            break;
        case static_cast<int>(StatCommand::NewView):
            if (value <= 0)
                return platform::LogWarning("\"SyncBotStat\" for {} with view id {} dropped", botName, value);
            stats->ViewID = value;
            OnBotStatUpdate().Raise(*stats);
            break;
        default:
            platform::LogWarning("\"SyncBotStat\" for {} with command {} dropped", botName, cmd);
    }
}

// The pointer refers into BotsStatistics, so adding or erasing a record or receiving a whole table
// can invalidate it. Use it at once and don't keep it.
BotsStats* kx_AIMananger::Stats(const std::string& name) {
    const auto found = std::find_if(BotsStatistics.begin(), BotsStatistics.end(),
                                    [&](const BotsStats& s) { return s.Name == name; });
    return found == BotsStatistics.end() ? nullptr : &*found;
}

const BotsStats* kx_AIMananger::FindStats(const std::string& name) const {
    // Stats merely searches, so casting const away here changes nothing in the object.
    return const_cast<kx_AIMananger*>(this)->Stats(name);
}

std::string kx_AIMananger::BotNameOfView(int viewID) const {
    // Current views are tried first, so an id that is in use again names its present holder and
    // not a former one.
    for (const BotsStats& stats : BotsStatistics) {
        if (stats.ViewID == viewID) return stats.Name;
    }
    const auto former = m_formerViews.find(viewID);
    return former == m_formerViews.end() ? std::string() : former->second;
}

void kx_AIMananger::SetBotKill(const std::string& killer) {
    // The master alone keeps the books, so every client counts each kill once.
    if (!Client() || !Client()->IsMasterClient()) return;
    BotsStats* stats = Stats(killer);
    // A killer without a bot record, such as a real player, ends here without a message.
    if (!stats) return;
    const kx_GameData* data = kx_GameData::Instance();
    stats->Kills += 1;
    stats->Score += data ? data->ScoreReward.ScorePerKill : 0;
    SendStat(killer, 0, StatCommand::Kill);
    // Comes after the kill is counted, so the check sees the new total.
    if (kx_RoomSettings* settings = kx_RoomSettings::Instance()) settings->CheckScore();
}

void kx_AIMananger::SetBotDeath(const std::string& killed) {
    if (!Client() || !Client()->IsMasterClient()) return;
    BotsStats* stats = Stats(killed);
    if (!stats) return;
    stats->Deaths += 1;
    SendStat(killed, 0, StatCommand::Death);
}

// Sends nothing: each client that calls it clears its own table. The bots are looked up in the
// scene because AllBots is filled on the master alone.
void kx_AIMananger::NewRound() {
    for (BotsStats& stats : BotsStatistics) stats.Kills = stats.Deaths = stats.Score = 0;
    for (BotAgent* bot : GetScene().FindObjectsOfType<BotAgent>()) bot->OnNewRound();
}

void kx_AIMananger::OnBotDeath(BotAgent& agent, const std::string& /*killer*/) {
    if (!Client() || !Client()->IsMasterClient()) return;
    const platform::Handle<BotAgent> dead(agent);
    const auto at = std::find(AllBots.begin(), AllBots.end(), dead);
    if (at != AllBots.end()) {
        // The index is computed from at, which the erase on the next line invalidates, so the aim
        // points have to go first.
        AllBotsTransforms.erase(AllBotsTransforms.begin() + (at - AllBots.begin()));
        AllBots.erase(at);
    }
    // By now the dead bot is out of the list, so targets are checked against the remaining ones.
    for (const platform::Handle<BotAgent>& bot : AllBots) {
        if (bot) bot->CheckTargets();
    }
    SpawningBots.push_back(dead);
    const kx_GameData* data = kx_GameData::Instance();
    // One timer per death, and each serves one queued bot. With a 5 second delay, deaths at 10 s
    // and 12 s lead to respawns at 15 s and 17 s, oldest first.
    After(data ? data->PlayerRespawnTime : 5.0f, [this] { SpawnPendingBot(); });
}

void kx_AIMananger::SpawnPendingBot() {
    // A queued bot whose object is gone can never be served; it must not hold up the rest.
    while (!SpawningBots.empty() && !SpawningBots.front()) SpawningBots.erase(SpawningBots.begin());
    if (SpawningBots.empty()) return;
    BotAgent* agent = SpawningBots.front().Get();
    SpawningBots.erase(SpawningBots.begin());
    // Must come before the destroy, as the replacement takes its name and team from the old agent.
    // The old body goes even if SpawnBot declines to make a new one.
    SpawnBot(agent, agent->AITeam);
    // A network destroy also takes the buffered "DestroyRpc" of that object off the relay.
    if (Client()) Client()->Destroy(agent->Object());
}

std::vector<platform::Transform*> kx_AIMananger::GetOtherBots(const platform::SceneObject& bot,
                                                              Team team) const {
    std::vector<platform::Transform*> out;
    const bool teams = const_cast<kx_AIMananger*>(this)->TeamMode();
    for (std::size_t i = 0; i < AllBots.size() && i < AllBotsTransforms.size(); ++i) {
        const BotAgent* other = AllBots[i].Get();
        platform::SceneObject* aim = AllBotsTransforms[i].Get();
        if (!other || !aim || other->death || BotAgent::TargetIsDead(other->Object())) continue;
        if (BotAgent::SameCharacter(other->Object(), bot)) continue;
        // In team modes teamless bots are skipped along with teammates: a Delta bot gets Recon aim
        // points only. In FFA this filter is off.
        if (teams && (other->AITeam == team || other->AITeam == Team::None)) continue;
        out.push_back(&aim->GetTransform());
    }
    return out;
}

// Searches AllBots, so it finds living bots on the master and returns null on other clients or for
// a bot awaiting its respawn.
BotAgent* kx_AIMananger::GetBot(int viewID) const {
    for (const platform::Handle<BotAgent>& bot : AllBots) {
        const platform::NetworkView* view = bot ? bot->photonView() : nullptr;
        if (view && view->ViewID() == viewID) return bot.Get();
    }
    return nullptr;
}

const BotsStats* kx_AIMananger::GetBotWithMoreKills() const {
    if (BotsStatistics.empty()) return nullptr;
    const BotsStats* best = &BotsStatistics.front();
    int most = 0;
    for (const BotsStats& stats : BotsStatistics) {
        // The strict comparison keeps the earlier record on a tie: kills of 2, 5, 5 give the
        // second. If nobody has a kill, the first record is returned and not null.
        if (stats.Kills > most) {
            most = stats.Kills;
            best = &stats;
        }
    }
    return best;
}

}  // namespace skirmish
