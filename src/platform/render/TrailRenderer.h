#pragma once
// The path its object travelled over the last `time` seconds, thinning and fading towards the
// tail: grenades in flight, a fast streak behind a projectile.
#include "platform/render/LineRenderer.h"

#include <deque>

namespace skirmish::platform {

class TrailRenderer : public LineDrawable {
public:
    static constexpr std::size_t kMaxPoints = 256;

    float time = 0.4f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.08f;  // at the object
    float endWidth = 0.0f;     // at the tail
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void LateUpdate() override;
    void CollectPoints(std::vector<LinePoint>& out) const override;
    void Clear() { m_points.clear(); }
    std::size_t PointCount() const { return m_points.size(); }

private:
    struct Sample {
        glm::vec3 position;
        double born;
    };
    std::deque<Sample> m_points;
    double m_now = 0.0;
};

}  // namespace skirmish::platform
