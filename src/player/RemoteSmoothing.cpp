/*
 * Draws a remote body's position and rotation from buffered poses at a render time the caller
 * supplies. Arriving samples go to both smoothers through Receive, while the timeline turns their
 * ages into a delay that Advance adjusts gradually. At each frame Next samples the buffer for a
 * target and limits how far the current value may move towards it. A snap flag lets one call skip
 * that limit.
 */
#include "player/RemoteSmoothing.h"

#include "platform/core/Fields.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace skirmish {

namespace {

std::string Key(const char* prefix, const char* name) {
    return std::string(prefix) + name;
}

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 delta = to - from;
    const float distance = glm::length(delta);
    // The tiny threshold also keeps the division below away from zero when both points coincide.
    if (distance <= maxStep || distance <= 1e-6f) return to;
    return from + delta * (maxStep / distance);
}

float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the dot product just above 1, where acos would give NaN.
    const float dot = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(dot));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = AngleDegrees(from, to);
    if (angle <= maxDegrees || angle <= 1e-4f) return to;
    // Two rotations 30 degrees apart with a limit of 10 give a third of the way.
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

// The prefix is put before each name, so several settings blocks can share one set of fields
// without clashing.
void PositionSyncSettings::Read(platform::FieldReader& fields, const char* prefix) {
    fields.Read(Key(prefix, "Sync"), sync);
    fields.Read(Key(prefix, "Teleport"), teleport);
    fields.Read(Key(prefix, "TeleportDistance"), teleportDistance);
    fields.ReadEnum(Key(prefix, "Interpolation"), interpolation,
                    {{"Off", InterpolationOption::Off},
                     {"FixedSpeed", InterpolationOption::FixedSpeed},
                     {"EstimatedSpeed", InterpolationOption::EstimatedSpeed},
                     {"SynchronizedValues", InterpolationOption::SynchronizedValues},
                     {"Lerp", InterpolationOption::Lerp}});
    fields.Read(Key(prefix, "MoveTowardsSpeed"), moveTowardsSpeed);
    fields.Read(Key(prefix, "LerpSpeed"), lerpSpeed);
    fields.ReadEnum(Key(prefix, "Extrapolation"), extrapolation,
                    {{"Off", ExtrapolationOption::Off},
                     {"SynchronizedValues", ExtrapolationOption::SynchronizedValues},
                     {"EstimatedSpeedAndTurn", ExtrapolationOption::EstimatedSpeedAndTurn},
                     {"FixedSpeed", ExtrapolationOption::FixedSpeed}});
    fields.Read(Key(prefix, "ExtrapolationSpeed"), extrapolationSpeed);
    fields.Read(Key(prefix, "IncludeRoundTripTime"), includeRoundTripTime);
    fields.Read(Key(prefix, "StoredPositions"), storedPositions);
}

void RotationSyncSettings::Read(platform::FieldReader& fields, const char* prefix) {
    fields.Read(Key(prefix, "Sync"), sync);
    fields.ReadEnum(Key(prefix, "Option"), option,
                    {{"Off", RotationSyncOption::Off},
                     {"RotateTowards", RotationSyncOption::RotateTowards},
                     {"Lerp", RotationSyncOption::Lerp}});
    fields.Read(Key(prefix, "RotateTowardsSpeed"), rotateTowardsSpeed);
    fields.Read(Key(prefix, "LerpSpeed"), lerpSpeed);
}

void RemoteTimeline::Configure(double sendInterval, bool includeTravelTime) {
    m_interval = sendInterval;
    m_includeTravel = includeTravelTime;
}

void RemoteTimeline::Arrived(double sentTime, double now) {
    // The two clocks can disagree slightly, so an update that seems to come from the future counts
    // as age zero.
    m_ages[m_nextAge] = std::max(0.0, now - sentTime);
    // The ages form a ring: once it is full, the newest overwrites the oldest, and an old spike in
    // travel time is forgotten.
    m_nextAge = (m_nextAge + 1) % m_ages.size();
    m_ageCount = std::min(m_ageCount + 1, m_ages.size());
    if (!m_started) {
        // The first update sets the delay directly; later changes go through Advance.
        m_started = true;
        m_delay = TargetDelay();
    }
}

double RemoteTimeline::TargetDelay() const {
    double travel = 0.0;
    if (m_includeTravel) {
        for (std::size_t i = 0; i < m_ageCount; ++i) travel = std::max(travel, m_ages[i]);
    }
    // The slowest remembered update decides: an interval of 0.1 s and a worst age of 0.06 s give a
    // delay of 0.16 s.
    return m_interval + travel;
}

void RemoteTimeline::Advance(float dt) {
    if (!m_started) return;
    const double target = TargetDelay();
    // The delay moves by at most a tenth of the time passed, 0.002 s for a step of 0.02 s, so
    // playback does not visibly jump.
    const double drift = 0.1 * dt;
    m_delay += std::clamp(target - m_delay, -drift, drift);
}

PositionSmoother::PositionSmoother(const PositionSyncSettings& settings)
    : m_settings(settings), m_buffer(static_cast<std::size_t>(std::max(settings.storedPositions, 8))) {}

void PositionSmoother::Receive(const MotionSample& sample) {
    // A distance of zero turns off the jump test in the buffer.
    const float teleport = m_settings.teleport ? m_settings.teleportDistance : 0.0f;
    // The flag waits until Next uses it, so a restart between two frames is not lost.
    if (m_buffer.Add(sample, teleport) == RemoteMotionBuffer::Added::Restarted) m_snap = true;
}

glm::vec3 PositionSmoother::Next(const glm::vec3& current, double renderTime, float dt) {
    if (m_buffer.Empty()) return current;
    if (m_settings.interpolation == InterpolationOption::Off) return m_buffer.Newest().position;
    const bool synced = m_settings.interpolation == InterpolationOption::SynchronizedValues ||
                        m_settings.extrapolation == ExtrapolationOption::SynchronizedValues;
    const double ahead = m_settings.extrapolation == ExtrapolationOption::Off ? 0.0 : kMaxExtrapolation;
    // The buffer was found non-empty above, so the optional holds a pose.
    MotionPose pose =
        *m_buffer.Sample(renderTime, ahead,
                         synced ? RemoteMotionBuffer::Curve::Velocities : RemoteMotionBuffer::Curve::Linear);
    if (pose.extrapolated && m_settings.extrapolation == ExtrapolationOption::FixedSpeed) {
        const glm::vec3& last = m_buffer.Newest().position;
        const auto seconds = static_cast<float>(std::min(renderTime - m_buffer.Newest().time, ahead));
        // Keeps the direction of the guess but caps its length: at 2 metres a second and 0.1 s
        // past the newest pose, it lies at most 0.2 m away.
        pose.position = MoveTowards(last, pose.position, m_settings.extrapolationSpeed * seconds);
    }
    // This compares the drawn body with its target, so it also catches a copy left far behind
    // without a restart of the buffer.
    const bool far =
        m_settings.teleport && glm::distance(current, pose.position) > m_settings.teleportDistance;
    if (m_snap || far) {
        m_snap = false;
        return pose.position;
    }
    switch (m_settings.interpolation) {
        case InterpolationOption::FixedSpeed:
            return MoveTowards(current, pose.position, m_settings.moveTowardsSpeed * dt);
        case InterpolationOption::Lerp:
            // The cap at 1 stops a long frame from overshooting the target.
            return glm::mix(current, pose.position, std::min(1.0f, m_settings.lerpSpeed * dt));
        // At an owner speed of 4 and a step of 0.02 s the limit is (4 * 1.25 + 1) * 0.02, or 0.12
        // m.
        default:
            // The path itself, but never faster than the owner moved (plus a little to catch
            // up after a guess past the newest update went wrong): no visible jumps.
            return MoveTowards(current, pose.position, (pose.speed * 1.25f + 1.0f) * dt);
    }
}

RotationSmoother::RotationSmoother(const RotationSyncSettings& settings)
    : m_settings(settings), m_buffer(8) {}

void RotationSmoother::Receive(const MotionSample& sample) {
    // No teleport distance is passed, so a jump in position does not clear the stored rotations.
    m_buffer.Add(sample);
}

glm::quat RotationSmoother::Next(const glm::quat& current, double renderTime, float dt) {
    if (m_buffer.Empty()) return current;
    if (m_settings.option == RotationSyncOption::Off) return m_buffer.Newest().rotation;
    // Zero extrapolation holds the newest rotation once the render time has passed it.
    const glm::quat target = m_buffer.Sample(renderTime, 0.0)->rotation;
    const float turned = AngleDegrees(m_lastTarget, target);
    // Updated before the snap returns, so the next call measures its turn from this target.
    m_lastTarget = target;
    if (m_snap) {
        m_snap = false;
        return target;
    }
    if (m_settings.option == RotationSyncOption::Lerp)
        return glm::slerp(current, target, std::min(1.0f, m_settings.lerpSpeed * dt));
    // At the set rate, or as fast as the owner turned when that was faster.
    const float rate = std::max(m_settings.rotateTowardsSpeed, dt > 0.0f ? turned / dt * 1.25f : 0.0f);
    // A target that turned 6 degrees in 0.02 s gives 375 degrees a second with the margin, so this
    // step may cover 7.5 degrees unless the set rate is higher.
    return RotateTowards(current, target, rate * dt);
}

}  // namespace skirmish
