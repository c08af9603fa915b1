/*
 * Keeps poses sorted by time, with no two at the same time, and answers queries for a pose at a
 * given moment. Add upholds that order, and Sample relies on it to search by bisection and to
 * divide by the gap between neighbours. Sample then picks one of three paths: the oldest pose as
 * it stands, Between for a time inside the range, or Beyond past the newest.
 */
#include "player/RemoteMotionBuffer.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {

RemoteMotionBuffer::Added RemoteMotionBuffer::Add(const MotionSample& sample, float teleportDistance) {
    if (m_samples.empty()) {
        m_samples.push_back(sample);
        return Added::Stored;
    }
    if (sample.time < m_samples.front().time) return Added::Stale;
    // Finds the first pose not earlier than the sample, which is also the place to insert it, so
    // updates arriving out of order still end up sorted.
    auto at = std::lower_bound(m_samples.begin(), m_samples.end(), sample.time,
                               [](const MotionSample& s, double t) { return s.time < t; });
    if (at != m_samples.end() && at->time == sample.time) return Added::Stale;
    const MotionSample& neighbour = at == m_samples.begin() ? *at : *(at - 1);
    if (teleportDistance > 0.0f && glm::distance(neighbour.position, sample.position) > teleportDistance) {
        // A late pose from before a jump is of no use; a new one after it starts the path again.
        if (at != m_samples.end()) return Added::Stale;
        // Poses from before the jump must go, or the copy would be drawn sliding across the gap.
        m_samples.clear();
        m_samples.push_back(sample);
        return Added::Restarted;
    }
    m_samples.insert(at, sample);
    while (m_samples.size() > m_capacity) m_samples.pop_front();
    return Added::Stored;
}

std::optional<MotionPose> RemoteMotionBuffer::Sample(double time, double maxExtrapolation,
                                                     Curve curve) const {
    if (m_samples.empty()) return std::nullopt;
    maxExtrapolation = std::max(0.0, maxExtrapolation);
    if (time <= m_samples.front().time) {
        const MotionSample& first = m_samples.front();
        return MotionPose{first.position, first.rotation, glm::length(first.velocity), false};
    }
    if (time >= m_samples.back().time) {
        MotionPose pose = Beyond(time, maxExtrapolation);
        // The velocity curve replaces the estimated position with one led by the owner's own
        // velocity, which works even with a single pose stored.
        if (curve == Curve::Velocities) {
            const MotionSample& last = m_samples.back();
            const auto ahead = static_cast<float>(std::min(time - last.time, maxExtrapolation));
            pose.position = last.position + last.velocity * ahead;
            pose.speed = glm::length(last.velocity);
        }
        return pose;
    }
    // The time lies strictly between the oldest and newest here, so b is neither the first element
    // nor the end, and b - 1 exists.
    auto b = std::lower_bound(m_samples.begin(), m_samples.end(), time,
                              [](const MotionSample& s, double t) { return s.time < t; });
    return Between(*(b - 1), *b, time, curve);
}

MotionPose RemoteMotionBuffer::Between(const MotionSample& a, const MotionSample& b, double time,
                                       Curve curve) const {
    const auto span = static_cast<float>(b.time - a.time);
    // The subtraction is done in double before narrowing, as a large clock value would lose its
    // fractions in a float. Poses at 10.0 and 10.1 sampled at 10.05 give 0.5.
    const auto u = static_cast<float>((time - a.time) / (b.time - a.time));
    MotionPose pose;
    pose.rotation = glm::slerp(a.rotation, b.rotation, u);
    const float travelled = glm::distance(a.position, b.position) / span;
    if (curve == Curve::Linear) {
        pose.position = glm::mix(a.position, b.position, u);
        pose.speed = travelled;
        return pose;
    }
    // Cubic Hermite through both poses with the owner's velocities as tangents.
    const float u2 = u * u, u3 = u2 * u;
    pose.position = (2 * u3 - 3 * u2 + 1) * a.position + (u3 - 2 * u2 + u) * span * a.velocity +
                    (-2 * u3 + 3 * u2) * b.position + (u3 - u2) * span * b.velocity;
    // Takes the largest of the three because the speed serves as a limit for the copy, which must
    // be able to keep up with the curve.
    pose.speed = std::max({travelled, glm::length(a.velocity), glm::length(b.velocity)});
    return pose;
}

MotionPose RemoteMotionBuffer::Beyond(double time, double maxExtrapolation) const {
    const MotionSample& last = m_samples.back();
    MotionPose pose{last.position, last.rotation, glm::length(last.velocity), time > last.time};
    // One pose alone gives no motion to continue, so the copy stays at it.
    if (m_samples.size() < 2 || maxExtrapolation <= 0.0) return pose;
    const MotionSample& before = m_samples[m_samples.size() - 2];
    const glm::vec3 velocity =
        (last.position - before.position) / static_cast<float>(last.time - before.time);
    // Poses at x 1.0 and 1.5 taken 0.1 s apart give 5 metres a second; asked 0.3 s ahead with a
    // limit of 0.2, the result is x 2.5.
    const auto ahead = static_cast<float>(std::min(time - last.time, maxExtrapolation));
    pose.position = last.position + velocity * ahead;
    pose.speed = std::max(pose.speed, glm::length(velocity));
    return pose;
}

}  // namespace skirmish
