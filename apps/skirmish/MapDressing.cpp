/*
 * Watches the current scene and adds visible shapes to colliders, ladders and jump pads that have
 * none. OnStage compares the scene's name and object count with those of the last pass and calls
 * Dress when either differs. Dress can run again on the same scene because it first looks for an
 * existing renderer or a model child of a known name. Terrain goes first, then boxes, spheres,
 * ladders and pads; a scene with terrain that gained something is also given a sun, render
 * settings and a camera where it lacks them.
 */
#include "MapDressing.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TerrainRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include "player/kx_JumpPlatform.h"
#include "player/kx_Ladder.h"

#include <algorithm>

namespace skirmish::app {

using namespace platform;

namespace {

// The tag alone decides. Dirt has a colour of its own in SurfaceColor but shares the concrete
// surface here.
SurfaceMaterial SurfaceOf(const SceneObject& object) {
    if (object.CompareTag("Wood")) return SurfaceMaterial::Wood;
    if (object.CompareTag("Metal")) return SurfaceMaterial::Metal;
    if (object.CompareTag("Water")) return SurfaceMaterial::Plain;
    return SurfaceMaterial::Concrete;
}

glm::vec4 SurfaceColor(const SceneObject& object) {
    if (object.CompareTag("Wood")) return {0.55f, 0.38f, 0.22f, 1.0f};
    if (object.CompareTag("Metal")) return {0.45f, 0.50f, 0.55f, 1.0f};
    if (object.CompareTag("Water")) return {0.20f, 0.40f, 0.65f, 0.7f};
    if (object.CompareTag("Dirt")) return {0.45f, 0.36f, 0.25f, 1.0f};
    return {0.62f, 0.62f, 0.60f, 1.0f};  // concrete and anything unnamed
}

// Keeps Dress from adding twice. It also means an object with several colliders gets one shape:
// with a box and a sphere the box wins, as boxes are handled first.
bool HasRenderer(const SceneObject& object) {
    return object.GetComponent<MeshRenderer>() || object.GetComponent<TerrainRenderer>();
}

// Size and center are in the object's own space, as the collider gives them, so the shape follows
// the object's transform.
MeshRenderer& AddShape(SceneObject& object, MeshShape shape, const glm::vec3& size, const glm::vec3& center) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.center = center;
    renderer.color = SurfaceColor(object);
    renderer.material = SurfaceOf(object);
    return renderer;
}

// These names double as the marks that an object is already dressed, so creation and lookup must
// use the same ones.
constexpr const char* kLadderModel = "LadderModel";
constexpr const char* kPadModel = "PadModel";

bool HasChild(const SceneObject& object, const char* name) {
    return object.GetTransform().Find(name) != nullptr;
}

// Two rails and a rung every 30 cm, merged into one mesh: a tall ladder is one draw call.
std::shared_ptr<MeshData> LadderMesh(float height) {
    auto mesh = std::make_shared<MeshData>();
    const MeshData rail = MakeBox({0.07f, height, 0.07f});
    const MeshData rung = MakeBox({0.56f, 0.045f, 0.045f});
    for (const float x : {-0.3f, 0.3f})
        mesh->Append(rail, glm::translate(glm::mat4(1.0f), {x, height * 0.5f, 0.0f}));
    // Rungs stop at least 10 cm below the rail tops. A height of 3.9 gets twelve of them, from 0.3
    // to 3.6.
    for (float y = 0.3f; y < height - 0.1f; y += 0.3f)
        mesh->Append(rung, glm::translate(glm::mat4(1.0f), {0.0f, y, 0.0f}));
    return mesh;
}

// The climb reaches from the ladder's foot up to its top point.
void DressLadder(Scene& scene, kx_Ladder& ladder) {
    SceneObject& object = ladder.Object();
    if (HasChild(object, kLadderModel)) return;
    // Used when the ladder has no PointTop child; a top point lower than 1 m is raised to 1 so the
    // mesh keeps a usable length.
    float height = 3.0f;
    if (const Transform* top = object.GetTransform().Find("PointTop"))
        height = std::max(top->LocalPosition().y, 1.0f);
    auto& model = scene.CreateObject(kLadderModel, &object.GetTransform());
    // Against the wall it climbs, a hand's breadth in front of it.
    model.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.05f});
    auto& renderer = model.AddComponent<MeshRenderer>();
    // The rails run 0.9 past the top point to give a handhold there: a climb of 3 m gets a mesh of
    // 3.9.
    renderer.SetMesh(LadderMesh(height + 0.9f));
    renderer.color = {0.55f, 0.57f, 0.6f, 1.0f};
    renderer.material = SurfaceMaterial::Metal;
}

// A steel plate with a glowing top and light rising off it, so a pad reads from afar.
void DressJumpPad(Scene& scene, kx_JumpPlatform& pad) {
    SceneObject& object = pad.Object();
    if (HasChild(object, kPadModel)) return;
    const auto* trigger = object.GetComponent<BoxCollider>();
    // Without a box collider the pad is taken as 2 by 1 by 2, centred on its object.
    const glm::vec3 size = trigger ? trigger->Size() : glm::vec3(2.0f, 1.0f, 2.0f);
    // The underside of the trigger box in the pad's own space, where the plate is laid. A center
    // at 0.5 with a height of 1 gives 0.
    const float floor = (trigger ? trigger->Center().y : 0.0f) - size.y * 0.5f;
    auto& model = scene.CreateObject(kPadModel, &object.GetTransform());
    model.GetTransform().SetLocalPosition({0.0f, floor, 0.0f});
    auto& plate = model.AddComponent<MeshRenderer>();
    // Reaches 15 cm beyond the trigger on each side. Half the thickness goes into the center
    // below, so the plate rests on the floor instead of sinking into it.
    plate.size = {size.x + 0.3f, 0.16f, size.z + 0.3f};
    plate.center = {0.0f, 0.08f, 0.0f};
    plate.color = {0.35f, 0.37f, 0.4f, 1.0f};
    plate.material = SurfaceMaterial::Metal;
    auto& glow = scene.CreateObject("Glow", &model.GetTransform());
    auto& disc = glow.AddComponent<MeshRenderer>();
    disc.shape = MeshShape::Box;
    disc.size = {size.x * 0.8f, 0.04f, size.z * 0.8f};
    disc.center = {0.0f, 0.17f, 0.0f};
    disc.color = {0.3f, 0.95f, 1.0f, 1.0f};
    disc.material = SurfaceMaterial::Glow;
    disc.castShadows = false;
    glow.GetTransform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    auto& rising = glow.AddComponent<ParticleSystem>();
    // At 14 a second and at most 1 s of life about 14 particles are alive, which stays under the
    // limit of 24 set below.
    rising.rateOverTime = 14.0f;
    rising.lifetime = {0.6f, 1.0f};
    rising.speed = {1.5f, 3.0f};
    rising.coneAngle = 6.0f;
    // Follows the shorter side so the light stays within a narrow pad: 2 by 2 gives a radius of
    // 0.7.
    rising.shapeRadius = std::min(size.x, size.z) * 0.35f;
    rising.size = {0.35f, 0.05f};
    rising.startColor = {0.3f, 0.95f, 1.0f, 0.8f};
    rising.endColor = {0.3f, 0.6f, 1.0f, 0.0f};
    rising.blend = ParticleBlend::Additive;
    rising.SetMaxParticles(24);
}

}  // namespace

void MapDressing::OnStage(TickStage stage, float) {
    if (stage != TickStage::Render) return;
    const Scene& scene = m_runtime.GetScene();
    // Only after a change: a scene load or objects coming and going.
    if (scene.Name() == m_sceneName && scene.ObjectCount() == m_objectCount) return;
    // The count is stored after this call because Dress creates objects itself; storing the
    // earlier count would start another pass on the next frame.
    Dress();
    m_sceneName = scene.Name();
    m_objectCount = m_runtime.GetScene().ObjectCount();
}

// The result counts dressed objects, so a pad with its plate and glow counts once, and the sun,
// settings and camera are not counted.
int MapDressing::Dress() {
    Scene& scene = m_runtime.GetScene();
    int added = 0;
    const auto terrains = scene.FindObjectsOfType<TerrainCollider>();
    for (TerrainCollider* terrain : terrains) {
        // Terrain whose heights are still empty is passed over and can be dressed by a later pass.
        if (HasRenderer(terrain->Object()) || terrain->Heights().Empty()) continue;
        const Heightmap& heights = terrain->Heights();
        terrain->Object().AddComponent<TerrainRenderer>().SetHeights(
            HeightGrid{heights.Resolution(), heights.Size(), heights.Samples()});
        ++added;
    }
    for (BoxCollider* box : scene.FindObjectsOfType<BoxCollider>()) {
        // Triggers are invisible volumes and stay so; a jump pad's trigger gets its look from
        // DressJumpPad instead.
        if (box->IsTrigger() || HasRenderer(box->Object())) continue;
        AddShape(box->Object(), MeshShape::Box, box->Size(), box->Center());
        ++added;
    }
    for (SphereCollider* sphere : scene.FindObjectsOfType<SphereCollider>()) {
        if (sphere->IsTrigger() || HasRenderer(sphere->Object())) continue;
        // Shape sizes are full extents, so the radius is doubled.
        AddShape(sphere->Object(), MeshShape::Sphere, glm::vec3(sphere->Radius() * 2.0f), sphere->Center());
        ++added;
    }
    for (kx_Ladder* ladder : scene.FindObjectsOfType<kx_Ladder>()) {
        // DressLadder makes the same check, but without this one an already dressed ladder would
        // still be counted as added.
        if (HasChild(ladder->Object(), kLadderModel)) continue;
        DressLadder(scene, *ladder);
        ++added;
    }
    for (kx_JumpPlatform* pad : scene.FindObjectsOfType<kx_JumpPlatform>()) {
        if (HasChild(pad->Object(), kPadModel)) continue;
        DressJumpPad(scene, *pad);
        ++added;
    }
    // Scenes without terrain, such as a menu, keep their own light and view even when shapes were
    // added.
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
        // The terrain's position is its corner, so half its extent leads to the middle.
        const glm::vec3 center =
            ground.Position() + glm::vec3(heights.Size().x * 0.5f, 0.0f, heights.Size().y * 0.5f);
        auto& overview = scene.CreateObject("Overview Camera");
        // Clears the highest hill by 25 m and stands back by 45 percent of the depth. For a 200 by
        // 200 map with a peak of 30 that is 55 m up and 90 m back, with a far plane of 400.
        overview.GetTransform().SetPosition(
            center + glm::vec3(0.0f, heights.MaxHeight() + 25.0f, -heights.Size().y * 0.45f));
        overview.GetTransform().LookAt(center);
        overview.AddComponent<Camera>().farClipPlane = std::max(heights.Size().x, heights.Size().y) * 2.0f;
    }
    return added;
}

}  // namespace skirmish::app
