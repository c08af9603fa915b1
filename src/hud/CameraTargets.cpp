/*
 * Lists the characters a camera can watch and steps through such a list.
 */
#include "hud/CameraTargets.h"

#include "match/kx_GameManager.h"

namespace skirmish {

std::vector<platform::Transform*> LiveActors(const kx_GameManager* manager) {
    std::vector<platform::Transform*> out;
    if (!manager) return out;
    for (const SceneActors& actor : manager->OthersActorsInScene) {
        platform::Transform* t = actor.ActorTransform();
        if (t && t->Object().ActiveInHierarchy()) out.push_back(t);
    }
    return out;
}

// The second "+ count" lifts a negative remainder: 0, -1, 5 gives -1, then 4.
int WrapIndex(int current, int step, int count) {
    if (count <= 0) return 0;
    return ((current + step) % count + count) % count;
}

}  // namespace skirmish
