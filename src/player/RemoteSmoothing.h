#pragma once
// How a remote copy's body follows its owner: the settings of position and rotation (set on
// the player's template, the same on every client, since they decide what the stream holds),
// when to draw the copy, and the two controllers that move it.
#include "player/RemoteMotionBuffer.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace skirmish {

namespace platform {
class FieldReader;
}

enum class InterpolationOption { Off, FixedSpeed, EstimatedSpeed, SynchronizedValues, Lerp };
enum class ExtrapolationOption { Off, SynchronizedValues, EstimatedSpeedAndTurn, FixedSpeed };
enum class RotationSyncOption { Off, RotateTowards, Lerp };

struct PositionSyncSettings {
    bool sync = false;
    bool teleport = true;
    float teleportDistance = 3.0f;
    InterpolationOption interpolation = InterpolationOption::EstimatedSpeed;
    float moveTowardsSpeed = 1.0f;
    float lerpSpeed = 1.0f;
    ExtrapolationOption extrapolation = ExtrapolationOption::Off;
    float extrapolationSpeed = 1.0f;
    bool includeRoundTripTime = true;
    int storedPositions = 1;

    // The owner streams its speed and turn speed too (item 1a of the stream).
    bool StreamsSynchronizedValues() const {
        return sync && (interpolation == InterpolationOption::SynchronizedValues ||
                        extrapolation == ExtrapolationOption::SynchronizedValues);
    }
    void Read(platform::FieldReader& fields, const char* prefix);
};

struct RotationSyncSettings {
    bool sync = false;
    RotationSyncOption option = RotationSyncOption::RotateTowards;
    float rotateTowardsSpeed = 180.0f;  // degrees a second
    float lerpSpeed = 5.0f;
    void Read(platform::FieldReader& fields, const char* prefix);
};

// When a remote copy is drawn: one send interval behind the newest update it could have, plus
// the updates' travel time when the settings ask for it. The travel time is the longest of the
// last updates' ages, so jitter is covered; the drawing clock drifts towards a new delay at a
// tenth of real time and never jumps.
class RemoteTimeline {
public:
    void Configure(double sendInterval, bool includeTravelTime);
    void Arrived(double sentTime, double now);
    void Advance(float dt);
    double RenderTime(double now) const { return now - m_delay; }
    double Delay() const { return m_delay; }
    double TargetDelay() const;

private:
    double m_interval = 0.05;
    bool m_includeTravel = true;
    std::array<double, 32> m_ages{};
    std::size_t m_ageCount = 0;
    std::size_t m_nextAge = 0;
    double m_delay = 0.0;
    bool m_started = false;
};

class PositionSmoother {
public:
    // Past the newest update a body runs on for this long at most, then waits.
    static constexpr double kMaxExtrapolation = 0.25;

    explicit PositionSmoother(const PositionSyncSettings& settings = {});
    void Receive(const MotionSample& sample);
    // The body's next position from where it is now, drawn at `renderTime`.
    glm::vec3 Next(const glm::vec3& current, double renderTime, float dt);
    bool HasTarget() const { return !m_buffer.Empty(); }
    const RemoteMotionBuffer& Buffer() const { return m_buffer; }

    // The owner's side: what SetSynchronizedValues gave, streamed as item 1a.
    glm::vec3 SyncedSpeed{0.0f};
    float SyncedTurnSpeed = 0.0f;

private:
    PositionSyncSettings m_settings;
    RemoteMotionBuffer m_buffer;
    bool m_snap = true;
};

class RotationSmoother {
public:
    explicit RotationSmoother(const RotationSyncSettings& settings = {});
    void Receive(const MotionSample& sample);
    glm::quat Next(const glm::quat& current, double renderTime, float dt);

private:
    RotationSyncSettings m_settings;
    RemoteMotionBuffer m_buffer;
    glm::quat m_lastTarget{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_snap = true;
};

}  // namespace skirmish
