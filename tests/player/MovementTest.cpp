/*
 * Runs the player body against simple boxes and checks walking, crouching, falling, jump pads,
 * ladders, the round end and footsteps. Input comes from a simulated finger on the stick or from
 * direct calls to the touch helper; the controller then acts over the following frames. Damage is
 * read from the fixture's recorder, where each fall that hurts adds one percentage. Most tests
 * settle the player first, because the first landing after creation is free and would otherwise
 * hide the one being tested.
 */
#include "PlayerFixture.h"

#include "platform/core/Log.h"
#include "player/kx_FootStepsLibrary.h"
#include "player/kx_JumpPlatform.h"
#include "player/kx_Ladder.h"

using namespace skirmish;
using namespace skirmish::testing;

namespace {

// Keeps track of the finger that holds the stick, so a test can change or release the stick
// without handling finger ids.
class MovementTest : public PlayerTest {
protected:
    void SetUp() override {
        Floor();
        TouchControls();
    }
    // Holds the stick at `value` with one finger until released.
    void HoldStick(glm::vec2 value) {
        // The old finger is lifted and a frame passes before a new one goes down, so the stick
        // sees a release and a fresh press instead of two fingers at once.
        if (m_stickFinger) Fingers().FingerUp(m_stickFinger, m_stickAt);
        rt.Run(1);
        m_stickFinger = NextFinger();
        m_stickAt = StickPoint(value);
        Fingers().FingerDown(m_stickFinger, m_stickAt);
        rt.Run(1);
    }
    // Clearing the id makes a second call harmless, and the point is passed again because the lift
    // happens where the finger last was.
    void ReleaseStick() {
        if (m_stickFinger) Fingers().FingerUp(m_stickFinger, m_stickAt);
        m_stickFinger = 0;
        rt.Run(1);
    }
    // Gives up silently when the time is over, so a caller has to check the outcome itself. The
    // condition is tested before each frame, and if it already holds no frame is run at all.
    void RunUntil(const std::function<bool()>& done, float seconds) {
        // Time is counted as 60 frames a second, so 2 seconds means about 120 frames.
        for (float t = 0; t < seconds && !done(); t += 1.0f / 60.0f) rt.Run(1);
    }

    // Zero stands for no finger, so NextFinger must not hand out that id.
    std::int64_t m_stickFinger = 0;
    glm::vec2 m_stickAt{0.0f};
};

// The distance is taken as a share of 15: 6 / 15 gives 40 percent. Falls of up to 3 cost nothing,
// although 3 / 15 would be 20, and there is no upper limit, so 30 gives 200.
TEST(FallDamageRule, PercentOfAFall) {
    struct Case {
        float distance, expected;
    };
    const Case cases[] = {{15, 100}, {6, 40}, {3, 0}, {2, 0}, {30, 200}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FallDamagePercent(c.distance, 3, 15), c.expected) << c.distance;
}

TEST_F(MovementTest, SpeedFollowsTheStickAndTheWeaponWeight) {
    kx_FirstPersonController& player = Player();
    Settle(player);
    struct Case {
        const char* name;
        glm::vec2 stick;
        int weight;
        PlayerState state;
        float speed;
    };
    // State follows the forward axis alone, which is why a strafe of 0.7 counts as idle. The run
    // limit applies to the stick itself and not to VerticalInput: a stick of 0.75 reads about 0.94
    // there and still walks.
    const Case cases[] = {
        {"forward past 0.8 runs", {0, 0.9f}, 1, PlayerState::Running, 7.0f},
        {"forward up to 0.8 walks", {0, 0.75f}, 1, PlayerState::Walking, 3.5f},
        {"backward walks", {0, -0.6f}, 1, PlayerState::Walking, 3.5f},
        {"pure strafe is idle", {0.7f, 0}, 1, PlayerState::Idle, 3.5f},
        {"no input is idle", {0, 0}, 1, PlayerState::Idle, 3.5f},
        {"heavy weapon never below 2", {0, 0.5f}, 6, PlayerState::Walking, 2.0f},
    };
    for (const Case& c : cases) {
        player.WeaponWeight = c.weight;
        HoldStick(c.stick);
        rt.Run(3);
        EXPECT_EQ(player.State, c.state) << c.name;
        EXPECT_FLOAT_EQ(player.speed(), c.speed) << c.name;
        EXPECT_NEAR(player.VerticalInput, c.stick.y * 1.25f, 2e-3f) << c.name;
    }
    // The last row leaves a weight of 6, so it is put back before the upper limit is tested: a
    // speed of 40 is cut to 10.
    player.WeaponWeight = 1;
    player.speed(40.0f);
    EXPECT_FLOAT_EQ(player.speed(), 10.0f);
    ReleaseStick();
}

TEST_F(MovementTest, RunningMovesTheBodyForwardAndWidensTheView) {
    kx_FirstPersonController& player = Player();
    Settle(player);
    // Taken after settling, so the drop onto the floor is not counted as movement.
    const glm::vec3 start = player.GetTransform().Position();
    HoldStick({0, 0.95f});
    rt.RunFor(1.0f);
    const glm::vec3 moved = player.GetTransform().Position() - start;
    EXPECT_NEAR(moved.z, 7.0f, 0.6f) << "one second of running";
    EXPECT_NEAR(moved.x, 0.0f, 0.05f);
    EXPECT_GT(player.RunFov, 7.0f);
    ReleaseStick();
    // The wider view fades over time after the stick is released, so the check allows it a second.
    rt.RunFor(1.0f);
    EXPECT_LT(player.RunFov, 1.0f);
}

TEST_F(MovementTest, CrouchBlocksTheJumpAndLowersTheBody) {
    kx_FirstPersonController& player = Player();
    Settle(player);
    kx_TouchHelper::Instance()->OnCrouchClicked();
    EXPECT_EQ(player.State, PlayerState::Crouching);
    // The request must be refused at once, not stored, or the player would jump on standing up.
    kx_TouchHelper::Instance()->OnJumpClicked();
    EXPECT_FALSE(player.m_Jump) << "a crouched player took a jump request";
    // One second is enough for the body and the camera to reach their crouched heights.
    rt.RunFor(1.0f);
    EXPECT_TRUE(player.isGrounded());
    EXPECT_FLOAT_EQ(player.Controller()->Height(), 1.4f);
    EXPECT_NEAR(player.CameraRoot->GetTransform().LocalPosition().y, 0.2f, 1e-3f);

    kx_TouchHelper::Instance()->OnCrouchClicked();
    // No frame runs between standing up and jumping: the toggle has to leave the crouched state at
    // once for the jump to be accepted.
    kx_TouchHelper::Instance()->OnJumpClicked();
    EXPECT_TRUE(player.m_Jump);
    rt.Run(3);
    EXPECT_EQ(player.State, PlayerState::Jumping);
    EXPECT_FALSE(player.isGrounded());
    // Waits for both the ground and the Idle state, since touching the floor and leaving Jumping
    // need not fall in the same frame.
    RunUntil([&] { return player.isGrounded() && player.State == PlayerState::Idle; }, 2.0f);
    EXPECT_EQ(player.State, PlayerState::Idle);
    EXPECT_TRUE(recorder->received.empty()) << "a plain jump hurt";
}

TEST_F(MovementTest, CrouchingInTheAirKeepsTheCrouchAfterLanding) {
    kx_FirstPersonController& player = Player();
    Settle(player);
    kx_TouchHelper::Instance()->OnJumpClicked();
    rt.Run(5);
    ASSERT_FALSE(player.isGrounded());
    kx_TouchHelper::Instance()->OnCrouchClicked();
    EXPECT_EQ(player.State, PlayerState::Crouching);
    // Here and in later tests, both flags together mean that the ground contact is no longer new,
    // so the landing has been dealt with.
    RunUntil([&] { return player.isGrounded() && player.m_PreviouslyGrounded; }, 3.0f);
    ASSERT_TRUE(player.isGrounded());
    // The landing sets the state back to Idle; the crouch itself holds until it is toggled.
    EXPECT_EQ(player.State, PlayerState::Idle);
    // State and the crouch flag can disagree after a landing, so Idle does not mean the player is
    // standing; the flag and the body height tell.
    EXPECT_TRUE(player.Crounching);
    EXPECT_FLOAT_EQ(player.Controller()->Height(), 1.4f);
    EXPECT_TRUE(recorder->received.empty()) << "a crouched landing hurt";
    kx_TouchHelper::Instance()->OnCrouchClicked();
    rt.RunFor(0.5f);
    EXPECT_FALSE(player.Crounching);
    EXPECT_FLOAT_EQ(player.Controller()->Height(), 2.0f) << "standing up again";
}

TEST_F(MovementTest, FallDamageDependsOnHeightAndTime) {
    struct Case {
        const char* name;
        float height;
        float gravityMultiplier;
        bool hurts;
        float percent;  // expected when it hurts, within 3
    };
    // Heights carry a small margin: 15.2 gives about 101 percent and 6.2 about 41, both within the
    // tolerance of 3. The row of 3.6 units would cost 24 percent by distance alone, so it stays
    // free because of its short time in the air.
    const Case cases[] = {
        {"15 units", 15.2f, 2.0f, true, 100.0f},
        {"6 units", 6.2f, 2.0f, true, 40.0f},
        {"3 units", 3.0f, 2.0f, false, 0.0f},
        {"3.6 units inside 0.4 s", 3.6f, 6.0f, false, 0.0f},
        {"6 units past 0.4 s", 6.2f, 6.0f, true, 40.0f},
    };
    for (const Case& c : cases) {
        kx_FirstPersonController& player = Player();
        player.m_GravityMultiplier = c.gravityMultiplier;
        Settle(player);
        // Cleared after settling, so what is recorded from here on belongs to the fall from
        // c.height.
        recorder->received.clear();
        Teleport(player, {0, c.height, 0});
        // These frames let the body leave the ground. Without them the grounded flags from before
        // the move could end the wait below at once.
        rt.Run(2);
        RunUntil([&] { return player.isGrounded() && player.m_PreviouslyGrounded; }, 4.0f);
        if (c.hurts) {
            // An assertion, because the next line reads the first entry and there must be one.
            ASSERT_EQ(recorder->received.size(), 1u) << c.name;
            EXPECT_NEAR(recorder->received[0], c.percent, 3.0f) << c.name;
        } else {
            EXPECT_TRUE(recorder->received.empty()) << c.name;
        }
        // Each row gets its own player, and the old one goes immediately so that it is not in the
        // scene with the next.
        Scene().DestroyImmediate(player.Object());
    }
}

TEST_F(MovementTest, FirstLandingAfterCreationIsFree) {
    // Not settled on purpose of the test: settling would use up the free landing. By distance, 12
    // units would otherwise cost 80 percent.
    kx_FirstPersonController& player = Player({0, 12, 0});
    RunUntil([&] { return player.isGrounded() && player.m_PreviouslyGrounded; }, 4.0f);
    EXPECT_TRUE(recorder->received.empty());
}

TEST_F(MovementTest, JumpPadThrowsThePlayerAndItsLandingIsFree) {
    // The pad covers z 2.5 to 3.5 and is a trigger, so the player walks into it instead of being
    // stopped by its side.
    auto& pad = Box("Pad", {0, 0.25f, 3}, {2, 0.5f, 1});
    pad.SetTrigger(true);
    pad.Object().AddComponent<kx_JumpPlatform>().JumpForce = 15.0f;
    kx_FirstPersonController& player = Player();
    Settle(player);
    HoldStick({0, 0.9f});
    float peak = 0.0f;
    // The stick stays forward so the player lands beyond the pad, which would throw it again.
    RunUntil([&] { return player.hasPlatformJump || player.State == PlayerState::Jumping; }, 3.0f);
    ASSERT_TRUE(player.JumpInmune) << "the pad never took the player";
    // Remembers that the player has left the ground. The throw may be noted while it still stands
    // there, and the wait would then end before the flight began.
    bool airborne = false;
    RunUntil(
        [&] {
            peak = std::max(peak, player.GetTransform().Position().y);
            airborne = airborne || !player.isGrounded();
            return airborne && player.isGrounded() && player.m_PreviouslyGrounded;
        },
        4.0f);
    ReleaseStick();
    // One unit past the pad's far edge at 3.5.
    EXPECT_GT(player.GetTransform().Position().z, 4.5f) << "landed on the pad again";
    EXPECT_GT(peak, 5.0f) << "the pad's throw";
    EXPECT_TRUE(recorder->received.empty()) << "the landing after a pad hurt";
    // The protection covers one landing and must be gone before the next fall, which does have to
    // hurt.
    EXPECT_FALSE(player.JumpInmune);

    // The next fall measures from where it starts, not from the pad's peak.
    Teleport(player, {0, 9.2f, -4});
    rt.Run(2);
    // The highest point reads one unit above the height given to Teleport. The fall is then about
    // 9.2 units, or 61 percent, which fits the 60 expected below.
    EXPECT_NEAR(player.HigherPointOnJump, 10.2f, 0.3f) << "a stale peak was carried into the next fall";
    RunUntil([&] { return player.isGrounded() && player.m_PreviouslyGrounded; }, 4.0f);
    ASSERT_EQ(recorder->received.size(), 1u);
    EXPECT_NEAR(recorder->received[0], 60.0f, 3.0f);
}

TEST_F(MovementTest, WithoutADamageComponentAFallIsLoggedOnce) {
    kx_FirstPersonController& player = Player();
    // Without the recorder nothing on the player can take the damage. Both falls are well over 3
    // units, so each reaches the point where it would be dealt.
    Scene().Destroy(*recorder);
    Settle(player);
    // Capturing starts after settling, so the count covers the two falls below: the first logs and
    // the second stays quiet.
    platform::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        Teleport(player, {0, 8, 0});
        rt.Run(2);
        RunUntil([&] { return player.isGrounded() && player.m_PreviouslyGrounded; }, 4.0f);
    }
    EXPECT_EQ(log.Count("skipped: the player has no damage component"), 1);
}

// A ladder up the -Z face of a platform whose top is at y = 4.
class LadderTest : public MovementTest {
protected:
    // The floor and the touch controls come first, since the climb starts by walking and shows a
    // button on the hub.
    void SetUp() override {
        MovementTest::SetUp();
        Box("Platform", {0, 2, 5}, {4, 4, 4});  // z 3..7, top at 4
        // Lives until the end of SetUp, so the ladder, its points and both triggers are created
        // within one scope.
        platform::Scene::BuildScope build(Scene());
        auto& object = Scene().CreateObject("Ladder");
        object.GetTransform().SetPosition({0, 0, 2.9f});
        object.GetTransform().SetEulerAngles({-90, 0, 0});  // forward runs up
        ladder = &object.AddComponent<kx_Ladder>();
        auto point = [&](const char* name, glm::vec3 at) {
            auto& p = Scene().CreateObject(name, &object.GetTransform());
            // Set in world space after parenting, because the ladder is tilted by 90 degrees and
            // local values would point along other axes.
            p.GetTransform().SetPosition(at);
            ladder->Points.emplace_back(&p);
        };
        // Points are listed from the bottom up. The last one lies at z 4.5, beyond the platform's
        // face at z 3, so the climb ends above solid ground.
        point("Bottom", {0, 1.1f, 2.3f});
        point("Middle", {0, 2.6f, 2.3f});
        point("Top", {0, 5.1f, 4.5f});
        auto trigger = [&](const char* name, glm::vec3 at, glm::vec3 size) -> platform::Collider& {
            auto& t = Scene().CreateObject(name, &object.GetTransform());
            t.GetTransform().SetPosition(at);
            // The identity rotation in world space undoes the ladder's tilt, so the box sizes
            // below read as plain width, height and depth.
            t.GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
            auto& box = t.AddComponent<platform::BoxCollider>();
            box.SetSize(size);
            box.SetTrigger(true);
            return box;
        };
        // Covers y 0 to 1.5 and z 1.9 to 2.7, in front of the platform, so a player walking
        // forward from z 0 enters it before reaching the wall.
        ladder->BottomCollider.Reset(&trigger("Low", {0, 0.75f, 2.3f}, {1.5f, 1.5f, 0.8f}));
        ladder->TopCollider.Reset(&trigger("High", {0, 5.0f, 2.3f}, {1.5f, 1.0f, 0.8f}));
    }
    kx_Ladder* ladder = nullptr;
};

TEST_F(LadderTest, ClimbFromTheBottomAndStepOffAtTheTop) {
    // The objects were created as Low and High; the ladder itself gives them these names.
    EXPECT_EQ(ladder->TopCollider->Object().Name(), "TopTrigger");
    EXPECT_EQ(ladder->BottomCollider->Object().Name(), "BottomTrigger");
    kx_FirstPersonController& player = Player({0, 0.05f, 0});
    Settle(player);
    HoldStick({0, 0.7f});
    RunUntil([&] { return player.isClimbing; }, 3.0f);
    ASSERT_TRUE(player.isClimbing) << "walking into the bottom trigger did not start a climb";
    EXPECT_EQ(player.State, PlayerState::Climbing);
    EXPECT_TRUE(kx_TouchHelper::Instance()->JumpLadderButton->ActiveSelf());
    // The stick is still held forward, and that same input now carries the player up.
    RunUntil([&] { return !player.isClimbing; }, 8.0f);
    ASSERT_FALSE(player.isClimbing) << "the climb never reached the top; height "
                                    << player.GetTransform().Position().y;
    ReleaseStick();
    // The climb is over before the step onto the platform is, so the position is read once that
    // move has ended and the player stands.
    RunUntil([&] { return !player.MoveToStarted && player.isGrounded(); }, 3.0f);
    const glm::vec3 at = player.GetTransform().Position();
    EXPECT_GT(at.y, 4.5f) << "not on the platform";
    EXPECT_GT(at.z, 3.5f);
    EXPECT_FALSE(ladder->HasPending);
    EXPECT_FALSE(ladder->CanUse()) << "the top exit did not stamp the ladder";
    EXPECT_FALSE(kx_TouchHelper::Instance()->JumpLadderButton->ActiveSelf());
}

TEST_F(LadderTest, JumpOffLeavesTheLadderAndItRestsBriefly) {
    kx_FirstPersonController& player = Player({0, 0.05f, 0});
    Settle(player);
    HoldStick({0, 0.7f});
    // Waits until the move onto the ladder is finished, so the jump is made from a normal climb
    // and not halfway through getting on.
    RunUntil([&] { return player.isClimbing && !player.MoveToStarted && !ladder->HasPending; }, 5.0f);
    ASSERT_TRUE(player.isClimbing);
    rt.RunFor(0.5f);
    ReleaseStick();
    kx_TouchHelper::Instance()->OnJumpLadderClicked();
    rt.Run(2);
    EXPECT_FALSE(player.isClimbing);
    // The ladder's lower points lie at z 2.3, so a value under 2 means the player was pushed back.
    EXPECT_LT(player.GetTransform().Position().z, 2.0f) << "the jump did not push away from the ladder";
    // Walking straight back in within 1.5 s does not catch the player again.
    HoldStick({0, 0.9f});
    // With the few frames before it, this stays well inside the 1.5 seconds of rest, so being
    // caught again would mean the rest was ignored.
    rt.RunFor(0.8f);
    EXPECT_FALSE(player.isClimbing);
    ReleaseStick();
}

TEST_F(MovementTest, RoundEndFreezesMovementButNotTheView) {
    kx_FirstPersonController& player = Player();
    Settle(player);
    kx_EventHandler::OnRoundEndEvent();
    const glm::vec3 start = player.GetTransform().Position();
    HoldStick({0, 0.9f});
    // A second finger, away from the stick, turns the view while the first one keeps asking for
    // movement.
    const std::int64_t look = NextFinger();
    Fingers().FingerDown(look, {700, 400});
    rt.Run(1);
    for (int i = 1; i <= 10; ++i) {
        // Moves 200 pixels to the right in ten steps with a frame after each, so the view receives
        // a drag and not one jump.
        Fingers().FingerMove(look, {700.0f + 20.0f * i, 400});
        rt.Run(1);
    }
    EXPECT_NEAR(glm::distance(player.GetTransform().Position(), start), 0.0f, 1e-4f);
    EXPECT_GT(std::abs(player.GetTransform().EulerAngles().y), 1.0f) << "the view stopped turning";
    ReleaseStick();
}

TEST_F(MovementTest, FootstepsAvoidRepeatingTheLastClip) {
    kx_FirstPersonController& player = Player();
    auto& library = player.Object().AddComponent<kx_FootStepsLibrary>();
    library.m_FootstepSounds = {"a", "b", "c"};
    player.FootStepLibrary.Reset(&library);
    Settle(player);
    // Repeated because one step could differ by luck. If the clip were drawn evenly from all
    // three, 20 steps without a repeat would have a chance of about 0.0003.
    for (int i = 0; i < 20; ++i) {
        // Copied as a string, since a reference would follow slot 0 and always match after the
        // call.
        const std::string last = library.m_FootstepSounds[0];
        player.PlayFootStepAudio(false);
        EXPECT_NE(library.m_FootstepSounds[0], last) << "step " << i << " repeated its clip";
    }
}

}  // namespace
