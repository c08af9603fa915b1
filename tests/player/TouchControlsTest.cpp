/*
 * Drives the on-screen controls with simulated fingers and checks what the look pad, the stick,
 * the buttons and their shared hub report. An action queues a finger event and then runs one
 * frame, so a test that needs two moves in the same frame queues both by hand. A finger that goes
 * down on a button or the stick is claimed in the hub's list of touches to ignore, which keeps the
 * pad from following it. That claim has to go when the finger lifts or the controls are hidden,
 * and several tests end by checking that the list is empty.
 */
#include "PlayerFixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRect.h"
#include "player/kx_Joystick.h"

#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "player/kx_TouchBloquer.h"

#include <glm/geometric.hpp>

using namespace skirmish;
using namespace skirmish::testing;

namespace {

class TouchControlsTest : public PlayerTest {
protected:
    // TouchControls also raises the spawn event and runs a frame, so each test starts with the
    // canvas already shown.
    void SetUp() override { TouchControls(); }

    // Presses, then moves the finger by `delta` in the next frame.
    std::int64_t Press(glm::vec2 at) {
        // The finger stays down after the return, so the caller keeps the id to move or lift it.
        // Ids start above 100 and are not the touch indices that the controls report.
        const std::int64_t finger = NextFinger();
        Fingers().FingerDown(finger, at);
        rt.Run(1);
        return finger;
    }
    // One frame per move, so the pad then holds the change since the frame before: from (500, 400)
    // to (505, 410) it reads (5, 10).
    void Move(std::int64_t finger, glm::vec2 to) {
        Fingers().FingerMove(finger, to);
        rt.Run(1);
    }
    void Lift(std::int64_t finger, glm::vec2 at) {
        Fingers().FingerUp(finger, at);
        rt.Run(1);
    }
    glm::vec2 PadDelta() { return {Pad().Horizontal, Pad().Vertical}; }
};

TEST_F(TouchControlsTest, CanvasIsHiddenUntilTheLocalPlayerSpawns) {
    // SetUp has already shown the fixture's own canvas, so the hidden state needs a second runtime
    // that no spawn event has reached yet.
    TestRuntime other{{&platform::RegisterUiComponents, &RegisterMatchComponents, &RegisterPlayerComponents,
                       &RegisterWeaponComponents}};
    ASSERT_TRUE(other->Content().Instantiate("TouchControls").Ok());
    other.Run(1);
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->ControlsVisible());
    kx_EventHandler::PlayerLocalSpawnEvent();
    // No frame runs between the event and this check: the canvas must be shown by the event
    // itself.
    EXPECT_TRUE(hub->ControlsVisible());
}

TEST_F(TouchControlsTest, FingerOnStickNeverTurnsTheViewWhileAnotherFingerLooks) {
    const glm::vec2 lookStart{700, 400};
    // The stick finger goes down first on purpose. The pad follows the first free finger, so
    // without the claim it would take this one.
    const std::int64_t stickFinger = Press(StickPoint({0, 0}));
    const std::int64_t lookFinger = Press(lookStart);
    // Both fingers move in the same frame: only the look finger reaches the pad.
    Fingers().FingerMove(stickFinger, StickPoint({0, 0.5f}));
    Fingers().FingerMove(lookFinger, lookStart + glm::vec2(30, -10));
    rt.Run(1);
    EXPECT_EQ(PadDelta(), glm::vec2(30, -10));
    EXPECT_NEAR(Stick().Vertical(), 0.5f, 1e-4f);
    EXPECT_NEAR(Stick().Horizontal(), 0.0f, 1e-4f);

    // With the look finger gone, the stick finger alone moves nothing on the pad.
    Lift(lookFinger, lookStart + glm::vec2(30, -10));
    Move(stickFinger, StickPoint({0.3f, 0.5f}));
    // -1 means that the pad follows no touch, although the stick finger is still down.
    EXPECT_EQ(Pad().m_TouchID, -1);
    EXPECT_EQ(PadDelta(), glm::vec2(0.0f));
}

TEST_F(TouchControlsTest, FingerThatStartsOnFireAndSlidesOffStaysClaimedUntilItLifts) {
    const glm::vec2 fire = CentreOf("TouchControls/Fire");
    const std::int64_t finger = Press(fire);
    EXPECT_TRUE(Hub().FireDown);
    // The first move takes the finger off the button; the second crosses open screen and would
    // read as (-40, 20) if the pad had taken the finger up.
    Move(finger, {640, 360});
    Move(finger, {600, 380});
    EXPECT_EQ(PadDelta(), glm::vec2(0.0f)) << "a finger from the fire button turned the view";
    EXPECT_TRUE(Hub().FireDown);
    Lift(finger, {600, 380});
    EXPECT_FALSE(Hub().FireDown);
    EXPECT_TRUE(Hub().ActiveIgnoreTouches.empty());
}

TEST_F(TouchControlsTest, PadFollowsTheFirstFreeFingerAndSwitchesWhenItLifts) {
    const std::int64_t first = Press({500, 400});
    const std::int64_t second = Press({800, 400});
    Move(second, {820, 400});
    EXPECT_EQ(PadDelta(), glm::vec2(0.0f)) << "the pad left the finger it follows";
    Move(first, {505, 410});
    EXPECT_EQ(PadDelta(), glm::vec2(5, 10));
    Lift(first, {505, 410});
    Move(second, {800, 390});
    // The delta runs from the second finger's last place, (820, 400), and not from where it was
    // pressed, which would give (0, -10).
    EXPECT_EQ(PadDelta(), glm::vec2(-20, -10));
}

TEST_F(TouchControlsTest, StillOrAbsentFingerReadsAsNoMovement) {
    const std::int64_t finger = Press({500, 400});
    Move(finger, {540, 400});
    ASSERT_EQ(PadDelta(), glm::vec2(40, 0));
    // A frame with no event for the finger, which is still down.
    rt.Run(1);
    EXPECT_EQ(PadDelta(), glm::vec2(0.0f)) << "a stationary finger kept the last delta";
    Move(finger, {580, 400});
    Lift(finger, {580, 400});
    // Lift's frame carries the up itself; this one is the first without any finger.
    rt.Run(1);
    EXPECT_EQ(Pad().m_TouchID, -1);
    EXPECT_EQ(PadDelta(), glm::vec2(0.0f)) << "no finger kept the last delta";
}

TEST_F(TouchControlsTest, StickValueIsClampedToLengthOne) {
    struct Case {
        const char* name;
        glm::vec2
            press;  // on the stick, -1..1 across it (its upper and right edges belong to its neighbours)
        glm::vec3 expected;
    };
    // A corner press such as (0.99, 0.99) has length 1.4 and is scaled back to length 1, which
    // leaves about 0.707 on each axis. A press of length 0.99 is short enough to stay as it is.
    const float d = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"centre", {0, 0}, {0, 0, 0}},
        {"near the right edge", {0.99f, 0}, {0.99f, 0, 0}},
        {"upper-right corner", {0.99f, 0.99f}, {d, 0, d}},
        {"lower-left corner", {-0.999f, -0.999f}, {-d, 0, -d}},
        {"halfway up", {0, 0.5f}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        const std::int64_t finger = Press(StickPoint(c.press));
        // The stick's vertical axis is in z; y is not used for it.
        EXPECT_NEAR(Stick().InputVector().x, c.expected.x, 2e-3f) << c.name;
        EXPECT_NEAR(Stick().InputVector().z, c.expected.z, 2e-3f) << c.name;
        EXPECT_LE(glm::length(Stick().InputVector()), 1.0f + 1e-5f) << c.name;
        Lift(finger, StickPoint(c.press));
        EXPECT_EQ(Stick().InputVector(), glm::vec3(0.0f)) << c.name << ": released stick kept a value";
    }
    // Dragged far outside, the finger still holds the stick at full length.
    const std::int64_t finger = Press(StickPoint({0, 0}));
    // Five half-widths from the centre is well outside the stick, yet the finger that went down on
    // it keeps control.
    Move(finger, StickPoint({5, 0}));
    EXPECT_NEAR(glm::length(Stick().InputVector()), 1.0f, 1e-5f);
    // The touch index, 0 for the only finger down, not the finger's id.
    EXPECT_EQ(Stick().GetTouchID(), 0);
}

TEST_F(TouchControlsTest, TheStickMeasuresFromItsPivot) {
    const float d = 1.0f / std::sqrt(2.0f);
    const struct {
        const char* name;
        glm::vec2 pivot;
        glm::vec3 atCentre;
    } cases[] = {{"pivot at the lower-left corner", {0, 0}, {0, 0, 0}},
                 {"pivot at the centre", {0.5f, 0.5f}, {-d, 0, -d}}};
    auto& rect = *Stick().Object().GetComponent<platform::UiRect>();
    for (const auto& c : cases) {
        rect.pivot = c.pivot;
        // StickPoint is worked out again after the pivot changes, so the press is at the centre of
        // the rectangle in both cases. Measured from the corner pivot the centre reads (0, 0);
        // measured from the centre pivot it reads (-1, -1), which the clamp brings to -0.707 on
        // each axis.
        const std::int64_t finger = Press(StickPoint({0, 0}));
        EXPECT_NEAR(Stick().InputVector().x, c.atCentre.x, 2e-3f) << c.name;
        EXPECT_NEAR(Stick().InputVector().z, c.atCentre.z, 2e-3f) << c.name;
        Lift(finger, StickPoint({0, 0}));
    }
}

TEST_F(TouchControlsTest, TouchPositionIsTheTouchsScreenPoint) {
    const platform::Canvas& canvas = *Stick().Object().GetComponentInParent<platform::Canvas>();
    Press({600, 300});
    const std::int64_t second = Press({700, 200});
    // Touches are numbered from 0 among the fingers now down, so 1 is the second press. An index
    // outside that range gives the zero vector.
    EXPECT_EQ(kx_JoystickUtils::TouchPosition(canvas, 1), glm::vec3(700, 200, 0));
    EXPECT_EQ(kx_JoystickUtils::TouchPosition(canvas, 5), glm::vec3(0.0f)) << "no sixth touch";
    EXPECT_EQ(kx_JoystickUtils::TouchPosition(canvas, -1), glm::vec3(0.0f));
    Lift(second, {700, 200});
}

TEST_F(TouchControlsTest, SecondFingerOnStickIsIgnoredUntilTheFirstLifts) {
    const std::int64_t first = Press(StickPoint({0, 0.99f}));
    const std::int64_t second = Press(StickPoint({-1, 0}));
    // Had the second finger taken over, the value would be 0 here and -0.5 after its move.
    EXPECT_NEAR(Stick().Vertical(), 0.99f, 1e-3f);
    Move(second, StickPoint({-1, -0.5f}));
    EXPECT_NEAR(Stick().Vertical(), 0.99f, 1e-3f);
    Lift(first, StickPoint({0, 0.99f}));
    // The second finger is still down, but it does not inherit the stick; it would have to press
    // again.
    EXPECT_EQ(Stick().lastId, kx_Joystick::kNoFinger);
    Lift(second, StickPoint({-1, -0.5f}));
    EXPECT_TRUE(Hub().ActiveIgnoreTouches.empty());
}

TEST_F(TouchControlsTest, HidingTheCanvasReleasesHeldControls) {
    const glm::vec2 fire = CentreOf("TouchControls/Fire");
    const glm::vec2 stick = StickPoint({0, 0.99f});
    const std::int64_t fireFinger = Press(fire);
    const std::int64_t stickFinger = Press(stick);
    ASSERT_TRUE(Hub().FireDown);
    // One claim for the fire button and one for the stick.
    ASSERT_EQ(Hub().ActiveIgnoreTouches.size(), 2u);
    // Death or pause hides the controls while both fingers are still down.
    Hub().ShowControls(false);
    rt.Run(1);
    EXPECT_FALSE(Hub().FireDown);
    EXPECT_TRUE(Hub().ActiveIgnoreTouches.empty());
    EXPECT_EQ(Stick().InputVector(), glm::vec3(0.0f));
    // Their ups arrive later, to hidden controls: nothing is left claimed either way.
    Lift(fireFinger, fire);
    Lift(stickFinger, stick);
    Hub().ShowControls(true);
    rt.Run(1);
    // A fresh finger shows that the pad still follows touches after the late ups.
    const std::int64_t look = Press({600, 300});
    Move(look, {610, 300});
    EXPECT_EQ(PadDelta(), glm::vec2(10, 0));
}

TEST_F(TouchControlsTest, ButtonsRaiseTheirEvents) {
    struct Case {
        const char* button;
        // A reference, so that the test listens to the hub's own event and not to a copy.
        kx_TouchHelper::ButtonEvent& event;
    };
    const Case cases[] = {
        {"Fire", kx_TouchHelper::OnFireClick()}, {"Reload", kx_TouchHelper::OnReload()},
        {"Crouch", kx_TouchHelper::OnCrouch()},  {"Jump", kx_TouchHelper::OnJump()},
        {"Kit", kx_TouchHelper::OnKit()},        {"Pause", kx_TouchHelper::OnPause()},
    };
    for (const Case& c : cases) {
        int raised = 0;
        // Declared after the counter it writes to, so it stops listening before the counter goes.
        // It lasts for one pass, which keeps each count to its own button.
        platform::Subscription<> listen(c.event, [&raised] { ++raised; });
        const glm::vec2 at = CentreOf(std::string("TouchControls/") + c.button);
        Lift(Press(at), at);
        EXPECT_EQ(raised, 1) << c.button;
    }
    std::vector<bool> talk;
    platform::Subscription<bool> listen(kx_TouchHelper::OnTransmit(),
                                        [&talk](bool on) { talk.push_back(on); });
    const glm::vec2 ptt = CentreOf("TouchControls/PushToTalk");
    Lift(Press(ptt), ptt);
    // Push to talk reports both edges, true on the press and false on the lift, unlike the buttons
    // above, which are counted once per tap.
    EXPECT_EQ(talk, (std::vector<bool>{true, false}));
    const glm::vec2 aim = CentreOf("TouchControls/Aim");
    Lift(Press(aim), aim);
    // The finger has already lifted, so aim is a state that outlasts the tap.
    EXPECT_TRUE(Hub().isAim);
    Hub().OnPushToTalkChange(false);
    // The button is switched off by now, hence the lookup that includes inactive objects.
    EXPECT_FALSE(Scene().FindIncludingInactive("TouchControls/PushToTalk")->ActiveSelf());
}

TEST_F(TouchControlsTest, ChatTappedTwiceReturnsToPlay) {
    // The chat's field, as the room wires it to the hub (off the touch canvas, out of the way).
    auto& field = Scene().CreateObject("ChatField");
    Hub().ChatInput.Reset(&field.AddComponent<platform::InputField>());
    const glm::vec2 chat = CentreOf("TouchControls/Chat");
    Lift(Press(chat), chat);
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    // The first tap opens the chat and the second, on the same button, closes it.
    EXPECT_TRUE(kx_GameData::Instance()->isChating);
    Lift(Press(chat), chat);
    EXPECT_FALSE(kx_GameData::Instance()->isChating);
}

TEST_F(TouchControlsTest, UnbalancedClaimsOnlyWarn) {
    platform::LogCapture log;
    kx_TouchBloquer& bloquer = *Scene().Find("TouchControls/Jump")->GetComponent<kx_TouchBloquer>();
    // Called directly with an id that no finger has, because real presses and lifts come in pairs.
    bloquer.OnPointerDown(7);
    bloquer.OnPointerDown(7);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "Touch 7 is already in the list of active touches to ignore!"));
    bloquer.OnPointerUp(7);
    // The up before this one cleared the doubled down, so this one finds nothing to remove and
    // warns.
    bloquer.OnPointerUp(7);
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Warning, "Touch 7 is not in the list of active touches to ignore!"));
    EXPECT_TRUE(Hub().ActiveIgnoreTouches.empty());
}

TEST(PitchClamp, KeepsPitchInsideTheLimits) {
    struct Case {
        float pitch, min, max, expected;
    };
    const Case cases[] = {
        {30, -90, 90, 30}, {-120, -90, 90, -90}, {100, -90, 90, 90}, {45, -30, 30, 30}, {0, -90, 90, 0}};
    for (const Case& c : cases) {
        const glm::quat q = glm::angleAxis(glm::radians(c.pitch), glm::vec3(1, 0, 0));
        const glm::quat clamped = glm::normalize(kx_TouchHelper::ClampRotationAroundXAxis(q, c.min, c.max));
        // A turn by p about x has x = sin(p/2) and w = cos(p/2), so twice the arc tangent of their
        // ratio gives the pitch back. For 100 degrees limited to 90 the ratio becomes 1, and 2 *
        // 45 = 90.
        EXPECT_NEAR(glm::degrees(2.0f * std::atan2(clamped.x, clamped.w)), c.expected, 1e-3f) << c.pitch;
    }
}

}  // namespace
