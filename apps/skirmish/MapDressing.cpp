#include "MapDressing.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TerrainRenderer.h"

#include <glm/vec4.hpp>

#include <algorithm>

namespace skirmish::app {

using namespace platform;

namespace {

glm::vec4 SurfaceColor(const SceneObject& object) {
    if (object.CompareTag("Wood")) return {0.55f, 0.38f, 0.22f, 1.0f};
    if (object.CompareTag("Metal")) return {0.45f, 0.50f, 0.55f, 1.0f};
    if (object.CompareTag("Water")) return {0.20f, 0.40f, 0.65f, 0.7f};
    if (object.CompareTag("Dirt")) return {0.45f, 0.36f, 0.25f, 1.0f};
    return {0.62f, 0.62f, 0.60f, 1.0f};  // concrete and anything unnamed
}

bool HasRenderer(const SceneObject& object) {
    return object.GetComponent<MeshRenderer>() || object.GetComponent<TerrainRenderer>();
}

MeshRenderer& AddShape(SceneObject& object, MeshShape shape, const glm::vec3& size, const glm::vec3& center) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.center = center;
    renderer.color = SurfaceColor(object);
    return renderer;
}

}  // namespace

void MapDressing::OnStage(TickStage stage, float) {
    if (stage != TickStage::Render) return;
    const Scene& scene = m_runtime.GetScene();
    // Only after a change: a scene load or objects coming and going.
    if (scene.Name() == m_sceneName && scene.ObjectCount() == m_objectCount) return;
    Dress();
    m_sceneName = scene.Name();
    m_objectCount = m_runtime.GetScene().ObjectCount();
}

int MapDressing::Dress() {
    Scene& scene = m_runtime.GetScene();
    int added = 0;
    const auto terrains = scene.FindObjectsOfType<TerrainCollider>();
    for (TerrainCollider* terrain : terrains) {
        if (HasRenderer(terrain->Object()) || terrain->Heights().Empty()) continue;
        const Heightmap& heights = terrain->Heights();
        terrain->Object().AddComponent<TerrainRenderer>().SetHeights(
            HeightGrid{heights.Resolution(), heights.Size(), heights.Samples()});
        ++added;
    }
    for (BoxCollider* box : scene.FindObjectsOfType<BoxCollider>()) {
        if (box->IsTrigger() || HasRenderer(box->Object())) continue;
        AddShape(box->Object(), MeshShape::Box, box->Size(), box->Center());
        ++added;
    }
    for (SphereCollider* sphere : scene.FindObjectsOfType<SphereCollider>()) {
        if (sphere->IsTrigger() || HasRenderer(sphere->Object())) continue;
        AddShape(sphere->Object(), MeshShape::Sphere, glm::vec3(sphere->Radius() * 2.0f), sphere->Center());
        ++added;
    }
    if (added == 0 || terrains.empty()) return added;

    // A map scene: light it and give it a view until a player's camera exists.
    if (!scene.FindObjectOfType<DirectionalLight>()) {
        auto& sun = scene.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50.0f, -30.0f, 0.0f});
        sun.AddComponent<DirectionalLight>();
    }
    if (!scene.FindObjectOfType<RenderSettings>())
        scene.CreateObject("RenderSettings").AddComponent<RenderSettings>();
    if (!scene.FindObjectOfType<Camera>()) {
        const Transform& ground = terrains.front()->GetTransform();
        const Heightmap& heights = terrains.front()->Heights();
        const glm::vec3 center =
            ground.Position() + glm::vec3(heights.Size().x * 0.5f, 0.0f, heights.Size().y * 0.5f);
        auto& overview = scene.CreateObject("Overview Camera");
        overview.GetTransform().SetPosition(
            center + glm::vec3(0.0f, heights.MaxHeight() + 25.0f, -heights.Size().y * 0.45f));
        overview.GetTransform().LookAt(center);
        overview.AddComponent<Camera>().farClipPlane = std::max(heights.Size().x, heights.Size().y) * 2.0f;
    }
    return added;
}

}  // namespace skirmish::app
