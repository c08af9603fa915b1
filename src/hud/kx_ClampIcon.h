#pragma once
// An icon over a world point that stays on screen: a point at the side of the view sticks to
// the nearest edge, one behind the camera is not drawn. The death markers over fallen team
// mates use it, with the time their pooled object lives.
#include "platform/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace skirmish {

class kx_ClampIcon : public platform::Component {
public:
    static constexpr float kEdge = 12.0f;
    std::string Icon;
    glm::vec3 Offset{0.0f};
    float size = 50.0f;
    glm::vec4 m_Color{1.0f};

    void SetIcon(const std::string& icon, float iconSize) {
        Icon = icon;
        size = iconSize;
    }
    // Where the marker goes for a point at `screen` (pixels, z its distance in front of the
    // camera) on a screen of `screenSize`; none when the point is behind the camera.
    static std::optional<glm::vec2> Clamped(const glm::vec3& screen, glm::vec2 screenSize);

    void LateUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
