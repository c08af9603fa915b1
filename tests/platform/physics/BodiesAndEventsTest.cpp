/*
 * Steps the physics world by hand and checks how rigid bodies move and which events their
 * colliders send. Recorder components turn the events into lines of a journal or a list of
 * collisions, which the tests then count and put in order. The later tests cover triggers,
 * handlers that destroy objects while events are delivered, and pairs or layers that are told not
 * to collide. Fifty fixed steps make one second.
 */
#include "PhysicsFixture.h"

#include <string>
#include <vector>

namespace skirmish::testing {
namespace {

using namespace platform;

// Writes every physics event it hears into a shared journal.
class Recorder : public Component, public PhysicsListener {
public:
    // Stays null where a test needs just the collisions; Note then writes nothing.
    std::vector<std::string>* journal = nullptr;
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Collision& collision) override {
        // The collision is copied, so its contact can be read after the callback. The collider in
        // it is still a pointer into the scene.
        collisions.push_back(collision);
        Note("hit", *collision.collider);
    }

private:
    void Note(const char* what, Collider& other) {
        // A line reads listener, event, other object, as in "JumpPad enter Player". Tests compare
        // whole lines, so the format must stay as it is.
        if (journal) journal->push_back(Object().Name() + " " + what + " " + other.Object().Name());
    }
};

// Gives the object a ball collider of radius 0.25 and then a rigid body. The caller has already
// placed the object.
Rigidbody& DropBall(PhysicsTest& test, SceneObject& object, float bounciness) {
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.SetRadius(0.25f);
    sphere.SetBounciness(bounciness);
    (void)test;
    return object.AddComponent<Rigidbody>();
}

TEST_F(PhysicsTest, GrenadeFallsBouncesAndSettles) {
    auto& ground = Ground();
    // The floor adds no bounce of its own, so the rebound has to come from the ball's 0.8.
    ground.SetBounciness(0.0f);
    auto& ball = Object("Grenade", {0, 5, 0});
    auto& body = DropBall(*this, ball, 0.8f);
    auto& recorder = ball.AddComponent<Recorder>();

    float lowest = 10.0f, risen = 0.0f;
    bool landed = false;
    // 200 steps are four seconds, time enough to fall, bounce several times and come to rest.
    for (int i = 0; i < 200; ++i) {
        World().Step(Runtime::kFixedStep);
        const float y = ball.GetTransform().Position().y;
        if (!recorder.collisions.empty()) landed = true;
        if (!landed) lowest = std::min(lowest, y);
        // Heights count towards the rebound from the first contact on. The centre of a ball lying
        // on the floor is at 0.25, so passing 0.6 takes a real bounce.
        if (landed) risen = std::max(risen, y);
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(risen, 0.6f) << "a bouncy grenade should bounce back up";
    ASSERT_GE(recorder.collisions.size(), 2u) << "each landing after a bounce is a new contact";
    EXPECT_GT(recorder.collisions[0].contact.normal.y, 0.9f)
        << "the normal points from the floor to the grenade";
    EXPECT_NEAR(recorder.collisions[0].contact.point.y, 0.0f, 0.1f);
    EXPECT_EQ(recorder.collisions[0].collider, &ground);
    // The floor's top is at y = 0, so at rest the centre is one radius above it.
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.25f, 0.02f) << "it comes to rest on the floor";
    EXPECT_NEAR(body.Velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, FallingIsTheSameForTheSameInputs) {
    // Each call builds a runtime of its own, so nothing from the first run can carry over into the
    // second.
    auto simulate = [] {
        TestRuntime runtime({&RegisterPhysicsComponents});
        auto& world = runtime->System<PhysicsWorld>();
        auto& ground = runtime->GetScene().CreateObject("Ground");
        // The box is one metre high, so its centre at -0.5 puts the top at y = 0.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i) {
            auto& crate = runtime->GetScene().CreateObject("Crate");
            // Each crate is shifted and tilted a little more than the one below, which makes the
            // pile topple with many contacts, where a dependence on order would show.
            crate.GetTransform().SetPosition({0.3f * i, 1.0f + 1.1f * i, 0.1f * i});
            crate.GetTransform().SetEulerAngles({10.0f * i, 5.0f * i, 0});
            crate.AddComponent<BoxCollider>();
            bodies.push_back(&crate.AddComponent<Rigidbody>());
            // The push acts half a metre above the centre, so it turns the crate as well as moving
            // it.
            bodies.back()->AddForceAtPosition(
                {5, 0, 0}, crate.GetTransform().Position() + glm::vec3(0, 0.5f, 0), ForceMode::Impulse);
        }
        for (int i = 0; i < 150; ++i) world.Step(Runtime::kFixedStep);
        std::vector<float> state;
        for (Rigidbody* body : bodies) {
            const glm::vec3 p = body->GetTransform().Position();
            const glm::quat q = body->GetTransform().Rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    // The floats are compared exactly, without a tolerance: equal inputs must give equal results,
    // not just close ones.
    EXPECT_EQ(simulate(), simulate());
}

TEST_F(PhysicsTest, RigidBodySettingsChangeTheMotion) {
    auto& floating = Object("Floating", {0, 5, 0});
    floating.AddComponent<BoxCollider>();
    auto& noGravity = floating.AddComponent<Rigidbody>();
    noGravity.SetUseGravity(false);
    auto& pushed = Object("Pushed", {10, 5, 0});
    pushed.AddComponent<BoxCollider>();
    auto& kinematic = pushed.AddComponent<Rigidbody>();
    kinematic.SetKinematic(true);
    auto& spun = Object("Spun", {-10, 5, 0});
    spun.AddComponent<SphereCollider>();
    auto& spinner = spun.AddComponent<Rigidbody>();
    spinner.SetUseGravity(false);

    // A velocity change does not depend on mass, so the body moves at 2 m/s straight away and is 2
    // m further after 50 steps.
    noGravity.AddForce({0, 0, 2}, ForceMode::VelocityChange);
    kinematic.AddForce({0, 0, 100}, ForceMode::Impulse);
    spinner.AddTorque({0, 12, 0}, ForceMode::Force);
    for (int i = 0; i < 50; ++i) World().Step(Runtime::kFixedStep);

    EXPECT_NEAR(floating.GetTransform().Position().y, 5.0f, 1e-4f) << "gravity off";
    EXPECT_NEAR(floating.GetTransform().Position().z, 2.0f, 0.02f) << "2 m/s for a second";
    EXPECT_EQ(pushed.GetTransform().Position(), glm::vec3(10, 5, 0)) << "kinematic bodies ignore forces";
    EXPECT_GT(spinner.AngularVelocity().y, 0.0f) << "torque turns about +Y";
    // The torque is far beyond what the body could need, so that one step would take the spin past
    // kMaxAngularSpeed without the cap.
    spinner.AddTorque({0, 0, -5500}, ForceMode::Force);
    World().Step(Runtime::kFixedStep);
    EXPECT_LE(glm::length(spinner.AngularVelocity()), kMaxAngularSpeed + 1e-3f)
        << "a light body's spin is capped, however hard it is twisted";

    World().SetGravity({0, 0, 0});
    // The body obeys gravity again, so the check below depends on the world's value alone. At an
    // ordinary 9.81, one step would already add about 0.2 m/s.
    noGravity.SetUseGravity(true);
    World().Step(Runtime::kFixedStep);
    EXPECT_NEAR(noGravity.Velocity().y, 0.0f, 1e-5f) << "world gravity is zero now";
}

class TriggerTest : public PhysicsTest {
protected:
    std::vector<std::string> journal;
    // All listeners write into the same journal, which keeps the order of events across different
    // objects.
    void Listen(SceneObject& object) { object.AddComponent<Recorder>().journal = &journal; }
};

TEST_F(TriggerTest, EnterAndExitFireOnceEachAroundStays) {
    Ground();
    // The pad reaches from z = 4 to z = 6, and its underside touches the floor. A walk of 5 m/s
    // for 2.5 s covers up to 12.5 m and so goes in at one side and out at the other.
    auto& pad = Box("JumpPad", {0, 1, 5}, {2, 2, 2});
    pad.SetTrigger(true);
    pad.Object().SetTag("JumpPlatform");
    Listen(pad.Object());
    auto& cc = Character({0, 0, 0});
    Listen(cc.Object());
    Walk(cc, {0, 0, 1}, 5.0f, 2.5f);
    ASSERT_GT(cc.FootPosition().z, 8.0f) << "the walk should pass through the trigger";

    auto count = [&](const std::string& line) { return std::count(journal.begin(), journal.end(), line); };
    EXPECT_EQ(count("JumpPad enter Player"), 1);
    EXPECT_EQ(count("Player enter JumpPad"), 1);
    EXPECT_EQ(count("JumpPad exit Player"), 1);
    EXPECT_EQ(count("Player exit JumpPad"), 1);
    EXPECT_GT(count("JumpPad stay Player"), 0);
    // Returns the position of a line's first occurrence, or the journal's size if it does not
    // occur. The counts above make sure that the lines compared below are there.
    auto first = [&](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(first("JumpPad enter Player"), first("JumpPad stay Player"));
    EXPECT_LT(first("JumpPad stay Player"), first("JumpPad exit Player"));
    EXPECT_EQ(count("JumpPad enter Ground"), 0) << "static geometry never enters a trigger";
}

TEST_F(TriggerTest, TriggerDestroyedWhileInsideSendsNothingMore) {
    auto& zone = Box("DeathZone", {0, 1, 0}, {4, 4, 4});
    zone.SetTrigger(true);
    Listen(zone.Object());
    auto& cc = Character({0, 0, 0});
    World().Step(Runtime::kFixedStep);
    // One step gives the enter event and no stay yet, so the character is known to be inside when
    // the zone goes.
    ASSERT_EQ(journal.size(), 1u);
    Scene().DestroyImmediate(zone.Object());
    // The journal is emptied after the destruction, so the last check looks at what the following
    // move and step send.
    journal.clear();
    // The move is short enough to end where the zone used to be, a place that would still count as
    // inside if the zone were remembered.
    cc.Move({0.1f, 0, 0});
    World().Step(Runtime::kFixedStep);
    EXPECT_TRUE(journal.empty());
}

// A death zone: whatever enters goes at once.
class Remover : public Component, public PhysicsListener {
public:
    int entered = 0;
    void OnTriggerEnter(Collider& other) override {
        ++entered;
        // The other object is gone when this call returns, so its collider must not be touched
        // afterwards. The world has to cope with this in the middle of its own event delivery.
        GetScene().DestroyImmediate(other.Object());
    }
};

TEST_F(TriggerTest, HandlersMayDestroyWhatEnteredThem) {
    auto& first = Box("ZoneA", {0, 1, 0}, {4, 4, 4});
    first.SetTrigger(true);
    auto& firstRemover = first.Object().AddComponent<Remover>();
    // Both zones fill the same space with the ball at their centre, so one step finds both
    // overlaps. The first handler to run destroys the ball while the second event is still due.
    auto& second = Box("ZoneB", {0, 1, 0}, {4, 4, 4});
    second.SetTrigger(true);
    auto& secondRemover = second.Object().AddComponent<Remover>();
    auto& ball = Object("Grenade", {0, 1, 0});
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    // The ball listens as well, so a component that receives events is itself destroyed during the
    // delivery.
    Listen(ball);
    World().Step(Runtime::kFixedStep);
    // The sum is checked because it does not matter which zone is told first.
    EXPECT_EQ(firstRemover.entered + secondRemover.entered, 1)
        << "the second zone must not hear of a destroyed body";
    EXPECT_EQ(Scene().Find("Grenade"), nullptr);
    // A second step shows that the event held back is not delivered late.
    World().Step(Runtime::kFixedStep);
    EXPECT_EQ(firstRemover.entered + secondRemover.entered, 1);
}

TEST_F(TriggerTest, IgnoredPairsAndLayerMatrixStopContacts) {
    struct Case {
        const char* what;
        bool ignorePair;
        bool layersOff;
        bool fallsThrough;
    };
    for (const Case c : {Case{"plain", false, false, false}, Case{"ignored pair", true, false, true},
                         Case{"layers apart", false, true, true}}) {
        Scene().DestroyAll();
        // The layer setting belongs to the world and not to the objects just destroyed, so it is
        // set back for each case, whatever the case before did.
        World().SetLayerCollision(layers::Items, layers::Default, true);
        auto& floor = Ground();
        auto& item = Object("Pickup", {0, 2, 0}, layers::Items);
        auto& sphere = item.AddComponent<SphereCollider>();
        item.AddComponent<Rigidbody>();
        if (c.ignorePair) World().IgnoreCollision(sphere, floor);
        if (c.layersOff) World().SetLayerCollision(layers::Items, layers::Default, false);
        // Sixty steps are 1.2 s, in which free fall covers about 7 m. An item that meets no floor
        // is then far below -1, while one that lands rests at 0.5.
        for (int i = 0; i < 60; ++i) World().Step(Runtime::kFixedStep);
        const float y = item.GetTransform().Position().y;
        if (c.fallsThrough)
            EXPECT_LT(y, -1.0f) << c.what;
        else
            EXPECT_NEAR(y, 0.5f, 0.05f) << c.what;
        // IsIgnored reports the pair alone: with the layers apart it stays false, although the two
        // do not touch.
        EXPECT_EQ(World().IsIgnored(sphere, floor), c.ignorePair) << c.what;
    }
}

TEST_F(TriggerTest, ControllerIgnoresTheColliderItWasToldTo) {
    Ground();
    auto& pickup = Box("Pickup", {0, 1, 2}, {2, 2, 0.5f});
    auto& cc = Character({0, 0, 0});
    Walk(cc, {0, 0, 0}, 0, 0.3f);
    // The controller is itself a collider, so it can be named in an ignored pair. The box begins
    // at z = 1.75 and would otherwise stop the walk before the 3 m asked for below.
    World().IgnoreCollision(cc, pickup);
    Walk(cc, {0, 0, 1}, 4.0f, 1.0f);
    EXPECT_GT(cc.FootPosition().z, 3.0f) << "the thrower walks through its own pick-up";
}

}  // namespace
}  // namespace skirmish::testing
