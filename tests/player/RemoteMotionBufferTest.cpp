// The buffer a remote body is drawn from, and the controller that moves the body along it:
// updates on time, late, lost, out of order and after a jump.
#include "player/RemoteMotionBuffer.h"
#include "player/RemoteSmoothing.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace skirmish {
namespace {

// A body walking along +x at 4 m/s, stamped every 50 ms.
MotionSample Walk(double time) {
    // Position is derived from the stamp, so x is 4 * time at any moment: 0.2 at 0.05 s, 0.3 at
    // 0.075 s. The velocity agrees with it, so blending between poses and running on past the last
    // one both land on that line.
    return {time, glm::vec3(static_cast<float>(time) * 4.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0),
            glm::vec3(4.0f, 0.0f, 0.0f)};
}

// One stream of arrivals and the single draw made from it; extrapolated says whether that draw
// lies past the newest pose.
struct BufferCase {
    std::string name;
    std::vector<MotionSample> arrivals;  // in arrival order
    double drawnAt;
    float expectedX;
    bool extrapolated;
};

TEST(RemoteMotionBuffer, DrawsTheBodyBetweenThePosesItHasAndRunsOnBrieflyPastThem) {
    // Walking on would put the body at x = 0.6 at this stamp, so 40 is a jump of more than 39 m.
    const MotionSample jumped{0.15, glm::vec3(40.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0), glm::vec3(0.0f)};
    // Late: 0.05 s past the newest pose at x = 0.2 adds 0.05 * 4 and gives 0.4. Very late: the
    // run-on stops after 0.25 s, so x stays at 0.2 + 1.0 = 1.2 although the draw is almost two
    // seconds past.
    const std::vector<BufferCase> cases = {
        {"on time, between two poses", {Walk(0.0), Walk(0.05), Walk(0.1)}, 0.075, 0.3f, false},
        {"late: past the newest it runs on", {Walk(0.0), Walk(0.05)}, 0.1, 0.4f, true},
        {"very late: it runs on for a while only", {Walk(0.0), Walk(0.05)}, 2.0, 0.2f + 0.25f * 4.0f, true},
        {"lost: across the gap", {Walk(0.0), Walk(0.15)}, 0.1, 0.4f, false},
        {"reordered: a late pose falls in place", {Walk(0.0), Walk(0.1), Walk(0.05)}, 0.075, 0.3f, false},
        {"duplicate: no effect", {Walk(0.0), Walk(0.1), Walk(0.1)}, 0.05, 0.2f, false},
        {"before every pose: the oldest", {Walk(0.1), Walk(0.15)}, 0.0, 0.4f, false},
        {"jump: starts afresh at the new place",
         {Walk(0.0), Walk(0.05), Walk(0.1), jumped},
         0.12,
         40.0f,
         false},
        {"a late pose from before the jump is dropped", {Walk(0.0), jumped, Walk(0.1)}, 0.12, 40.0f, false},
    };
    for (const BufferCase& c : cases) {
        RemoteMotionBuffer buffer(8);
        // The 3 m limit tells a jump from a step. The widest walking gap here is 0.6 m, between
        // stamps 0.0 and 0.15, so a lost update does not empty the buffer.
        for (const MotionSample& s : c.arrivals) buffer.Add(s, 3.0f);
        auto pose = buffer.Sample(c.drawnAt, PositionSmoother::kMaxExtrapolation);
        ASSERT_TRUE(pose) << c.name;
        EXPECT_NEAR(pose->position.x, c.expectedX, 1e-4f) << c.name;
        EXPECT_EQ(pose->extrapolated, c.extrapolated) << c.name;
    }
}

TEST(RemoteMotionBuffer, KeepsItsCapacityAndNothingOlderThanItHolds) {
    RemoteMotionBuffer buffer(4);
    // Ten poses go into four places, so those stamped 0.30, 0.35, 0.40 and 0.45 remain. The pose
    // for 0.1 offered below is older than all of them and is turned away.
    for (int i = 0; i < 10; ++i) buffer.Add(Walk(i * 0.05));
    EXPECT_EQ(buffer.Size(), 4u);
    EXPECT_DOUBLE_EQ(buffer.Oldest().time, 0.3);
    EXPECT_EQ(buffer.Add(Walk(0.1)), RemoteMotionBuffer::Added::Stale);
    EXPECT_FALSE(RemoteMotionBuffer().Sample(0.0, 0.0)) << "nothing to draw from before the first update";
}

TEST(RemoteMotionBuffer, TheOwnersVelocitiesBendThePathThroughThePoses) {
    // Turning: moving +x at the first pose, +z at the second.
    RemoteMotionBuffer buffer;
    buffer.Add({0.0, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), glm::vec3(4, 0, 0)});
    buffer.Add({0.5, glm::vec3(2, 0, 2), glm::quat(1, 0, 0, 0), glm::vec3(0, 0, 4)});
    // Halfway along the straight line is (1, 0, 1). The velocities push the curve ahead in x and
    // hold it back in z, and the checks ask only for that side, not for an exact curve.
    const glm::vec3 straight = buffer.Sample(0.25, 0.0, RemoteMotionBuffer::Curve::Linear)->position;
    const glm::vec3 bent = buffer.Sample(0.25, 0.0, RemoteMotionBuffer::Curve::Velocities)->position;
    EXPECT_NEAR(straight.x, 1.0f, 1e-4f);
    EXPECT_GT(bent.x, straight.x) << "the curve leaves along the first velocity";
    EXPECT_LT(bent.z, straight.z);
}

// 80 ms of jitter and every fifth update lost, drawn a send interval plus the travel time back:
// the body never moves faster than the owner's speed allows, and stays on the owner's path.
TEST(PositionSmoother, FollowsAJitteryLossyStreamWithoutJumps) {
    PositionSyncSettings settings;
    settings.sync = true;
    settings.extrapolation = ExtrapolationOption::EstimatedSpeedAndTurn;
    PositionSmoother smoother(settings);
    RemoteTimeline timeline;
    timeline.Configure(0.05, true);
    struct InFlight {
        double arrives;
        MotionSample sample;
    };
    std::vector<InFlight> flight;
    // A fixed seed gives the same delays on each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    auto jitter = [&] {
        noise = noise * 1664525u + 1013904223u;
        // Gives 0 to 79 ms. The shift drops the lowest bits, which repeat with short periods in a
        // generator of this kind.
        return (noise >> 8) % 80 / 1000.0;
    };
    int sent = 0;
    glm::vec3 body = Walk(0.0).position;
    bool started = false;
    const float dt = 1.0f / 60.0f;
    float worstStep = 0.0f, worstOffPath = 0.0f;
    for (double now = 0.0; now < 6.0; now += dt) {
        while (sent * 0.05 <= now) {
            // Updates 3, 8, 13 and so on are lost. The others take 30 to 109 ms, more than the 50
            // ms between sends, so neighbours can arrive in the wrong order.
            if (sent % 5 != 3) flight.push_back({sent * 0.05 + 0.03 + jitter(), Walk(sent * 0.05)});
            ++sent;
        }
        // erase returns the next element, so the iterator is stepped by hand only where an update
        // stays in flight.
        for (auto it = flight.begin(); it != flight.end();) {
            if (it->arrives > now) {
                ++it;
                continue;
            }
            smoother.Receive(it->sample);
            timeline.Arrived(it->sample.time, now);
            started = true;
            it = flight.erase(it);
        }
        if (!started) continue;
        timeline.Advance(dt);
        // The smoother starts from the body's last drawn place, so each result feeds the next
        // frame. The timeline is advanced first, so that the render time belongs to this frame.
        const glm::vec3 next = smoother.Next(body, timeline.RenderTime(now), dt);
        // The first second is left out while the delay settles.
        if (now > 1.0) {
            worstStep = std::max(worstStep, glm::distance(next, body) / dt);
            // Compared with the owner's place at the render time, not at now, so the intended
            // delay does not count as an error.
            worstOffPath =
                std::max(worstOffPath, std::abs(next.x - Walk(timeline.RenderTime(now)).position.x));
        }
        body = next;
    }
    // The limit is 6 m/s: a quarter above the owner's 4 m/s, plus 1.
    EXPECT_LE(worstStep, 4.0f * 1.25f + 1.0f) << "a jump faster than the owner ran";
    EXPECT_LT(worstOffPath, 0.1f) << "the body left the owner's path";
    EXPECT_LE(timeline.Delay(), 0.05 + 0.03 + 0.08 + 0.02) << "drawn further back than the link needs";
}

}  // namespace
}  // namespace skirmish
