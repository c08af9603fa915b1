#pragma once
// The sun and the scene-wide look: ambient light, fog, sky and team colours.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace skirmish::platform {

// Shines along its object's forward (+Z).
class DirectionalLight : public Component {
public:
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;
};

enum class FogMode { Off, Linear, Exponential };

class RenderSettings : public Component {
public:
    glm::vec3 ambientColor{0.38f, 0.42f, 0.50f};  // from the sky, on faces turned up
    glm::vec3 groundColor{0.26f, 0.24f, 0.20f};   // bounced off the ground, on faces turned down
    FogMode fogMode = FogMode::Linear;
    glm::vec3 fogColor{0.62f, 0.70f, 0.78f};
    float fogStart = 60.0f;
    float fogEnd = 300.0f;
    float fogDensity = 0.01f;
    glm::vec4 skyColor{0.55f, 0.68f, 0.85f, 1.0f};
    // Index 0 is unused: team 0 means "no team".
    std::array<glm::vec4, 4> teamColors{glm::vec4(1.0f), glm::vec4(0.20f, 0.45f, 0.95f, 1.0f),
                                        glm::vec4(0.90f, 0.25f, 0.20f, 1.0f), glm::vec4(1.0f)};

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace skirmish::platform
