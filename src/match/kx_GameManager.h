#pragma once
// The match scene's centre: the match state spread from the master client, the start of a
// waiting match, spawning of the local character, and the registry of characters present.
#include "match/SceneActors.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetTypes.h"
#include "platform/render/Camera.h"

#include <string>
#include <vector>

namespace skirmish::platform {
class NetworkView;
}

namespace skirmish {

class kx_SpawnPoint;

class kx_GameManager : public kx_TovoHelper {
public:
    using SpawnList = std::vector<platform::Handle<platform::SceneObject>>;

    MatchState GameMatchState = MatchState::Starting;
    int WaitingPlayersAmount = 0;
    platform::Handle<platform::SceneObject> OurPlayer;
    platform::Handle<platform::SceneObject> m_RoomCamera;
    SpawnList AllSpawnPoints;
    SpawnList DeltaSpawnPoint;
    SpawnList ReconSpawnPoint;
    int currentDeltaSpawnPoint = 0;
    int currentReconSpawnPoint = 0;
    bool EnterInGamePlay = false;
    bool GameFinish = false;
    std::vector<SceneActors> OthersActorsInScene;
    SceneActors LocalActor;
    Team LocalPlayerTeam = Team::None;
    int Headshots = 0;
    double StartPlayTime = 0.0;
    // The camera that renders the local view now, as the view effects and kill camera ask.
    platform::Handle<platform::Camera> cameraRender;

    // Per-runtime statics.
    static const platform::RuntimeLocal<int> m_view;  // view id of the local character, -1 none
    static const platform::RuntimeLocal<bool> isAlive;
    static const platform::RuntimeLocal<int> SuicideCount;
    static const platform::RuntimeLocal<bool> Joined;

    // The manager of the current scene, found on first use and kept.
    static kx_GameManager* Instance();

    void SpawnPlayer(Team team);
    void DestroyPlayer(bool ActiveCamera);
    void SetGameState(MatchState state);
    bool WaitForPlayers(int MinPlayers);
    // Re-checks whether a waiting match may start; run whenever a player's team changes.
    void CheckPlayersInMatch();
    platform::Transform* GetAnSpawnPoint();
    platform::Transform* GetAnTeamSpawnPoint(Team team, bool sequencial);
    void RegisterSpawnPoint(kx_SpawnPoint& point);
    void OnRemoteActorChange(platform::Transform* actor, bool spawning, bool isRealPlayer);
    platform::Transform* FindActor(int viewId) const;
    // The character whose view this player speaks for now (its owner, which for a room
    // object follows the master client), not the one who created it.
    platform::Transform* FindActor(const platform::NetPlayer& player) const;
    const SceneActors* FindActor(const std::string& actorName) const;
    float PlayedTime() const;
    // The kept camera, or the engine's current one when none is kept.
    platform::Camera* CameraRendered() const;
    // Kept when none is, when the kept one is not active, or when this one's depth is higher.
    void CameraRendered(platform::Camera& camera);
    bool isEnterinGamePlay() const { return EnterInGamePlay; }
    // The shared network view of the manager's object (none outside the match scene).
    platform::NetworkView* SharedView() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs();
    void OnPlayerEntered(const platform::NetPlayer& player);
    void OnPlayerPropertiesChanged(const platform::NetPlayer& player, const platform::PropertyMap& changed);
    void OnMasterSwitched(const platform::NetPlayer& master);
    void OnDisconnected(platform::DisconnectCause cause);
    void RPCMatchState(int state);
    void RPCSyncGame(int state);
    void StartWaitingMatch();
    // The spawn list for a team, falling back to every point when the team's list is empty.
    const SpawnList& UsableList(Team team);
    void SpawnCharacter(Team team);
    void ShowWaitingCount(int required);

    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::Subscription<const platform::NetPlayer&> m_playerLeft;
    platform::Subscription<const platform::NetPlayer&> m_masterSwitched;
    platform::Subscription<const platform::NetPlayer&, const platform::PropertyMap&> m_playerProps;
    platform::Subscription<platform::DisconnectCause> m_disconnected;
    platform::Subscription<platform::Transform*, bool, bool> m_actorsChange;
    platform::Subscription<> m_roundEnd;
    platform::Subscription<> m_appQuit;
    bool m_rpcsRegistered = false;
};

}  // namespace skirmish
