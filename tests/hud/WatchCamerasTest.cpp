// The limits of the watching cameras: the kill cam's orbit pitch and distance, the spectator's
// pitch, and the wrap of target cycling.
#include "hud/CameraTargets.h"
#include "hud/WatchCamera.h"
#include "hud/kx_KillCam.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Scene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using testing::TestRuntime;

// Stepping back from 0 in a list of 3 gives 2, and stepping on from 2 gives 0. A list of one stays
// at 0, and an empty list must also answer 0, so the wrap cannot simply take a remainder by the
// count.
TEST(WatchCameras, CyclingWrapsAtBothEnds) {
    struct Case {
        int current, step, count, expected;
    };
    const Case cases[] = {{0, -1, 3, 2}, {2, 1, 3, 0}, {1, 1, 3, 2}, {0, 1, 1, 0}, {0, -1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WrapIndex(c.current, c.step, c.count), c.expected)
            << c.current << " by " << c.step << " of " << c.count;
}

// Gives each camera test a fresh runtime whose scene already holds the update manager before the
// test body creates its camera.
struct CameraRig : ::testing::Test {
    TestRuntime rt;
    CameraRig() { rt->GetScene().CreateObject("Scheduler").AddComponent<kx_UpdateManager>(); }
};

TEST_F(CameraRig, TheOrbitKeepsItsPitchAndDistanceLimits) {
    platform::SceneObject& killer = rt->GetScene().CreateObject("Killer");
    killer.GetTransform().SetPosition({3, 0, 4});
    auto& camera = rt->GetScene().CreateObject("KillCam").AddComponent<kx_KillCam>();
    camera.target = killer;
    camera.canManipulate = true;
    rt.Run(70);  // past the pull-back
    struct Case {
        const char* what;
        glm::vec2 look;
        float scroll;
    };
    // The cases run in turn on the same camera, so each starts from the pitch and distance the one
    // before left behind.
    const Case cases[] = {
        {"looking far up", {0, -50}, 0}, {"looking far down", {0, 50}, 0}, {"scrolling in", {0, 0}, 10},
        {"scrolling out", {0, 0}, -10},  {"turning round", {500, 0}, 0},
    };
    for (const Case& c : cases) {
        for (int frame = 0; frame < 10; ++frame) {
            // Written again before each frame, so the push lasts all ten frames whether or not the
            // camera clears its input.
            camera.LookInput = c.look;
            camera.ScrollInput = c.scroll;
            rt.Run(1);
            // Checked after each frame and not just at the end, so a brief overshoot that is
            // corrected later still fails.
            EXPECT_GE(camera.y, -20.0f) << c.what;
            EXPECT_LE(camera.y, 80.0f) << c.what;
            EXPECT_GE(camera.distance, 0.5f) << c.what;
            EXPECT_LE(camera.distance, 15.0f) << c.what;
            // The orbit centre is one unit above the killer's position, here (3, 1, 4). The camera
            // must sit at its stated distance from that point, which ties the field to where the
            // camera really is.
            const glm::vec3 focus = killer.GetTransform().Position() + glm::vec3(0, 1, 0);
            EXPECT_NEAR(glm::length(camera.GetTransform().Position() - focus), camera.distance, 1e-3f)
                << c.what;
        }
    }
}

TEST_F(CameraRig, TheSpectatorsPitchStaysWithinAQuarterTurn) {
    auto& camera = rt->GetScene().CreateObject("Spectator").AddComponent<kx_SpectatorCamera>();
    // The same camera looks one way and then the other, so the second pass has to travel the whole
    // half turn from 90 to -90 within its 120 frames.
    for (float look : {100.0f, -100.0f}) {
        for (int frame = 0; frame < 120; ++frame) {
            camera.LookInput = {0, look};
            rt.Run(1);
        }
        // Asks for the limit itself: the pitch must reach it and stay there, not merely keep below
        // it.
        EXPECT_FLOAT_EQ(camera.rotationY, look > 0 ? 90.0f : -90.0f);
    }
}

}  // namespace
}  // namespace skirmish
