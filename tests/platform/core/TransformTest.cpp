/*
 * Checks the rotation helpers, the transform hierarchy and the services that belong to one
 * runtime: its clock, its RuntimeLocal values and, beside them, seeded random numbers. Rotation
 * and reparenting results are compared with values worked out by hand. The test of world poses
 * instead rebuilds each pose from the local values up the chain of parents, after every kind of
 * change. The clock test runs frames of known length and counts the fixed steps inside them.
 */
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>

using namespace skirmish::platform;
using skirmish::testing::TestRuntime;

namespace {

// The text names the case in a failure, since the line reported is inside this helper. The
// tolerance absorbs the rounding of going through quaternions and degrees.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Rotation, EulerAnglesRoundTripInto0To360) {
    // Each result angle is brought into 0 to 360: -90 becomes 270, 400 becomes 40 and -20 becomes
    // 340. Pitches stay well short of 90 either way, where the same rotation could be written with
    // other angles.
    const std::pair<glm::vec3, glm::vec3> cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 90, 0}, {0, 90, 0}},      {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 10}, {30, 45, 10}}, {{-20, 400, 0}, {340, 40, 0}}, {{10, 200, 350}, {10, 200, 350}},
    };
    for (const auto& [input, expected] : cases) {
        ExpectNear(QuatToEuler(EulerToQuat(input)), expected, "euler round trip");
    }
}

TEST(Rotation, AxesFollowTheEngineConvention) {
    // Yaw right turns forward towards +X; positive pitch looks down.
    ExpectNear(EulerToQuat({0, 90, 0}) * kForward, {1, 0, 0}, "yaw 90");
    ExpectNear(EulerToQuat({90, 0, 0}) * kForward, {0, -1, 0}, "pitch 90");
    ExpectNear(LookRotation({1, 0, 0}) * kForward, {1, 0, 0}, "look right");
    // Looking along the up axis leaves the roll open, so only the forward direction is checked.
    ExpectNear(LookRotation({0, 1, 0}) * kForward, {0, 1, 0}, "look straight up");
    // The shorter way round, with its sign: from 350 to 10 is 20 degrees forward, not 340 back.
    EXPECT_NEAR(DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4);
    EXPECT_NEAR(DeltaAngle(10.0f, 350.0f), -20.0f, 1e-4);
}

TEST(TransformHierarchy, ReparentingKeepsWorldOrLocalPose) {
    TestRuntime rt;
    Scene& scene = rt->GetScene();
    Transform& parent = scene.CreateObject("Parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    // After this turn the parent's local +Z points along world +X and its local +X along world -Z.
    // The values expected below follow from that and the scale of 2.
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});

    Transform& kept = scene.CreateObject("KeepWorld").GetTransform();
    kept.SetPosition({10, 0, 5});
    kept.SetParent(&parent, true);
    ExpectNear(kept.Position(), {10, 0, 5}, "world position kept");
    // The world offset from the parent is (0, 0, 5). That is -5 along the parent's local X, and
    // dividing by the scale of 2 gives -2.5.
    ExpectNear(kept.LocalPosition(), {-2.5f, 0, 0}, "local recomputed");
    ExpectNear(kept.LossyScale(), {1, 1, 1}, "world scale kept");

    Transform& local = scene.CreateObject("KeepLocal").GetTransform();
    local.SetLocalPosition({0, 0, 1});
    local.SetParent(&parent, false);
    // Local (0, 0, 1) is scaled to 2 and turned onto world +X, so 10 + 2 = 12.
    ExpectNear(local.Position(), {12, 0, 0}, "local kept, world moved");
    ExpectNear(parent.InverseTransformPoint(local.Position()), {0, 0, 1}, "inverse point");
    ExpectNear(parent.TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");
    // TransformVector applies the scale, while TransformDirection above only rotates and keeps the
    // length at 1.
    ExpectNear(parent.TransformVector({0, 0, 1}), {2, 0, 0}, "vector is scaled");

    // A parent cannot become its own descendant.
    parent.SetParent(&local, true);
    // The request is ignored, because local is already a child of parent and the two would form a
    // loop.
    EXPECT_EQ(parent.Parent(), nullptr);
    local.SetParent(nullptr, true);
    ExpectNear(local.Position(), {12, 0, 0}, "unparented keeps world");
}

// Every change up the chain, or of the chain itself, shows in the next read of a descendant's
// world pose, which agrees with the chain of local matrices.
TEST(TransformHierarchy, AWorldPoseReadAfterAnyChangeUpTheChainIsCurrent) {
    TestRuntime rt;
    Scene& scene = rt->GetScene();
    Transform& root = scene.CreateObject("Root").GetTransform();
    Transform& other = scene.CreateObject("Other").GetTransform();
    Transform& middle = scene.CreateObject("Middle").GetTransform();
    Transform& leaf = scene.CreateObject("Leaf").GetTransform();
    middle.SetParent(&root, false);
    leaf.SetParent(&middle, false);
    other.SetPosition({-4, 1, 2});
    // Uneven scales make a factor on the wrong axis, or applied in the wrong order, show up in the
    // comparison.
    other.SetLocalScale({1, 3, 1});
    leaf.SetLocalPosition({0, 1, 2});
    leaf.SetLocalEulerAngles({10, 20, 30});
    middle.SetLocalPosition({1, 0, 0});
    middle.SetLocalScale({1, 2, 1});

    // Works out the world pose from local values alone, so the expected result does not depend on
    // any world pose the transform may hold.
    const auto expectCurrent = [](const Transform& t, const char* change) {
        glm::mat4 matrix = t.LocalMatrix();
        glm::quat rotation = t.LocalRotation();
        glm::vec3 scale = t.LocalScale();
        for (const Transform* p = t.Parent(); p; p = p->Parent()) {
            // The parent goes on the left, so for the leaf the product ends up as root * middle *
            // leaf.
            matrix = p->LocalMatrix() * matrix;
            // Kept as its own product and not taken from the matrix, where uneven scale mixed with
            // rotation would distort the axes.
            rotation = p->LocalRotation() * rotation;
            scale = p->LocalScale() * scale;
        }
        SCOPED_TRACE(change);
        ExpectNear(t.Position(), glm::vec3(matrix[3]), "position");
        ExpectNear(t.Forward(), glm::normalize(rotation) * kForward, "forward");
        ExpectNear(t.LossyScale(), scale, "scale");
        ExpectNear(t.TransformPoint({1, 2, 3}), glm::vec3(matrix * glm::vec4(1, 2, 3, 1)), "point");
    };
    // The changes run in this order on the same four transforms and build on each other. Moving an
    // entry alters the state the later ones start from.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"root moved",
         [&] {
             root.SetLocalPosition({3, 0, -1});
         }},
        {"root turned",
         [&] {
             root.SetLocalRotation(EulerToQuat({0, 45, 0}));
         }},
        {"root turned by euler",
         [&] {
             root.SetLocalEulerAngles({5, 60, 0});
         }},
        {"root rotated in place",
         [&] {
             root.Rotate({0, 30, 0});
         }},
        {"root rotated in the world",
         [&] {
             root.Rotate({15, 0, 0}, Space::World);
         }},
        {"middle scaled",
         [&] {
             middle.SetLocalScale({2, 1, 1});
         }},
        {"middle placed in the world",
         [&] {
             middle.SetPosition({0, 5, 0});
         }},
        {"middle turned in the world",
         [&] {
             middle.SetRotation(EulerToQuat({0, -90, 0}));
         }},
        {"middle translated",
         [&] {
             middle.Translate({0, 0, 2});
         }},
        {"middle looks at a point",
         [&] {
             middle.LookAt({10, 0, 10});
         }},
        {"middle faces a direction",
         [&] {
             middle.SetForward({1, 0, 1});
         }},
        {"middle moved under another root, world kept", [&] { middle.SetParent(&other, true); }},
        {"the other root moved",
         [&] {
             other.SetLocalPosition({7, 7, 7});
         }},
        {"middle back under the root, local kept", [&] { middle.SetParent(&root, false); }},
        {"leaf moved to the root", [&] { leaf.SetParent(&root, false); }},
        {"leaf taken out of the hierarchy", [&] { leaf.SetParent(nullptr, false); }},
    };
    for (const auto& [change, apply] : changes) {
        // Reading every pose first matters: if a world pose is stored when read, one that the
        // change then fails to refresh shows up in the second round.
        for (const Transform* t : {&root, &other, &middle, &leaf}) expectCurrent(*t, "before");
        apply();
        for (const Transform* t : {&root, &other, &middle, &leaf}) expectCurrent(*t, change);
    }
}

TEST(Runtimes, TwoRuntimesInOneProcessKeepTheirOwnState) {
    // One key that holds a separate int for each runtime. Get without an argument uses the current
    // runtime.
    static const RuntimeLocal<int> counter;
    TestRuntime first;
    counter.Get() = 5;
    {
        // The newest runtime becomes the current one, and when it goes out of scope the first is
        // current again with its 5 untouched.
        TestRuntime second;
        EXPECT_EQ(counter.Get(), 0);
        counter.Get() = 7;
        EXPECT_EQ(counter.Get(second.runtime), 7);
    }
    EXPECT_EQ(counter.Get(), 5);
    EXPECT_EQ(&Runtime::Current(), &first.runtime);
}

TEST(Runtimes, ClockRunsFixedStepsInsideFrames) {
    TestRuntime rt;
    int steps = 0;
    struct Stepper : Component {
        int* steps = nullptr;
        void FixedUpdate() override {
            ++*steps;
            // Inside a fixed step DeltaTime reads as the length of the step, not as the 0.05 s of
            // the frame around it.
            EXPECT_FLOAT_EQ(GetRuntime().DeltaTime(), Runtime::kFixedStep);
        }
    };
    rt->GetScene().CreateObject("S").AddComponent<Stepper>().steps = &steps;
    rt.Run(10, 0.05f);  // 0.5 s: 25 steps of 0.02 s
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(rt->FrameCount(), 10u);
    EXPECT_NEAR(rt->FrameTime(), 0.5, 1e-6);
    EXPECT_NEAR(rt->FixedTime(), 0.5, 1e-6);
    EXPECT_NEAR(rt->SmoothDeltaTime(), 0.05f, 1e-6);
    // A long stall catches up at most a third of a second.
    rt.Run(1, 5.0f);
    // A third of a second holds 16 whole steps of 0.02 s (0.333 / 0.02 = 16.7), so the total is
    // 41.
    EXPECT_EQ(steps, 25 + 16);
}

TEST(Runtimes, RandomIsRepeatableForASeed) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i) {
        // Both generators must draw the same things in the same order; one extra draw on either
        // side would put all later values out of step.
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        const glm::vec3 v = a.InsideUnitSphere();
        ASSERT_EQ(v, b.InsideUnitSphere());
        ASSERT_LE(glm::length(v), 1.0f + 1e-5f);
        const float r = a.Range(-2.0f, 3.0f);
        ASSERT_EQ(r, b.Range(-2.0f, 3.0f));
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
    }
    EXPECT_NEAR(glm::length(a.OnUnitSphere()), 1.0f, 1e-5);
    // Equal bounds are allowed and give that bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
