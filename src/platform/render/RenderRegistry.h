#pragma once
// The live cameras, lights, drawables and effects of one runtime, kept by their enable and disable
// hooks so a frame never has to walk the scene tree.
#include "platform/core/RuntimeSystem.h"

#include <algorithm>
#include <vector>

namespace skirmish::platform {

class Camera;
class LineDrawable;
class ParticleSystem;
class MeshRenderer;
class TerrainRenderer;
class DirectionalLight;
class RenderSettings;
class Runtime;

class RenderRegistry : public RuntimeSystem {
public:
    explicit RenderRegistry(Runtime&) {}
    static RenderRegistry& Of(Runtime& runtime);
    void OnStage(TickStage, float) override {}

    template <typename T>
    static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <typename T>
    static void Remove(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }

    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<TerrainRenderer*> terrains;
    std::vector<DirectionalLight*> lights;
    std::vector<RenderSettings*> settings;
    std::vector<ParticleSystem*> particles;
    std::vector<LineDrawable*> lines;
};

}  // namespace skirmish::platform
