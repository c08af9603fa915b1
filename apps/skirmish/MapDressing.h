#pragma once
// Maps are authored as colliders (terrain, boxes); until they carry their own renderers, this
// gives every solid collider a look: the terrain its heights, boxes a colour and a surface by
// their tag, ladders a ladder and jump pads a glowing plate.
// It also adds a sun, fog and an overview camera to a map scene that has none, so a freshly
// loaded map is never a black screen. Objects that already have renderers are left alone.
#include "platform/core/RuntimeSystem.h"

#include <cstddef>
#include <string>

namespace skirmish::platform {
class Runtime;
}

namespace skirmish::app {

class MapDressing : public platform::RuntimeSystem {
public:
    explicit MapDressing(platform::Runtime& runtime) : m_runtime(runtime) {}
    // Runs before the renderer when added before it, so a scene is dressed on its first frame.
    void OnStage(platform::TickStage stage, float dt) override;
    // Dresses what is there now; returns how many renderers it added.
    int Dress();

private:
    platform::Runtime& m_runtime;
    std::string m_sceneName;
    std::size_t m_objectCount = 0;
};

}  // namespace skirmish::app
