/*
 * Builds view and projection matrices from a camera's fields and transform, and converts between
 * world points and screen pixels. Enabled cameras sit in the runtime's RenderRegistry, and the
 * lookups by tag or depth choose from that list alone. Both pixel conversions take size and aspect
 * from the runtime's Screen, so they are inverse to each other only while that size and the field
 * of view stay the same.
 */
#include "platform/render/Camera.h"

#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/RenderRegistry.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace skirmish::platform {

void Camera::ReadFields(FieldReader& fields) {
    fields.Read("fieldOfView", fieldOfView);
    fields.Read("nearClipPlane", nearClipPlane);
    fields.Read("farClipPlane", farClipPlane);
    fields.Read("depth", depth);
    fields.ReadEnum("clearFlags", clearFlags,
                    {{"Skybox", CameraClear::Skybox},
                     {"SolidColor", CameraClear::SolidColor},
                     {"Depth", CameraClear::Depth},
                     {"Nothing", CameraClear::Nothing}});
    fields.Read("backgroundColor", backgroundColor);
    // Read as a signed int so that -1 in the data becomes 0xFFFFFFFF, every layer. Without the key
    // the current mask stays.
    int mask = -1;
    if (fields.Has("cullingMask")) {
        fields.Read("cullingMask", mask);
        cullingMask = static_cast<std::uint32_t>(mask);
    }
    // The projection needs a half angle whose tangent is positive and finite; at 180 degrees it
    // would blow up.
    fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    // The near plane is corrected first because the far plane is checked against it: near -1 and
    // far 0.005 become 0.01 and 1.01.
    if (nearClipPlane <= 0.0f) nearClipPlane = 0.01f;
    if (farClipPlane <= nearClipPlane) farClipPlane = nearClipPlane + 1.0f;
}

void Camera::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).cameras, this);
}
void Camera::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).cameras, this);
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale never distorts the view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Left-handed to match the view space, with clip depth from -1 to 1 as OpenGL expects by
    // default.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearClipPlane,
                                 farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Screen& screen = Screen::Of(GetRuntime());
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(screen.Aspect()) * view;
    // Behind the camera the division mirrors the point; keep the mirrored x, y (as engines do)
    // and report the negative distance so callers can hide it.
    const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    const glm::vec2 ndc(clip.x / w, clip.y / w);
    // Maps -1..1 to pixels: on a 1920 wide screen, x = 0.5 lands at 1440.
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(screen.Width()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(screen.Height()), view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screenPoint) const {
    const Screen& screen = Screen::Of(GetRuntime());
    const glm::vec2 ndc(screenPoint.x / static_cast<float>(screen.Width()) * 2.0f - 1.0f,
                        screenPoint.y / static_cast<float>(screen.Height()) * 2.0f - 1.0f);
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point on the plane one unit ahead: with a 90 degree field of view tanHalf is 1, so the top
    // edge gives y = 1. The ray starts at the camera itself, not on the near plane.
    const glm::vec3 local(ndc.x * tanHalf * screen.Aspect(), ndc.y * tanHalf, 1.0f);
    const Transform& t = GetTransform();
    return {t.Position(), glm::normalize(t.Rotation() * local)};
}

bool Camera::Sees(int layer) const {
    return (cullingMask & LayerBit(layer)) != 0;
}

Camera* Camera::Main(Runtime& runtime) {
    const auto& cameras = RenderRegistry::Of(runtime).cameras;
    for (Camera* camera : cameras) {
        if (camera->Object().CompareTag("MainCamera")) return camera;
    }
    const auto sorted = AllByDepth(runtime);
    return sorted.empty() ? nullptr : sorted.front();
}

std::vector<Camera*> Camera::AllByDepth(Runtime& runtime) {
    // Sorts a copy, so the registry keeps its own order, which Main relies on when it looks for
    // the first tagged camera.
    std::vector<Camera*> sorted = RenderRegistry::Of(runtime).cameras;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return sorted;
}

}  // namespace skirmish::platform
