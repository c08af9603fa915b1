/*
 * Moves a streak along a straight path and hands its two ends to the line drawing. Fire sets the
 * path, Update advances it each frame, and CollectPoints derives head and tail from the distance
 * travelled. Fire must come before the first Update, since a zero distance counts as arrived and
 * destroys the object.
 */
#include "platform/render/Tracer.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish::platform {

void Tracer::ReadFields(FieldReader& fields) {
    fields.Read("speed", speed);
    fields.Read("length", length);
    fields.Read("width", width);
    fields.Read("headColor", headColor);
    fields.Read("tailColor", tailColor);
    fields.Read("additive", additive);
}

void Tracer::Fire(const glm::vec3& from, const glm::vec3& to) {
    m_from = from;
    const glm::vec3 path = to - from;
    m_distance = glm::length(path);
    m_direction = m_distance > 1e-4f ? path / m_distance : glm::vec3(0.0f, 0.0f, 1.0f);
    m_travelled = 0.0f;
}

bool Tracer::Advance(float dt) {
    // The floor of 1 on speed ensures that the streak arrives, and a negative dt cannot pull it
    // back.
    m_travelled += std::max(speed, 1.0f) * std::max(dt, 0.0f);
    return Flying();
}

void Tracer::Update() {
    if (!Advance(GetRuntime().DeltaTime()) && !IsBeingDestroyed()) GetScene().Destroy(Object());
}

void Tracer::CollectPoints(std::vector<LinePoint>& out) const {
    if (!Flying()) return;
    // The head stops at the target while the tail catches up.
    const float head = std::min(m_travelled, m_distance);
    // With length 3 and distance 10, a travel of 11 puts the tail at 8 and the head at 10.
    const float tail = std::clamp(m_travelled - length, 0.0f, m_distance);
    if (head - tail < 1e-3f) return;
    out.push_back({m_from + m_direction * tail, width * 0.5f, tailColor});
    out.push_back({m_from + m_direction * head, width, headColor});
}

}  // namespace skirmish::platform
