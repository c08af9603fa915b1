#include "hud/CameraTargets.h"

#include "match/kx_GameManager.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerSettings.h"

#include <algorithm>

namespace skirmish {

std::vector<platform::Transform*> LiveActors(const kx_GameManager* manager) {
    std::vector<platform::Transform*> out;
    if (!manager) return out;
    for (const SceneActors& actor : manager->OthersActorsInScene) {
        platform::Transform* t = actor.ActorTransform();
        if (t && t->Object().ActiveInHierarchy()) out.push_back(t);
    }
    for (kx_PlayerSettings* character : manager->GetScene().FindObjectsOfType<kx_PlayerSettings>()) {
        platform::Transform* t = &character->GetTransform().Root();
        if (!character->isLocal() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

platform::Transform* CharacterOf(const kx_GameManager* manager, platform::ActorNumber actor) {
    if (!manager) return nullptr;
    for (platform::Transform* t : LiveActors(manager)) {
        const auto* view = t->Object().GetComponent<platform::NetworkView>();
        if (view && view->OwnerActor() == actor) return t;
    }
    return nullptr;
}

int WrapIndex(int current, int step, int count) {
    if (count <= 0) return 0;
    return ((current + step) % count + count) % count;
}

}  // namespace skirmish
