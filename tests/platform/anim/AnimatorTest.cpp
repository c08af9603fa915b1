/*
 * Checks the Animator's parameters, states, layers, transitions, clip events and blend trees on a
 * rig with one bone. Clips have to be made before Rig is called, because the fixture looks up the
 * names in the controller at that point. Time moves through Advance in small steps or through
 * frames of the runtime, and the outcome is read from the state info or from the bone's yaw. Many
 * clips hold one constant yaw, so a blend can be checked as a weighted sum of angles.
 */
#include "AnimFixture.h"

#include "platform/core/Log.h"

using namespace skirmish::platform;
using skirmish::testing::AnimTest;
using skirmish::testing::TurnClip;
using skirmish::testing::Yaw;

namespace {

// Two looping poses A (yaw 0) and B (yaw 90) and a one-shot C, joined by a trigger and a bool.
const char* kStates = R"({
  "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 0.5},
                 {"name": "Armed", "type": "Bool"}, {"name": "Gun", "type": "Int", "default": 3}],
  "layers": [
    {"name": "Base", "defaultState": "A",
     "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}, {"name": "C", "clip": "c"}],
     "transitions": [{"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "Go", "mode": "If"}]},
                     {"from": "B", "to": "C", "duration": 0, "conditions": [{"parameter": "Go", "mode": "If"}]},
                     {"from": "C", "to": "A", "duration": 0, "hasExitTime": true, "exitTime": 1}]},
    {"name": "Upper", "defaultState": "Empty", "states": [{"name": "Empty"}, {"name": "Fire", "clip": "c"}]},
    {"name": "Hit", "defaultState": "Empty", "states": [{"name": "Empty"}]}
  ]})";

class AnimatorStates : public AnimTest {
protected:
    void SetUp() override {
        // a and b hold one angle throughout, so the bone's yaw tells how much of each is in the
        // pose. c turns from 0 to 40 in half a second, so its yaw tells the time within it.
        Clip("a", TurnClip(0, 0, 1, true));
        Clip("b", TurnClip(90, 90, 1, true));
        Clip("c", TurnClip(0, 40, 0.5f, false));
    }
};

TEST_F(AnimatorStates, ParametersReadBackWhatWasSet) {
    Animator& animator = Rig(kStates);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.5f);  // defaults first
    EXPECT_EQ(animator.GetInteger("Gun"), 3);
    animator.SetFloat("Speed", 6.25f);
    animator.SetInteger("Gun", -1);
    animator.SetBool("Armed", true);
    animator.SetTrigger("Go");
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 6.25f);
    EXPECT_EQ(animator.GetInteger("Gun"), -1);
    EXPECT_TRUE(animator.GetBool("Armed"));
    // A trigger reads like a bool and stays true until it is reset or, as a later test shows, a
    // transition uses it.
    EXPECT_TRUE(animator.GetBool("Go"));
    animator.ResetTrigger("Go");
    EXPECT_FALSE(animator.GetBool("Go"));

    // Unknown names and the wrong type change nothing and are logged once.
    LogCapture log;
    animator.SetFloat("Gun", 2.0f);
    animator.SetFloat("Gun", 2.0f);
    animator.SetBool("Missing", true);
    EXPECT_EQ(animator.GetInteger("Gun"), -1);
    // The failed SetBool did not create the parameter, so reading it gives false.
    EXPECT_FALSE(animator.GetBool("Missing"));
    EXPECT_EQ(log.Count("parameter \"Gun\", which is a Int"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "parameter \"Missing\", which does not exist"));
}

TEST_F(AnimatorStates, StatesAndLayersReadBack) {
    Animator& animator = Rig(kStates);
    EXPECT_EQ(animator.LayerCount(), 3);
    EXPECT_EQ(animator.GetLayerIndex("Hit"), 2);
    EXPECT_EQ(animator.CurrentStateName(0), "A");
    EXPECT_EQ(animator.CurrentStateName(1), "Empty");
    Advance(0.25f);
    // Normalized time counts in clip lengths: 0.25 s of a 1 s clip is 0.25.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).length, 1.0f);

    animator.Play("Fire", 1, 0.0f);  // by layer, from the start
    EXPECT_EQ(animator.CurrentStateName(1), "Fire");
    EXPECT_EQ(animator.CurrentStateName(0), "A");
    animator.Play("B");  // the first layer that has it
    EXPECT_EQ(animator.CurrentStateName(0), "B");
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    Advance(0.5f);
    animator.Play("B");  // already playing: keeps its time
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(animator.ClipLength("c"), 0.5f);
    // Fire has no length of its own; it comes from clip c, which lasts 0.5 s.
    EXPECT_FLOAT_EQ(animator.StateLength("Fire"), 0.5f);

    LogCapture log;
    animator.Play("Nowhere");
    // A name that is not found leaves the playing state as it was.
    EXPECT_EQ(animator.CurrentStateName(0), "B");
    EXPECT_TRUE(log.Contains("no state \"Nowhere\""));
}

TEST_F(AnimatorStates, TheRuntimeAdvancesAnimatorsEveryFrame) {
    Animator& animator = Rig(kStates);
    rt.Run(30, 1.0f / 60.0f);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-3f);
    animator.speed = 2.0f;
    rt.Run(15, 1.0f / 60.0f);
    // 30 frames at normal speed gave 0.5, and 15 frames at double speed add 15 / 60 * 2 = 0.5.
    // After one full loop the value is expected to be 1, not back at 0.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
    animator.SetEnabled(false);
    rt.Run(15, 1.0f / 60.0f);
    // Disabled, the animator stands still: 15 more frames leave the time at 1.0.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-3f);
}

TEST_F(AnimatorStates, ATriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator& animator = Rig(kStates);
    animator.SetTrigger("Go");
    // The transitions in kStates have a duration of 0, so a single frame is enough to change
    // state.
    Advance(1.0f / 60.0f);
    EXPECT_EQ(animator.CurrentStateName(0), "B");
    EXPECT_FALSE(animator.GetBool("Go"));
    // B -> C waits on the same trigger: the one already used must not move it on.
    Advance(0.5f);
    EXPECT_EQ(animator.CurrentStateName(0), "B");
    animator.SetTrigger("Go");
    Advance(1.0f / 60.0f);
    EXPECT_EQ(animator.CurrentStateName(0), "C");
}

TEST_F(AnimatorStates, ExitTimeTakesAOneShotBack) {
    Animator& animator = Rig(kStates);
    animator.Play("C");
    // C lasts 0.5 s and has an exit time of 1, its full length. At 0.4 s it is still playing, at
    // 0.6 s it has left. That transition has no condition, so time alone takes it back to A.
    Advance(0.4f);
    EXPECT_EQ(animator.CurrentStateName(0), "C");
    Advance(0.2f);
    EXPECT_EQ(animator.CurrentStateName(0), "A");
}

TEST_F(AnimatorStates, CrossFadeWeighsBothStates) {
    Animator& animator = Rig(kStates);
    Advance(0.1f);
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 0.0f, 0.01f);
    // The fade takes half a second here. After 0.25 s the weight is 0.5 and the yaw 0.5 * 90 = 45;
    // after 0.35 s the weight is 0.7 and the yaw 63.
    animator.CrossFade("B", 0.5f);
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).name, "B");
    Advance(0.25f);
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_NEAR(animator.TransitionWeight(0), 0.5f, 0.02f);
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 45.0f, 2.0f);
    Advance(0.1f);
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 63.0f, 2.0f);
    // With 0.55 s in total the fade is over. B, until now the next state, becomes the current one
    // and the bone shows its angle alone.
    Advance(0.2f);
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(animator.CurrentStateName(0), "B");
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 90.0f, 0.01f);
}

TEST_F(AnimatorStates, AnUpperLayerOverridesOnlyWhileItPlays) {
    Animator& animator = Rig(kStates);
    animator.Play("B");
    animator.Play("Fire", 1, 0.0f);
    Advance(0.25f);
    // c has run 0.25 of its 0.5 s, so it stands at 40 * 0.5 = 20. The base layer's 90 does not
    // show through at all.
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 20.0f, 1.0f);  // layer 1's clip, halfway
    animator.SetLayerWeight(1, 0.5f);
    Advance(1.0f / 60.0f);
    // One frame later c has turned a little past 20. At half weight the yaw lies midway between
    // the layers: 90 - 69.3 * 0.5 = 55.35, and the tolerance covers the rounded 20.7.
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 90.0f - (90.0f - 20.7f) * 0.5f, 1.5f);
    animator.Play("Empty", 1);
    // Empty has no clip, so the upper layer contributes nothing even though its weight is still
    // 0.5, and the base pose returns in full.
    Advance(1.0f / 60.0f);
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 90.0f, 0.01f);
}

// One playback of a clip that lasts 1 s and has a single event. For a looping clip, fired counts
// how often the event time comes round: at 0.5 within 3 s it is met at 0.5, 1.5 and 2.5, so 3.
struct EventCase {
    const char* name;
    bool loop;
    float eventTime;
    float frame;    // seconds per frame
    float seconds;  // how long it plays
    int fired;
};

class AnimatorEvents : public AnimTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireOncePerLoopAtTheirTime) {
    const EventCase& c = GetParam();
    const std::string events = "[{\"time\": " + std::to_string(c.eventTime) + ", \"function\": \"Ping\"}]";
    Clip("e", TurnClip(0, 10, 1.0f, c.loop, events));
    // The controller names no default state; E, the first in its layer, starts by itself.
    Animator& animator = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "E", "clip": "e"}]}]})");
    int fired = 0;
    // The second argument owns the handler. Here it is the animator itself, so the handler stays
    // for the whole test.
    animator.AddEventHandler("Ping", animator, [&fired] { ++fired; });
    Advance(c.seconds, c.frame);
    EXPECT_EQ(fired, c.fired);
}

// A frame of 2.2 s crosses 0.5 and 1.5, so one step has to fire twice. An event at 0 is met at 0,
// 1 and 2 within 2.05 s. One at the end is met at 1 and at 2, where the last frame lands exactly.
// The one-shot passes 0.5 once and then stays silent.
INSTANTIATE_TEST_SUITE_P(Frames, AnimatorEvents,
                         ::testing::Values(EventCase{"SmallFrames", true, 0.5f, 1.0f / 60.0f, 3.0f, 3},
                                           EventCase{"FramesThatStepOverIt", true, 0.5f, 0.3f, 3.0f, 3},
                                           EventCase{"OneFrameOverTwoLoops", true, 0.5f, 2.2f, 2.2f, 2},
                                           EventCase{"AtTheStart", true, 0.0f, 0.1f, 2.05f, 3},
                                           EventCase{"AtTheEnd", true, 1.0f, 0.25f, 2.0f, 2},
                                           EventCase{"OneShotOnlyOnce", false, 0.5f, 0.1f, 3.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTest, EventsWithoutAHandlerAreLoggedAndHandlersLeaveWithTheirOwner) {
    Clip("e", TurnClip(0, 10, 0.5f, true, R"([{"time": 0.1, "function": "Ping"}])"));
    Animator& animator = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "E", "clip": "e"}]}]})");
    auto& listener = rt->GetScene().CreateObject("Listener");
    int fired = 0;
    // This animator gets no controller. It serves as an owner on another object, whose destruction
    // must take the handler along.
    auto& owner = listener.AddComponent<Animator>();
    animator.AddEventHandler("Ping", owner, [&fired] { ++fired; });
    Advance(0.3f);
    EXPECT_EQ(fired, 1);
    rt->GetScene().DestroyImmediate(listener);
    LogCapture log;
    // The clip loops every 0.5 s, so the time from 0.3 to 1.3 meets the event at 0.6 and at 1.1.
    // Two events without a handler still give one log line.
    Advance(1.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log.Count("Animation event \"Ping\" on \"Rig\" has no handler"), 1);
}

TEST_F(AnimTest, BlendTreesWeighClipsByTheirParameters) {
    Clip("idle", TurnClip(0, 0, 1, true));
    Clip("fwd", TurnClip(60, 60, 1, true));
    Clip("side", TurnClip(-30, -30, 1, true));
    Clip("slow", TurnClip(10, 10, 1, true));
    Clip("fast", TurnClip(50, 50, 2, true));
    Animator& animator = Rig(R"({
      "parameters": [{"name": "X", "type": "Float"}, {"name": "Y", "type": "Float"}, {"name": "Speed", "type": "Float"}],
      "layers": [{"name": "Base", "states": [
        {"name": "Move", "blendTree": {"type": "2D", "parameters": ["X", "Y"], "children": [
          {"clip": "idle", "position": [0, 0]}, {"clip": "fwd", "position": [0, 4]}, {"clip": "side", "position": [4, 0]}]}},
        {"name": "Run", "blendTree": {"type": "1D", "parameter": "Speed", "children": [
          {"clip": "slow", "threshold": 0}, {"clip": "fast", "threshold": 6}]}}]}]})");
    struct Case {
        float x, y, yaw;
    };
    // On a child's own position its clip counts alone. (0, 2) is halfway between idle and fwd and
    // gives 30. (0, 9) lies beyond fwd and is held at 60 instead of being carried further.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 4, 60}, Case{4, 0, -30}, Case{0, 2, 30}, Case{0, 9, 60}}) {
        animator.SetFloat("X", c.x);
        animator.SetFloat("Y", c.y);
        // A changed parameter shows in the pose after the next step.
        Advance(1.0f / 60.0f);
        EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), c.yaw, 0.5f) << "at " << c.x << ", " << c.y;
    }
    animator.Play("Run");
    // 3 is midway between the thresholds 0 and 6, so both clips weigh half: 0.5 * 10 + 0.5 * 50 =
    // 30 degrees, and a length of 0.5 * 1 + 0.5 * 2 = 1.5 s.
    animator.SetFloat("Speed", 3.0f);
    Advance(1.0f / 60.0f);
    EXPECT_NEAR(Yaw(Bone(animator).LocalRotation()), 30.0f, 0.5f);
    // The tree's clips run in step: one loop lasts as long as their weighted lengths.
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).length, 1.5f, 1e-4f);
}

}  // namespace
