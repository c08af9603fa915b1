#pragma once
// A camera: what it sees (layers), how (field of view, clip planes) and in which order it draws
// (depth: lower first). A weapon camera has a higher depth, clears only depth and sees only the
// weapon layer, so the gun is drawn over the world and never sinks into walls.
#include "platform/core/Component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace skirmish::platform {

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    CameraClear clearFlags = CameraClear::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // World to view: the camera looks along its +Z with +Y up (a left-handed view space).
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Screen point in pixels (lower-left origin) and, in z, the distance in front of the
    // camera; z is negative for points behind it. Uses the runtime's screen size.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    bool Sees(int layer) const;

    // The first enabled camera tagged "MainCamera", else the live camera of lowest depth.
    static Camera* Main(Runtime& runtime);
    // Live cameras ordered by depth (stable for equal depths).
    static std::vector<Camera*> AllByDepth(Runtime& runtime);
};

}  // namespace skirmish::platform
