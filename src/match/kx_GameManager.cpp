/*
 * Runs one client's side of a match: the match state, the local character, the spawn points and
 * the list of other actors. The master client decides the state and sends it as a call, and
 * GameMatchState changes when that call is handled. WaitForPlayers puts the match on hold, and
 * team choices arriving as player properties lead through CheckPlayersInMatch to the start.
 * SpawnPlayer replaces the local body, choosing a point from lists that Awake and
 * RegisterSpawnPoint fill. Remote actors come in through the event bus and are looked up with
 * FindActor.
 */
#include "match/kx_GameManager.h"

#include <fmt/format.h>
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoundTime.h"
#include "match/kx_SpawnPoint.h"
#include "platform/core/AppLifecycle.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace skirmish {

using platform::LogInfo;
using platform::LogWarning;
using platform::NetPlayer;
using platform::SceneObject;
using platform::Variant;

namespace {

// A handle rather than a raw pointer, so a destroyed manager reads as empty and Instance searches
// again.
const platform::RuntimeLocal<platform::Handle<kx_GameManager>> g_instance;

}  // namespace

// These values live with the runtime, not with one scene's manager, so leftovers from an earlier
// match have to be reset in Awake.
const platform::RuntimeLocal<int> kx_GameManager::m_view;
const platform::RuntimeLocal<bool> kx_GameManager::isAlive;
const platform::RuntimeLocal<int> kx_GameManager::SuicideCount;
const platform::RuntimeLocal<bool> kx_GameManager::Joined;

// The search covers callers that come before Awake has filled the slot. The result is null when
// the scene has no manager.
kx_GameManager* kx_GameManager::Instance() {
    auto& kept = g_instance.Get();
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_GameManager>(true);
    return kept.Get();
}

// Null when the object carries no view, so callers test it before sending.
platform::NetworkView* kx_GameManager::SharedView() const {
    return Object().GetComponent<platform::NetworkView>();
}

void kx_GameManager::Awake() {
    g_instance.Get() = this;
    // No character yet: the slot must not point at a view of an earlier scene.
    m_view.Get() = -1;
    // Has to come before the queue is released below, or waiting calls would be delivered with no
    // handler registered.
    RegisterRpcs();
    // Collects the points that were enabled before this manager existed. Disabled ones are left
    // out here, and RegisterSpawnPoint ignores a point it already lists.
    for (kx_SpawnPoint* point : GetScene().FindObjectsOfType<kx_SpawnPoint>()) {
        if (point->IsActiveAndEnabled()) RegisterSpawnPoint(*point);
    }
    platform::NetworkClient& client = MatchRoom::Client();
    if (!client.IsConnected()) return;
    // Calls that arrived while the scene loaded ("RPCSyncGame") are delivered from now on.
    client.SetQueuePaused(false);
    Joined.Get() = false;
    SuicideCount.Get() = 0;
    // PlayedTime counts from here, so time spent choosing a team is included.
    StartPlayTime = GetRuntime().Time();
    LocalActor.isRealPlayer = true;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ShowCrosshair(false);
}

// The flag is set only once a view is found, so a call without one does not block a later
// registration.
void kx_GameManager::RegisterRpcs() {
    platform::NetworkView* view = SharedView();
    if (!view || m_rpcsRegistered) return;
    m_rpcsRegistered = true;
    view->RegisterRpc(*this, "RPCMatchState", platform::RpcSender::MasterClient,
                      [this](int state) { RPCMatchState(state); });
    view->RegisterRpc(*this, "RPCSyncGame", platform::RpcSender::MasterClient,
                      [this](int state) { RPCSyncGame(state); });
}

// Each subscription is kept in a member, and most handlers capture this. One added here needs its
// Reset in OnDisable, or a disabled manager would go on reacting.
void kx_GameManager::OnEnable() {
    platform::NetworkClient& client = MatchRoom::Client();
    m_playerEntered = {client.OnPlayerEnteredRoom, [this](const NetPlayer& p) { OnPlayerEntered(p); }};
    m_playerLeft = {client.OnPlayerLeftRoom,
                    [](const NetPlayer& p) { LogInfo("Player disconnected: {}", p.NickName); }};
    m_masterSwitched = {client.OnMasterClientSwitched, [this](const NetPlayer& p) { OnMasterSwitched(p); }};
    m_playerProps = {client.OnPlayerPropertiesUpdate,
                     [this](const NetPlayer& p, const platform::PropertyMap& changed) {
                         OnPlayerPropertiesChanged(p, changed);
                     }};
    m_disconnected = {client.OnDisconnected,
                      [this](platform::DisconnectCause cause) { OnDisconnected(cause); }};
    m_actorsChange = {kx_EventHandler::RemoteActorsChange(),
                      [this](platform::Transform* actor, bool spawning, bool isRealPlayer) {
                          OnRemoteActorChange(actor, spawning, isRealPlayer);
                      }};
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [] {}};
    // Leaving on purpose: the others see the player go now, not when the link times out.
    m_appQuit = {platform::AppLifecycle::Of(GetRuntime()).OnApplicationQuit,
                 [] { MatchRoom::Client().Disconnect(); }};
}

void kx_GameManager::OnDisable() {
    m_playerEntered.Reset();
    m_playerLeft.Reset();
    m_masterSwitched.Reset();
    m_playerProps.Reset();
    m_disconnected.Reset();
    m_actorsChange.Reset();
    m_roundEnd.Reset();
    m_appQuit.Reset();
}

// When the next scene's manager has already taken the slot, the old one must not clear it on its
// way out.
void kx_GameManager::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Get() = nullptr;
}

void kx_GameManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("m_RoomCamera", m_RoomCamera);
}

// ---- match state ---------------------------------------------------------------------------

void kx_GameManager::SetGameState(MatchState state) {
    // Only the master client decides; everybody (itself included) applies it from the call.
    if (!MatchRoom::InRoom() || !MatchRoom::IsMaster()) return;
    // Nothing is stored here: GameMatchState changes when RPCMatchState runs, on the master as
    // well.
    if (platform::NetworkView* view = SharedView()) {
        view->Rpc("RPCMatchState", platform::RpcTarget::All, {static_cast<std::int32_t>(state)});
    }
}

// The number comes from the network, so it is checked before it becomes a state. An unknown one
// leaves the current state in place.
void kx_GameManager::RPCMatchState(int state) {
    const auto value = MatchStateFromInt(state);
    if (!value) return LogWarning("RPCMatchState with an unknown state {} ignored", state);
    GameMatchState = *value;
}

void kx_GameManager::RPCSyncGame(int state) {
    const auto value = MatchStateFromInt(state);
    if (!value) return LogWarning("RPCSyncGame with an unknown state {} ignored", state);
    LogInfo("Game sync by master, match state: {}", ToString(*value));
    GameMatchState = *value;
    // A client that has just joined starts its clock from here; the master's own clock is left
    // alone.
    if (!MatchRoom::IsMaster()) {
        if (kx_RoundTime* clock = kx_RoundTime::Instance()) clock->Init();
    }
}

// Returns true while the match has to wait, and then also asks for the Waiting state, which takes
// effect only from the master. With MinPlayers 2, two players who are both in Delta may start a
// free for all but not a team match.
bool kx_GameManager::WaitForPlayers(int MinPlayers) {
    const auto players = MatchRoom::Players();
    const int count = static_cast<int>(players.size());
    if (MatchRoom::RoomMode() == GameMode::FFA) {
        if (count >= MinPlayers) return false;
    } else if (count >= MinPlayers && MatchRoom::CountInTeam("Delta") > 0 &&
               MatchRoom::CountInTeam("Recon") > 0) {
        return false;
    }
    // Kept for CheckPlayersInMatch, which compares later head counts with it.
    WaitingPlayersAmount = MinPlayers;
    SetGameState(MatchState::Waiting);
    return true;
}

void kx_GameManager::ShowWaitingCount(int required) {
    kx_UIReferences* hud = kx_UIReferences::Instance();
    if (!hud) return;
    const int count = static_cast<int>(MatchRoom::Players().size());
    hud->ShowWaiting(fmt::format(fmt::runtime(kx_GameTexts::WaitingPlayers), count, required));
}

void kx_GameManager::CheckPlayersInMatch() {
    const kx_RoundTime* clock = kx_RoundTime::Instance();
    // Once the clock runs or the state has moved on, late team choices must not start the match
    // again.
    if ((clock && clock->Initialized) || GameMatchState != MatchState::Waiting) return;
    const int count = static_cast<int>(MatchRoom::Players().size());
    const bool enough = count >= WaitingPlayersAmount;
    // Free for all needs just the head count. Team modes also need somebody on both sides: three
    // players all in Delta pass the count and still wait for balance.
    if (MatchRoom::RoomMode() == GameMode::FFA) {
        if (!enough) return ShowWaitingCount(2);
    } else if (!enough) {
        return ShowWaitingCount(2);
    } else if (MatchRoom::CountInTeam("Delta") == 0 || MatchRoom::CountInTeam("Recon") == 0) {
        if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
            // Someone who has chosen already is told how to even the teams out.
            const bool chosen = LocalPlayerTeam != Team::None;
            hud->ShowWaiting(
                chosen ? fmt::format("Waiting for balance team players\n{}", kx_GameTexts::ChangeTeamHint)
                       : std::string("Waiting for balance team players"));
        }
        return;
    }
    StartWaitingMatch();
}

// Any client whose checks pass gets here, but the master alone sends: the block tests for it, and
// SetGameState returns early on the others.
void kx_GameManager::StartWaitingMatch() {
    if (MatchRoom::IsMaster()) {
        if (kx_RoundTime* clock = kx_RoundTime::Instance()) clock->GetTime(true);
        if (platform::NetworkView* view = SharedView()) {
            view->Rpc("RpcStartTime", platform::RpcTarget::AllBuffered, {std::int32_t{3}});
        }
    }
    SetGameState(MatchState::Starting);
}

// ---- notifications -------------------------------------------------------------------------

void kx_GameManager::OnPlayerEntered(const NetPlayer& player) {
    LogInfo("Player connected: {}", player.NickName);
    if (!MatchRoom::IsMaster()) return;
    if (platform::NetworkView* view = SharedView()) {
        // The newcomer missed the state calls sent before it joined, so the master sends it the
        // current state directly.
        view->RpcTo("RPCSyncGame", player.ActorNumber, {static_cast<std::int32_t>(GameMatchState)});
    }
}

// Only a change of team matters here. Choosing one may complete the line-up and start the match;
// going back to "None" just refreshes the waiting count.
void kx_GameManager::OnPlayerPropertiesChanged(const NetPlayer&, const platform::PropertyMap& changed) {
    auto team = changed.find(PropertiesKeys::TeamKey);
    if (team == changed.end()) return;
    // TryGet gives null for a value that is not a string, which is then treated like "None".
    const std::string* text = team->second.TryGet<std::string>();
    if (text && *text != "None") return CheckPlayersInMatch();
    if (GameMatchState == MatchState::Waiting) ShowWaitingCount(WaitingPlayersAmount);
}

void kx_GameManager::OnMasterSwitched(const NetPlayer& master) {
    LogInfo("The old masterclient left, we have a new masterclient: {}", master.NickName);
}

void kx_GameManager::OnDisconnected(platform::DisconnectCause cause) {
    LogInfo("Clean up a bit after server quit, cause: {}", platform::ToString(cause));
    // Holds back further calls until the Awake of the next connected match has registered its
    // handlers and lifts the pause.
    MatchRoom::Client().SetQueuePaused(true);
    const kx_GameData* data = kx_GameData::Instance();
    GetRuntime().RequestSceneLoad(data ? data->OnDisconnectScene : std::string("MainMenu"));
}

// ---- spawning ------------------------------------------------------------------------------

void kx_GameManager::SpawnPlayer(Team team) {
    // Comes before DestroyPlayer, so a spectator's request changes nothing at all.
    if (const kx_RoomMenu* menu = kx_RoomMenu::Instance(); menu && menu->SpectatorMode) return;
    // The old body has to go first: SpawnCharacter overwrites OurPlayer, and the handle to it
    // would be lost.
    DestroyPlayer(false);
    // After the match the old body is still removed, but the room camera takes over instead of a
    // new one.
    if (GameFinish) return kx_UIReferences::Show(m_RoomCamera, true);
    MatchRoom::Client().SetLocalPlayerProperties(
        {{std::string(PropertiesKeys::TeamKey), Variant(ToString(team))}});
    LocalPlayerTeam = team;
    SpawnCharacter(team);
    kx_UIReferences::Show(m_RoomCamera, false);
}

// Without a body this just switches the camera, so it can be called before the first spawn.
void kx_GameManager::DestroyPlayer(bool ActiveCamera) {
    if (SceneObject* player = OurPlayer.Get()) MatchRoom::Client().Destroy(*player);
    OurPlayer = nullptr;
    kx_UIReferences::Show(m_RoomCamera, ActiveCamera);
}

// Finds points in three steps: the team's own, those for all teams, then another team's. Recon
// without points of its own uses the shared ones, and if there are none either, Delta's. The
// result refers to a member list, so it must not be kept across later registrations.
const kx_GameManager::SpawnList& kx_GameManager::UsableList(Team team) {
    // Destroyed points drop out, so a list that held only those reads as empty.
    for (SpawnList* list : {&AllSpawnPoints, &DeltaSpawnPoint, &ReconSpawnPoint}) {
        std::erase_if(*list, [](const auto& point) { return !point; });
    }
    const SpawnList& own = team == Team::Delta   ? DeltaSpawnPoint
                           : team == Team::Recon ? ReconSpawnPoint
                                                 : AllSpawnPoints;
    if (!own.empty()) return own;
    if (!AllSpawnPoints.empty()) {
        LogWarning("No spawn point for team {}, using the points for all teams", ToString(team));
        return AllSpawnPoints;
    }
    if (!DeltaSpawnPoint.empty() || !ReconSpawnPoint.empty()) {
        LogWarning("No spawn point for team {}, using another team's points", ToString(team));
        return DeltaSpawnPoint.empty() ? ReconSpawnPoint : DeltaSpawnPoint;
    }
    // Reached when all three lists are empty, so callers have to test for an empty result.
    return own;
}

void kx_GameManager::SpawnCharacter(Team team) {
    const kx_GameData* data = kx_GameData::Instance();
    // Any team other than Delta gets the second template.
    std::string templateName =
        team == Team::Delta ? (data ? data->Player1 : "Player1") : (data ? data->Player2 : "Player2");
    const SpawnList& list = UsableList(team);
    glm::vec3 position{0.0f, 0.55f, 0.0f};
    // glm takes w first, so this is the identity rotation.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    if (list.empty()) {
        LogWarning("The scene has no spawn point, spawning at the origin");
    } else {
        // With four points the index has to be 0 to 3, so this relies on Range leaving out its
        // upper bound.
        SceneObject& point =
            *list[static_cast<std::size_t>(GetRuntime().Rand().Range(0, static_cast<int>(list.size())))];
        const kx_SpawnPoint* marker = point.GetComponent<kx_SpawnPoint>();
        // Spreads players around the point. With a SpawnSpace of 3, x and z move by at most 3
        // units; the random height is dropped and a fixed 0.55 above the point is used instead.
        const glm::vec3 offset =
            GetRuntime().Rand().InsideUnitSphere() * (marker ? marker->SpawnSpace : 3.0f);
        position = point.GetTransform().Position() + glm::vec3(offset.x, 0.55f, offset.z);
        rotation = point.GetTransform().Rotation();
    }
    OurPlayer = MatchRoom::Client().Instantiate(templateName, position, rotation, 0);
    // Stops before the actor record, the view id and the spawn event, so no body is announced that
    // does not exist.
    if (!OurPlayer)
        return platform::LogError("Could not spawn the player from template \"{}\"", templateName);
    LocalActor.Name = OurPlayer->Name();
    LocalActor.Actor = OurPlayer;
    LocalActor.ActorView = OurPlayer->GetComponent<platform::NetworkView>();
    // The character's health keeps this up to date once it runs; until then the spawn says it.
    if (const platform::NetworkView* view = LocalActor.ActorView.Get()) m_view.Get() = view->ViewID();
    EnterInGamePlay = true;
    // Raised after the fields above are filled, because handlers run against them.
    kx_EventHandler::PlayerLocalSpawnEvent();
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ShowCrosshair(true);
}

// Picks from the shared points alone, with no fallback to the team lists, and gives null when
// there are none.
platform::Transform* kx_GameManager::GetAnSpawnPoint() {
    std::erase_if(AllSpawnPoints, [](const auto& point) { return !point; });
    if (AllSpawnPoints.empty()) return nullptr;
    const int index = GetRuntime().Rand().Range(0, static_cast<int>(AllSpawnPoints.size()));
    return &AllSpawnPoints[static_cast<std::size_t>(index)]->GetTransform();
}

platform::Transform* kx_GameManager::GetAnTeamSpawnPoint(Team team, bool sequencial) {
    const SpawnList& list = UsableList(team);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    int index = 0;
    if (sequencial) {
        // Delta keeps its own counter; every other team shares Recon's.
        int& counter = team == Team::Delta ? currentDeltaSpawnPoint : currentReconSpawnPoint;
        // Steps before use: from 0 with three points the indices are 1, 2, 0. The remainder also
        // brings the counter back into range after points have dropped out: 4 with three left
        // becomes 2.
        counter = (counter + 1) % count;
        index = counter;
    } else {
        index = GetRuntime().Rand().Range(0, count);
    }
    return &list[static_cast<std::size_t>(index)]->GetTransform();
}

// Points of any team other than Delta and Recon go to the shared list. The team is read once, so
// changing it later does not move the point.
void kx_GameManager::RegisterSpawnPoint(kx_SpawnPoint& point) {
    SpawnList& list = point.m_Team == Team::Delta   ? DeltaSpawnPoint
                      : point.m_Team == Team::Recon ? ReconSpawnPoint
                                                    : AllSpawnPoints;
    // A point enabled again (or found at creation and then enabled) is listed once.
    SceneObject* object = &point.Object();
    if (std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.Get() == object; })) return;
    list.emplace_back(object);
}

// ---- actor registry ------------------------------------------------------------------------

void kx_GameManager::OnRemoteActorChange(platform::Transform* actor, bool spawning, bool isRealPlayer) {
    if (!actor) return;
    const std::string& name = actor->Object().Name();
    auto record = std::find_if(OthersActorsInScene.begin(), OthersActorsInScene.end(),
                               [&](const SceneActors& a) { return a.Name == name; });
    if (record != OthersActorsInScene.end()) {
        if (spawning) {
            record->Actor = &actor->Object();
            // The respawned body has its own view; with the old one kept, FindActor would miss it.
            record->ActorView = actor->Object().GetComponent<platform::NetworkView>();
            record->isAlive = true;
        } else {
            record->isAlive = false;
        }
        return;
    }
    if (!spawning) return;
    SceneActors added;
    added.Name = name;
    added.Actor = &actor->Object();
    added.ActorView = actor->Object().GetComponent<platform::NetworkView>();
    added.isRealPlayer = isRealPlayer;
    OthersActorsInScene.push_back(std::move(added));
}

// Searches the others first, then the local player. Entries whose view is gone are passed over,
// and null means no match.
platform::Transform* kx_GameManager::FindActor(int viewId) const {
    for (const SceneActors& actor : OthersActorsInScene) {
        if (actor.ActorView && actor.ActorView->ViewID() == viewId) return actor.ActorTransform();
    }
    if (LocalActor.ActorView && LocalActor.ActorView->ViewID() == viewId) return LocalActor.ActorTransform();
    return nullptr;
}

// Gives the first entry whose view belongs to that player.
platform::Transform* kx_GameManager::FindActor(const NetPlayer& player) const {
    for (const SceneActors& actor : OthersActorsInScene) {
        if (actor.ActorView && actor.ActorView->OwnerActor() == player.ActorNumber)
            return actor.ActorTransform();
    }
    if (LocalActor.ActorView && LocalActor.ActorView->OwnerActor() == player.ActorNumber)
        return LocalActor.ActorTransform();
    return nullptr;
}

// Others match by object name, the local player by the nickname of the view's owner. The pointer
// may lead into the actor list, so it must not be kept once another actor is added.
const SceneActors* kx_GameManager::FindActor(const std::string& actorName) const {
    for (const SceneActors& actor : OthersActorsInScene) {
        if (actor.ActorView && actor.ActorView->Object().Name() == actorName) return &actor;
    }
    if (LocalActor.ActorView) {
        const NetPlayer* owner = LocalActor.ActorView->Owner();
        if (owner && owner->NickName == actorName) return &LocalActor;
    }
    return nullptr;
}

// Prefers the camera recorded by the overload below, then the renderer's current one; the main
// camera serves a runtime without a renderer.
platform::Camera* kx_GameManager::CameraRendered() const {
    if (platform::Camera* kept = cameraRender.Get()) return kept;
    platform::Runtime& runtime = GetRuntime();
    if (const platform::Renderer* renderer = platform::Renderer::Find(runtime))
        return renderer->CurrentCamera();
    return platform::Camera::Main(runtime);
}

// The highest depth wins: a camera at 1 replaces one at 0, and on a tie the earlier one stays. A
// destroyed or disabled camera gives way to any other.
void kx_GameManager::CameraRendered(platform::Camera& camera) {
    const platform::Camera* kept = cameraRender.Get();
    if (!kept || !kept->IsActiveAndEnabled() || camera.depth > kept->depth) cameraRender.Reset(&camera);
}

// Seconds since Awake on a connected client; kx_GameFinish rounds this for the time bonus.
float kx_GameManager::PlayedTime() const {
    return static_cast<float>(GetRuntime().Time() - StartPlayTime);
}

}  // namespace skirmish
