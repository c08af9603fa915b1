/*
 * Builds a playable test range entirely in code: terrain, crates, a beacon, a sun, a banner and a
 * camera turned by dragging. One height formula fills the terrain grid and also sets the heights
 * of the crates, beacon and camera, so changing it moves them all together. The formula works from
 * the terrain's corner while objects are placed around the world origin, so callers add half the
 * range's size first. Once the scene runs, DragLook reads touches and keys each frame and writes
 * the camera's rotation and position.
 */
#include "TestScene.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace skirmish::app {

using namespace platform;

namespace {

// In the terrain's own coordinates, which start at the range's corner.
float HillHeight(float x, float z) {
    // Heights stay between -1.5 and 9.5: the waves add at most 4 + 1.5 to the offset of 4, and
    // take away at most as much.
    return 4.0f * std::sin(x * 0.045f) * std::cos(z * 0.038f) + 1.5f * std::sin(x * 0.13f + z * 0.09f) + 4.0f;
}

}  // namespace

// World (0, 0) becomes (100, 100) in the formula, the middle of the terrain. The result is the
// formula's own value, which the grid holds only at its sample points.
float TestRangeHeight(float x, float z) {
    return HillHeight(x + kTestRangeSize * 0.5f, z + kTestRangeSize * 0.5f);
}

HeightGrid TestRangeHills() {
    HeightGrid grid;
    grid.resolution = 129;
    grid.size = {kTestRangeSize, kTestRangeSize};
    grid.samples.resize(static_cast<std::size_t>(grid.resolution) * grid.resolution);
    // 129 samples span 128 gaps, so the step is 200 / 128 = 1.5625 m and the last sample falls
    // exactly on the far edge.
    const float step = kTestRangeSize / static_cast<float>(grid.resolution - 1);
    for (int z = 0; z < grid.resolution; ++z) {
        for (int x = 0; x < grid.resolution; ++x) {
            // Rows run along x, one after another in z: x = 3, z = 2 is stored at 2 * 129 + 3 =
            // 261.
            grid.samples[static_cast<std::size_t>(z) * grid.resolution + x] =
                HillHeight(static_cast<float>(x) * step, static_cast<float>(z) * step);
        }
    }
    return grid;
}

namespace {

void AddBox(Scene& scene, const glm::vec3& position, const glm::vec3& size, int team, float yaw) {
    auto& object = scene.CreateObject("Crate");
    // Terrain local coordinates start at -half the size.
    const float ground = HillHeight(position.x + kTestRangeSize * 0.5f, position.z + kTestRangeSize * 0.5f);
    // The height in the given position is ignored. Sinking the box 0.3 m keeps its downhill edge
    // from hanging over a slope; a 1 m box has its centre 0.2 m above the ground.
    object.GetTransform().SetPosition({position.x, ground + size.y * 0.5f - 0.3f, position.z});
    object.GetTransform().SetEulerAngles({0, yaw, 0});
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.size = size;
    renderer.team = team;
    renderer.color = {0.55f, 0.45f, 0.35f, 1.0f};
}

void BuildHud(Scene& scene) {
    auto& root = scene.CreateObject("Hud");
    root.AddComponent<Canvas>();
    auto& banner = scene.CreateObject("Banner", &root.GetTransform());
    auto& rect = banner.AddComponent<UiRect>();
    // Anchored to both top corners with no extra width, the banner follows the screen's width; the
    // pivot on its top edge makes its 56 units of height hang downwards.
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = {0.0f, 56.0f};
    banner.AddComponent<Image>().color = {0.05f, 0.07f, 0.10f, 0.65f};
    auto& title = scene.CreateObject("Title", &banner.GetTransform());
    title.AddComponent<UiRect>().Stretch();
    auto& text = title.AddComponent<Text>();
    text.fontSize = 26;
    text.alignment = TextAlignment::MiddleCenter;
    text.SetText("<b>SKIRMISH</b>  <color=#9FB4C8FF>test range: drag to look, WASD to move</color>");
}

}  // namespace

// Takes over the angles the scene gave the camera, since Update overwrites the rotation every
// frame. A pitch reported as 350 becomes -10; left as it was, the first drag would clamp it to 85.
void DragLook::Start() {
    const glm::vec3 euler = GetTransform().EulerAngles();
    m_yaw = euler.y;
    m_pitch = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
}

void DragLook::Update() {
    const Input& input = Input::Of(GetRuntime());
    if (input.TouchCount() > 0) {
        const Touch touch = input.GetTouch(0);
        if (touch.phase == TouchPhase::Moved) {
            // Dragging right turns right; dragging up looks up (screen y grows upwards).
            m_yaw += touch.deltaPosition.x * degreesPerPixel;
            // Positive pitch looks down, hence the minus: 100 pixels upwards at 0.15 degrees each
            // lowers the pitch by 15. The limits stop short of straight up and down, where yaw
            // would turn into roll.
            m_pitch = std::clamp(m_pitch - touch.deltaPosition.y * degreesPerPixel, -85.0f, 85.0f);
        }
    }
    // Written before the move, so that the step below follows this frame's heading.
    GetTransform().SetEulerAngles({m_pitch, m_yaw, 0.0f});
    glm::vec3 move(0.0f);
    if (input.GetKey(SDLK_w) || input.GetKey(SDLK_UP)) move.z += 1.0f;
    if (input.GetKey(SDLK_s) || input.GetKey(SDLK_DOWN)) move.z -= 1.0f;
    if (input.GetKey(SDLK_d) || input.GetKey(SDLK_RIGHT)) move.x += 1.0f;
    if (input.GetKey(SDLK_a) || input.GetKey(SDLK_LEFT)) move.x -= 1.0f;
    // Opposite keys cancel to zero and skip the move. The step is along the camera's own axes, so
    // W also climbs or sinks with the pitch.
    if (move != glm::vec3(0.0f))
        GetTransform().Translate(move * moveSpeed * GetRuntime().DeltaTime(), Space::Self);
}

void BuildTestScene(Runtime& runtime) {
    Scene& scene = runtime.GetScene();
    scene.SetName("TestRange");
    scene.CreateObject("RenderSettings").AddComponent<RenderSettings>();
    auto& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sun.AddComponent<DirectionalLight>();

    auto& terrain = scene.CreateObject("Terrain");
    terrain.GetTransform().SetPosition({-kTestRangeSize * 0.5f, 0.0f, -kTestRangeSize * 0.5f});
    terrain.AddComponent<TerrainRenderer>().SetHeights(TestRangeHills());

    const int teams[] = {1, 2, 0};
    // The crates spiral outwards from 12 m to 12 + 23 * 2.2 = 62.6 m, well inside the 100 m
    // half-width. Sizes cycle through 1, 1.6, 2.2 and 2.8 m.
    for (int i = 0; i < 24; ++i) {
        const float angle = static_cast<float>(i) * 0.55f;
        const float radius = 12.0f + static_cast<float>(i) * 2.2f;
        const float size = 1.0f + static_cast<float>(i % 4) * 0.6f;
        AddBox(scene, {std::cos(angle) * radius, 0.0f, std::sin(angle) * radius}, glm::vec3(size),
               teams[i % 3], static_cast<float>(i) * 17.0f);
    }
    auto& ball = scene.CreateObject("Beacon");
    ball.GetTransform().SetPosition(
        {0.0f, HillHeight(kTestRangeSize * 0.5f, kTestRangeSize * 0.5f) + 1.0f, 8.0f});
    auto& ballRenderer = ball.AddComponent<MeshRenderer>();
    ballRenderer.shape = MeshShape::Sphere;
    ballRenderer.color = {0.95f, 0.8f, 0.2f, 1.0f};
    auto& hum = ball.AddComponent<AudioSource>();
    hum.clip = "beep";
    hum.volume = 0.0f;  // present, so the placed-sound path runs, but quiet in the test range

    auto& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.GetTransform().SetPosition(
        {0.0f, HillHeight(kTestRangeSize * 0.5f, kTestRangeSize * 0.5f) + 3.0f, -6.0f});
    // Set before DragLook is added, because its Start reads these angles. The beacon is 14 m ahead
    // and 2 m lower, about 8 degrees down, so it begins near the middle of the view.
    cameraObject.GetTransform().SetEulerAngles({10.0f, 0.0f, 0.0f});
    cameraObject.AddComponent<Camera>().farClipPlane = 400.0f;
    cameraObject.AddComponent<AudioListener>();
    cameraObject.AddComponent<DragLook>();
    BuildHud(scene);
}

}  // namespace skirmish::app
