/*
 * Drives the touch controls from a keyboard and checks that keys have the same effect as fingers.
 * Key events go in through the fixture's input source, a frame is run, and the results are read
 * from the stick, the hub's flags or the hub's events. Keys held across frames matter as much as
 * presses: several tests leave them down while the chat, the ladder button or the visibility of
 * the controls changes. A frame has to run after each change of input before its effect can be
 * read.
 */
#include "PlayerFixture.h"

#include "match/kx_GameData.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiInput.h"
#include "player/DesktopKeys.h"

#include <initializer_list>

using namespace skirmish;
using namespace skirmish::testing;

namespace {

// Most checks here need no player body, so SetUp makes just the touch controls; a test that reads
// PlayerState has to add the floor and the player itself.
class DesktopKeysTest : public PlayerTest {
protected:
    void SetUp() override { TouchControls(); }

    // The keys go down before a single frame runs, so a combination such as shift and W is seen as
    // a whole and never as W alone first.
    void Down(std::initializer_list<SDL_Keycode> keys) {
        for (SDL_Keycode key : keys) Fingers().KeyDown(key);
        rt.Run(1);
    }
    // The frame after the release is what lets the controls notice it; without that frame, the
    // next Down could look like one long press.
    void Up(std::initializer_list<SDL_Keycode> keys) {
        for (SDL_Keycode key : keys) Fingers().KeyUp(key);
        rt.Run(1);
    }
    // A chat field as the room wires it to the hub.
    platform::InputField& ChatField() {
        auto& object = Scene().CreateObject("ChatField", &Hub().Object().GetTransform());
        auto& field = object.AddComponent<platform::InputField>();
        // This link is what makes the chat key open a chat. The last chat test leaves it out and
        // expects no chat state.
        Hub().ChatInput.Reset(&field);
        return field;
    }
};

TEST_F(DesktopKeysTest, DirectionKeysMoveTheStick) {
    // The share of each axis on a diagonal: d squared twice adds up to kWalkLength squared, so W
    // and D together are no faster than W alone.
    const float d = DesktopKeys::kWalkLength / std::sqrt(2.0f);
    struct Case {
        const char* name;
        std::initializer_list<SDL_Keycode> keys;
        glm::vec3 expected;
    };
    // Two keys for one direction count once, opposite keys cancel, and shift changes the length
    // only when moving forward.
    const Case cases[] = {
        {"W", {SDLK_w}, {0, 0, DesktopKeys::kWalkLength}},
        {"up arrow", {SDLK_UP}, {0, 0, DesktopKeys::kWalkLength}},
        {"S", {SDLK_s}, {0, 0, -DesktopKeys::kWalkLength}},
        {"A", {SDLK_a}, {-DesktopKeys::kWalkLength, 0, 0}},
        {"right arrow and D together", {SDLK_RIGHT, SDLK_d}, {DesktopKeys::kWalkLength, 0, 0}},
        {"W and D", {SDLK_w, SDLK_d}, {d, 0, d}},
        {"A and D cancel", {SDLK_a, SDLK_d}, {0, 0, 0}},
        {"shift alone", {SDLK_LSHIFT}, {0, 0, 0}},
        {"shift backwards walks", {SDLK_LSHIFT, SDLK_s}, {0, 0, -DesktopKeys::kWalkLength}},
        {"shift forward", {SDLK_LSHIFT, SDLK_w}, {0, 0, DesktopKeys::kRunForward}},
    };
    for (const Case& c : cases) {
        Down(c.keys);
        EXPECT_NEAR(Stick().Horizontal(), c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(Stick().Vertical(), c.expected.z, 1e-5f) << c.name;
        // A longer vector would be a value that a finger on the stick is not expected to give.
        EXPECT_LE(glm::length(Stick().InputVector()), 1.0f + 1e-5f) << c.name;
        Up(c.keys);
        EXPECT_EQ(Stick().InputVector(), glm::vec3(0.0f)) << c.name << ": released keys left a value";
    }
}

TEST_F(DesktopKeysTest, ShiftRunsAndPlainKeysWalk) {
    Floor();
    kx_FirstPersonController& player = Player();
    // The player must stand on the floor first, or the states of its first landing would mix with
    // those the keys cause.
    Settle(player);
    struct Case {
        std::initializer_list<SDL_Keycode> keys;
        PlayerState expected;
    };
    const Case cases[] = {
        {{SDLK_w}, PlayerState::Walking},
        {{SDLK_w, SDLK_a}, PlayerState::Walking},
        {{SDLK_LSHIFT, SDLK_w}, PlayerState::Running},
        {{SDLK_LSHIFT, SDLK_w, SDLK_d}, PlayerState::Running},
    };
    for (const Case& c : cases) {
        Down(c.keys);
        // The stick has its value after Down; these extra frames give the controller time to turn
        // it into a state.
        rt.Run(3);
        EXPECT_EQ(player.State, c.expected) << "keys held: " << c.keys.size();
        Up(c.keys);
        rt.Run(3);
        EXPECT_EQ(player.State, PlayerState::Idle);
    }
}

TEST_F(DesktopKeysTest, KeysPressTheButtons) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        kx_TouchHelper::ButtonEvent& event;
    };
    const Case cases[] = {
        {"space", SDLK_SPACE, kx_TouchHelper::OnJump()},
        {"C", SDLK_c, kx_TouchHelper::OnCrouch()},
        {"R", SDLK_r, kx_TouchHelper::OnReload()},
        {"G", SDLK_g, kx_TouchHelper::OnKit()},
        {"F", SDLK_f, kx_TouchHelper::OnFireClick()},
        {"left ctrl", SDLK_LCTRL, kx_TouchHelper::OnFireClick()},
    };
    for (const Case& c : cases) {
        int raised = 0;
        // Subscribed per row and declared after the counter it captures by reference, so it is
        // destroyed first and cannot outlive that counter.
        platform::Subscription<> listen(c.event, [&raised] { ++raised; });
        Down({c.key});
        rt.Run(2);  // held down: one press, not one per frame
        Up({c.key});
        EXPECT_EQ(raised, 1) << c.name;
    }
}

// Three kinds of key: fire is true while F is down, talk raises an event on each change, and aim
// flips once per press.
TEST_F(DesktopKeysTest, HeldAndToggledKeys) {
    Down({SDLK_f});
    EXPECT_TRUE(Hub().FireDown);
    Up({SDLK_f});
    EXPECT_FALSE(Hub().FireDown);

    // The list records changes, not frames: V stays down for three frames and must still give a
    // single true, then a single false.
    std::vector<bool> talk;
    platform::Subscription<bool> listen(kx_TouchHelper::OnTransmit(),
                                        [&talk](bool on) { talk.push_back(on); });
    Down({SDLK_v});
    rt.Run(2);
    Up({SDLK_v});
    EXPECT_EQ(talk, (std::vector<bool>{true, false}));

    Down({SDLK_q});
    Up({SDLK_q});
    EXPECT_TRUE(Hub().isAim);
    Down({SDLK_q});
    Up({SDLK_q});
    EXPECT_FALSE(Hub().isAim);

    // While climbing, space jumps off the ladder instead.
    Hub().JumpLadderButton->SetActive(true);
    // There is no climbing player in this test. The active ladder button alone decides which of
    // the two events space raises, so both are counted.
    int jumps = 0, jumpOffs = 0;
    platform::Subscription<> onJump(kx_TouchHelper::OnJump(), [&jumps] { ++jumps; });
    platform::Subscription<> onJumpOff(kx_TouchHelper::OnJumpLadder(), [&jumpOffs] { ++jumpOffs; });
    Down({SDLK_SPACE});
    Up({SDLK_SPACE});
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(jumpOffs, 1);
}

TEST_F(DesktopKeysTest, FingerOnTheStickWinsOverTheKeys) {
    Down({SDLK_w});
    // W stays down for the whole test. That is why the stick returns to kWalkLength, and not to
    // zero, when the finger lifts.
    const std::int64_t finger = NextFinger();
    Fingers().FingerDown(finger, StickPoint({0.5f, -0.5f}));
    rt.Run(1);
    EXPECT_NEAR(Stick().Horizontal(), 0.5f, 1e-3f);
    EXPECT_NEAR(Stick().Vertical(), -0.5f, 1e-3f);
    Fingers().FingerUp(finger, StickPoint({0.5f, -0.5f}));
    rt.Run(1);
    EXPECT_NEAR(Stick().Vertical(), DesktopKeys::kWalkLength, 1e-5f)
        << "the keys take over again once the finger lifts";
}

TEST_F(DesktopKeysTest, TypingInTheChatNeverMovesThePlayer) {
    platform::InputField& field = ChatField();
    // F is left down, so the later check proves that opening the chat drops the fire and does not
    // wait for the key's release.
    Down({SDLK_f});
    ASSERT_TRUE(Hub().FireDown);
    Down({SDLK_t});
    Up({SDLK_t});
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    EXPECT_TRUE(kx_GameData::Instance()->isChating);
    ASSERT_TRUE(field.IsFocused());
    EXPECT_FALSE(Hub().FireDown) << "opening the chat kept the fire held";

    int presses = 0;
    platform::Subscription<> onJump(kx_TouchHelper::OnJump(), [&presses] { ++presses; });
    platform::Subscription<> onCrouch(kx_TouchHelper::OnCrouch(), [&presses] { ++presses; });
    Down({SDLK_w, SDLK_d, SDLK_SPACE, SDLK_c, SDLK_q, SDLK_t});
    // Text arrives separately from key presses. The field must end up with exactly these four
    // characters, so the six keys above add none of their own.
    Fingers().TypeText("wd c");
    rt.Run(1);
    EXPECT_EQ(Stick().InputVector(), glm::vec3(0.0f));
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(Hub().isAim);
    EXPECT_TRUE(kx_GameData::Instance()->isChating) << "T typed in the chat closed it";
    EXPECT_EQ(field.GetText(), "wd c");

    // Once the line is sent the keys still held move the player again.
    platform::UiInput::Of(*rt).SetFocus(nullptr);
    rt.Run(1);
    // W and D have been down since before the focus was lost, so no new press is needed for the
    // stick to move.
    EXPECT_GT(Stick().Vertical(), 0.0f);
}

TEST_F(DesktopKeysTest, WithoutAChatFieldTheChatButtonLeavesThePlayerFree) {
    Down({SDLK_t});
    Up({SDLK_t});
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    EXPECT_FALSE(kx_GameData::Instance()->isChating) << "nothing to type into, so no chat state";
    Down({SDLK_w});
    EXPECT_GT(Stick().Vertical(), 0.0f);
}

TEST_F(DesktopKeysTest, HiddenControlsIgnoreKeysAndLetGo) {
    Down({SDLK_w, SDLK_f, SDLK_v});
    ASSERT_TRUE(Hub().FireDown);
    // The listener starts after V is already down, so the opening true is missed and the one entry
    // expected is the false raised by hiding.
    std::vector<bool> talk;
    platform::Subscription<bool> listen(kx_TouchHelper::OnTransmit(),
                                        [&talk](bool on) { talk.push_back(on); });
    Hub().ShowControls(false);
    rt.Run(1);
    EXPECT_FALSE(Hub().FireDown);
    EXPECT_EQ(talk, (std::vector<bool>{false}));
    EXPECT_EQ(Stick().InputVector(), glm::vec3(0.0f));

    int jumps = 0;
    platform::Subscription<> onJump(kx_TouchHelper::OnJump(), [&jumps] { ++jumps; });
    Down({SDLK_SPACE});
    EXPECT_EQ(jumps, 0);
    // Shown again, the keys still down act from the next frame.
    Hub().ShowControls(true);
    rt.Run(1);
    EXPECT_TRUE(Hub().FireDown);
    EXPECT_GT(Stick().Vertical(), 0.0f);
}

}  // namespace
