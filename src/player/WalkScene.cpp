/*
 * Builds a playable walk through one map, step by step, and stops with an error at the first step
 * that fails. SetUpWalkScene enters a room, loads the map, adds the live volumes and then creates
 * the player and touch controls, since each stage relies on the scene left by the one before.
 * EnterPracticeRoom and ActivateMapVolumes can also be called alone, and both leave alone what is
 * already in place.
 */
#include "player/WalkScene.h"

#include "match/RoomCreation.h"
#include "match/kx_EventHandler.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_JumpPlatform.h"
#include "player/kx_Ladder.h"
#include "player/kx_TouchHelper.h"

namespace skirmish {
namespace {

void AttachLadder(platform::SceneObject& object) {
    if (object.GetComponent<kx_Ladder>()) return;
    platform::Transform& t = object.GetTransform();
    platform::Transform* bottom = t.Find(kx_Ladder::BottomColName);
    platform::Transform* top = t.Find(kx_Ladder::TopColName);
    if (!bottom || !top) return;  // a trigger child, not the ladder itself
    kx_Ladder& ladder = object.AddComponent<kx_Ladder>();
    ladder.BottomCollider.Reset(bottom->Object().GetComponent<platform::Collider>());
    ladder.TopCollider.Reset(top->Object().GetComponent<platform::Collider>());
    // Points in the order bottom, entry, top, as the map names them.
    for (const char* name : {"PointBottom", "PointEntry", "PointTop"}) {
        platform::Transform* point = t.Find(name);
        // A missing point still takes its slot as an empty handle, so the indices keep their
        // meaning: without PointEntry, PointTop stays at index 2.
        ladder.Points.emplace_back(point ? &point->Object() : nullptr);
    }
}

}  // namespace

bool EnterPracticeRoom(platform::Runtime& runtime, std::string_view map, bool autoTeam, bool withBots) {
    auto& net = runtime.System<platform::NetworkClient>();
    // A room already joined is kept as it is; map, autoTeam and withBots have no effect then.
    if (net.InRoom()) return true;
    net.SetOfflineMode(true);
    // Waits for the connection by ticking the runtime with zero elapsed time, ten times at most.
    // Running out is not an error yet: the InRoom result at the end decides.
    for (int i = 0; i < 10 && net.State() != platform::ClientState::ConnectedToMaster; ++i)
        runtime.Tick(0.0f);
    RoomSettings settings;
    settings.levelName = std::string(map);
    settings.customSceneName = std::string(map);
    settings.maxKills = 0;
    settings.autoTeam = autoTeam;
    // A room for eight: in team modes four bots a side, one of them making way for the player.
    settings.withBots = withBots;
    if (withBots) settings.maxPlayers = 8;
    net.CreateRoom("Practice", BuildRoomOptions(settings));
    for (int i = 0; i < 10 && !net.InRoom(); ++i) runtime.Tick(0.0f);
    return net.InRoom();
}

void ActivateMapVolumes(platform::Scene& scene) {
    for (platform::SceneObject* object : scene.FindAllWithTag("Ladder")) AttachLadder(*object);
    for (platform::SceneObject* object : scene.FindAllWithTag("JumpPlatform")) {
        // The check lets this run again on the same scene without giving a pad a second component;
        // AttachLadder tests for the same reason.
        if (!object->GetComponent<kx_JumpPlatform>()) object->AddComponent<kx_JumpPlatform>();
    }
}

platform::Expected<platform::Handle<kx_FirstPersonController>> SetUpWalkScene(
    platform::Runtime& runtime, std::string_view map, std::string_view playerTemplate) {
    platform::RuntimeScope scope(runtime);
    platform::ContentLoader& content = runtime.Content();
    if (!EnterPracticeRoom(runtime, map))
        return platform::AssetError{std::string(map), "", "no practice room could be made"};
    if (platform::Status loaded = content.LoadScene(map); !loaded) return loaded.Error();
    platform::Scene& scene = runtime.GetScene();
    if (!scene.FindObjectOfType<kx_UpdateManager>(true))
        scene.CreateObject("UpdateManager").AddComponent<kx_UpdateManager>();
    ActivateMapVolumes(scene);

    // Used when the map has no tagged spawn point. Otherwise the body starts 1.1 above the marker:
    // one at height 3 gives 4.1.
    glm::vec3 spawn{0.0f, 2.0f, 0.0f};
    if (platform::SceneObject* point = scene.FindWithTag("SpawnPoint"))
        spawn = point->GetTransform().Position() + glm::vec3(0, 1.1f, 0);
    auto player = content.Instantiate(playerTemplate, spawn, glm::quat(1, 0, 0, 0));
    if (!player) return player.Error();
    // Maps with the match systems bring their own touch canvas.
    if (!scene.FindObjectOfType<kx_TouchHelper>(true)) {
        auto controls = content.Instantiate("TouchControls");
        if (!controls) return controls.Error();
    }
    // Raised once the player and the touch controls exist, so listeners that either sets up while
    // being created can hear it.
    kx_EventHandler::PlayerLocalSpawnEvent();
    kx_FirstPersonController* controller = player.Value()->GetComponent<kx_FirstPersonController>();
    if (!controller) {
        return platform::AssetError{std::string(playerTemplate), "",
                                    "the template has no kx_FirstPersonController"};
    }
    return platform::Handle<kx_FirstPersonController>(controller);
}

}  // namespace skirmish
