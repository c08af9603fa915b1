#pragma once
// The last few poses of a remote body, stamped with the owner's synchronised clock when it
// wrote them. A copy is drawn a little in the past, between two poses it already has, so late
// and lost updates do not show; past the newest pose it runs on along the last motion for a
// short while only, and a pose too far from the last one (a respawn) starts afresh.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <deque>
#include <optional>

namespace skirmish {

struct MotionSample {
    double time = 0.0;  // the owner's synchronised clock when it wrote the pose
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};  // what the owner says; used by the synchronised-values curve
};

struct MotionPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Speed of the motion at that time (metres a second), for the copy's speed limit.
    float speed = 0.0f;
    bool extrapolated = false;
};

class RemoteMotionBuffer {
public:
    enum class Added { Stored, Stale, Restarted };
    enum class Curve { Linear, Velocities };

    explicit RemoteMotionBuffer(std::size_t capacity = 8) : m_capacity(capacity < 2 ? 2 : capacity) {}

    // A pose older than every one kept, or one of a time already held, is stale; one farther
    // than `teleportDistance` (when positive) from its neighbour in time restarts the buffer.
    Added Add(const MotionSample& sample, float teleportDistance = 0.0f);
    // The pose at `time`: between the two poses around it, the oldest before them all, and
    // past the newest moved on along its motion for at most `maxExtrapolation` seconds.
    std::optional<MotionPose> Sample(double time, double maxExtrapolation, Curve curve = Curve::Linear) const;

    bool Empty() const { return m_samples.empty(); }
    std::size_t Size() const { return m_samples.size(); }
    const MotionSample& Newest() const { return m_samples.back(); }
    const MotionSample& Oldest() const { return m_samples.front(); }
    void Clear() { m_samples.clear(); }

private:
    MotionPose Between(const MotionSample& a, const MotionSample& b, double time, Curve curve) const;
    MotionPose Beyond(double time, double maxExtrapolation) const;

    std::size_t m_capacity;
    std::deque<MotionSample> m_samples;  // oldest first
};

}  // namespace skirmish
