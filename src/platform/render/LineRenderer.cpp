/*
 * Keeps line components listed in the render registry while they are enabled, and turns a stored
 * polyline into world-space points with blended width and colour.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

#include <glm/common.hpp>

namespace skirmish::platform {

void LineDrawable::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).lines, this);
}

void LineDrawable::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).lines, this);
}

void LineRenderer::ReadFields(FieldReader& fields) {
    // Without a "positions" field the current points stay as they are; with one they are replaced,
    // not extended.
    if (const nlohmann::json* list = fields.Raw("positions")) {
        positions.clear();
        for (const auto& point : *list) {
            if (!point.is_array() || point.size() != 3 || !point[0].is_number() || !point[1].is_number() ||
                !point[2].is_number())
                return fields.Fail("positions", "expected [[x, y, z], ...]");
            positions.emplace_back(point[0].get<float>(), point[1].get<float>(), point[2].get<float>());
        }
    }
    fields.Read("useWorldSpace", useWorldSpace);
    fields.Read("startWidth", startWidth);
    fields.Read("endWidth", endWidth);
    fields.Read("startColor", startColor);
    fields.Read("endColor", endColor);
    fields.Read("additive", additive);
}

// Appends to `out` without clearing it. At least two points are required, which also keeps `last`
// from being zero in the division.
void LineRenderer::CollectPoints(std::vector<LinePoint>& out) const {
    if (positions.size() < 2) return;
    const float last = static_cast<float>(positions.size() - 1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Blends by index, not by distance: with 5 points, point 1 gets t = 0.25, so widths from
        // 0.1 to 0.3 give 0.15 there.
        const float t = static_cast<float>(i) / last;
        const glm::vec3 world = useWorldSpace ? positions[i] : GetTransform().TransformPoint(positions[i]);
        out.push_back({world, glm::mix(startWidth, endWidth, t), glm::mix(startColor, endColor, t)});
    }
}

}  // namespace skirmish::platform
