/*
 * Records where an object has been and turns those samples into a line that changes width and
 * colour with age. LateUpdate adds and expires samples and stores the time that CollectPoints uses
 * to work out ages. Samples run from oldest at the front to newest at the back, so expiry only has
 * to look at the front.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish::platform {

void TrailRenderer::ReadFields(FieldReader& fields) {
    fields.Read("time", time);
    fields.Read("minVertexDistance", minVertexDistance);
    fields.Read("startWidth", startWidth);
    fields.Read("endWidth", endWidth);
    fields.Read("startColor", startColor);
    fields.Read("endColor", endColor);
    fields.Read("additive", additive);
}

void TrailRenderer::OnEnable() {
    LineDrawable::OnEnable();
    // A trail re-enabled elsewhere must not draw a streak across the map.
    m_points.clear();
}

void TrailRenderer::LateUpdate() {
    m_now = GetRuntime().FrameTime();
    const glm::vec3 position = GetTransform().Position();
    // An object at rest adds no samples while older ones expire, so its trail shrinks towards it.
    if (m_points.empty() || glm::distance(m_points.back().position, position) >= minVertexDistance)
        m_points.push_back({position, m_now});
    while (!m_points.empty() && m_now - m_points.front().born > time) m_points.pop_front();
    while (m_points.size() > kMaxPoints) m_points.pop_front();
}

void TrailRenderer::CollectPoints(std::vector<LinePoint>& out) const {
    if (m_points.empty() || time <= 0.0f) return;
    // Age sets the blend: with time at 2, a sample 0.5 seconds old gets t = 0.25. The check above
    // keeps this division from meeting a zero time.
    auto point = [&](const glm::vec3& position, double born) {
        // 0 at the object, 1 at the oldest end of the trail.
        const float t = std::clamp(static_cast<float>((m_now - born) / time), 0.0f, 1.0f);
        return LinePoint{position, glm::mix(startWidth, endWidth, t), glm::mix(startColor, endColor, t)};
    };
    for (const Sample& sample : m_points) out.push_back(point(sample.position, sample.born));
    // The head follows the object between samples.
    const glm::vec3 head = GetTransform().Position();
    // Skipped when the object still stands on the newest sample, which would add a segment of
    // almost no length.
    if (glm::distance(head, m_points.back().position) > 1e-4f) out.push_back(point(head, m_now));
}

}  // namespace skirmish::platform
