#pragma once
// Ribbons that face the camera: a polyline given by code (LineRenderer), the path an object has
// just travelled (TrailRenderer) and a bullet's streak (Tracer) all hand the renderer the same
// list of points with a width and a colour each.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace skirmish::platform {

struct LinePoint {
    glm::vec3 position{0.0f};  // world
    float width = 0.05f;
    glm::vec4 color{1.0f};
};

class LineDrawable : public Component {
public:
    bool additive = true;  // glowing streaks add light; smoke-like trails blend

    void OnEnable() override;
    void OnDisable() override;
    // The strip to draw this frame, in world space; fewer than two points draw nothing.
    virtual void CollectPoints(std::vector<LinePoint>& out) const = 0;
};

class LineRenderer : public LineDrawable {
public:
    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;  // otherwise the points move with the object
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};

    void ReadFields(FieldReader& fields) override;
    void CollectPoints(std::vector<LinePoint>& out) const override;
};

}  // namespace skirmish::platform
