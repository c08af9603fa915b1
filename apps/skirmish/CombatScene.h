#pragma once
// A firefight to look at (--scene Combat): two soldiers of both teams trading fire across the
// test range's hills, seen by a third player over the sights of a rifle, with muzzle flashes,
// tracers, impacts, holes in the walls, smoke and a burning patch. The render benchmark builds
// a bigger crowd of the same pieces on a map.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace skirmish::platform {
class Runtime;
class Scene;
}  // namespace skirmish::platform

namespace skirmish::app {

// Fires each shooter's weapon on a steady beat: flash at the muzzle, a shell, a tracer to the
// target and the impact there, with a hole left where it hit.
class CombatDirector : public platform::Component {
public:
    struct Shooter {
        platform::Handle<platform::SceneObject> weapon;  // a weapon model's root
        glm::vec3 target{0.0f};
        glm::vec3 surfaceNormal{0.0f, 1.0f, 0.0f};
        std::string impact = "FX_ImpactDust";
        float period = 0.1f;
        float phase = 0.0f;  // seconds into the beat of the first shot
        bool firstPerson = false;
        float clock = 0.0f;
    };
    std::vector<Shooter> shooters;

    void Update() override;
    // One shot of the shooter now.
    void Fire(Shooter& shooter);
};

void BuildCombatScene(platform::Runtime& runtime);

// For the benchmark: `characters` soldiers in a ring around `center` (alternating teams, each
// with a catalogue weapon), emitters holding about `particles` live particles and `decals`
// holes on the ground around them.
void AddCombatCrowd(platform::Runtime& runtime, const glm::vec3& center, float radius, int characters,
                    int particles, int decals);

}  // namespace skirmish::app
