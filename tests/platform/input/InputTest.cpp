// Touches, keys and the routing of fingers to widgets, fed as SDL events or straight in.
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRect.h"
#include "support/TestRuntime.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

using platform::Input;
using platform::TouchPhase;

// Each test gets its own TestRuntime, because gtest builds a new fixture object for every TEST_F,
// so no finger or key carries over from one test to the next.
struct InputFixture : ::testing::Test {
    Input& input() { return Input::Of(rt.runtime); }
    // Comparing the whole vector checks the number and order of the touches along with their
    // phases.
    std::vector<TouchPhase> Phases() {
        std::vector<TouchPhase> out;
        for (const auto& t : input().Touches()) out.push_back(t.phase);
        return out;
    }
    TestRuntime rt;
};

TEST_F(InputFixture, ATapInsideOneFrameStillBeginsAndEnds) {
    // Both events arrive before any frame has run. The press takes the first frame and the lift is
    // held back to the second, so code that polls once a frame sees both; the touch is gone in the
    // third.
    input().FingerDown(7, {100, 100});
    input().FingerUp(7, {100, 100});
    rt.Run(1);
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Began});
    rt.Run(1);
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Ended});
    rt.Run(1);
    EXPECT_TRUE(Phases().empty());
}

TEST_F(InputFixture, PhasesAndDeltasFollowTheFinger) {
    input().FingerDown(7, {100, 100});
    rt.Run(1);
    // The first frame reports Began; a second one without events is needed to see Stationary.
    rt.Run(1);
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Stationary});
    EXPECT_EQ(input().GetTouch(0).deltaPosition, glm::vec2(0.0f)) << "a still finger gives no delta";
    // The delta runs from the last frame's position to the newest one: (130, 90) minus (100, 100)
    // is (30, -10). Keeping just the last move would give (20, -5).
    input().FingerMove(7, {110, 95});
    input().FingerMove(7, {130, 90});
    rt.Run(1);
    EXPECT_EQ(Phases(), std::vector{TouchPhase::Moved});
    EXPECT_EQ(input().GetTouch(0).deltaPosition, glm::vec2(30, -10)) << "moves of one frame add up";
    EXPECT_EQ(input().GetTouch(0).startPosition, glm::vec2(100, 100));
    EXPECT_EQ(input().GetTouch(5).fingerId, -1) << "out of range reads as no touch";
}

TEST_F(InputFixture, FingerIdsAreSmallAndReused) {
    input().FingerDown(1001, {10, 10});
    input().FingerDown(2002, {20, 20});
    rt.Run(1);
    EXPECT_EQ(input().GetTouch(0).fingerId, 0);
    EXPECT_EQ(input().GetTouch(1).fingerId, 1);
    input().FingerUp(1001, {10, 10});
    // One frame reports finger 1001 as Ended and the next drops it, which frees id 0. Finger 3003
    // then gets id 0 but sits at index 1, behind 2002, so an index and a fingerId are not
    // interchangeable.
    rt.Run(2);
    input().FingerDown(3003, {30, 30});
    rt.Run(1);
    ASSERT_EQ(input().TouchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).fingerId, 1) << "touches stay in the order they went down";
    EXPECT_EQ(input().GetTouch(1).fingerId, 0) << "the lifted finger's id is free again";
    input().FingerMove(999, {1, 1});
    input().FingerUp(999, {1, 1});
    rt.Run(1);
    EXPECT_EQ(input().TouchCount(), 2) << "events of a finger never seen going down are ignored";
}

TEST_F(InputFixture, PushedSdlEventsBecomeTouchesKeysAndTheMouseFinger) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // SDL gives finger positions as fractions of the window, so the screen size decides the
    // result: 0.25 * 1000 = 250 across, and (1 - 0.2) * 500 = 400 up from the bottom.
    platform::Screen::Of(rt.runtime).SetSize(1000, 500);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 42;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.2f;  // SDL measures from the top
    SDL_PushEvent(&finger);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&key);
    // SDL can send a mouse event for a touch as well and marks it with SDL_TOUCH_MOUSEID. Counting
    // it would make two touches out of one finger.
    SDL_Event touchMouse{};
    touchMouse.type = SDL_MOUSEBUTTONDOWN;
    touchMouse.button.which = SDL_TOUCH_MOUSEID;
    touchMouse.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&touchMouse);
    // The result tells whether a quit was asked for: false here, true further down once SDL_QUIT
    // is in the queue. The pumped events show up in the touches and keys after the next frame.
    EXPECT_FALSE(input().PumpSdlEvents());
    rt.Run(1);
    ASSERT_EQ(input().TouchCount(), 1) << "the mouse copy of a touch is not a second finger";
    EXPECT_EQ(input().GetTouch(0).position, glm::vec2(250, 400));
    EXPECT_TRUE(input().GetKeyDown(SDLK_SPACE));
    EXPECT_TRUE(input().GetKey(SDLK_SPACE));

    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    // An ordinary mouse, unlike the marked one above. Its position is in pixels from the top, so y
    // = 100 becomes 500 - 100 = 400 while x stays 100.
    mouse.button.which = 0;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 100;
    mouse.button.y = 100;
    SDL_PushEvent(&mouse);
    // The same event is sent again with its type changed; the key symbol is still SDLK_SPACE.
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(input().PumpSdlEvents());
    rt.Run(1);
    // Finger 42 was never lifted, so it keeps index 0 and the mouse comes second.
    ASSERT_EQ(input().TouchCount(), 2);
    EXPECT_EQ(input().GetTouch(1).position, glm::vec2(100, 400)) << "the mouse is a finger too";
    EXPECT_FALSE(input().GetKey(SDLK_SPACE));
    EXPECT_TRUE(input().GetKeyUp(SDLK_SPACE));
    EXPECT_FALSE(input().GetKeyDown(SDLK_SPACE));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Adds a canvas with two buttons, 300 pixels apart and 100 wide, so a finger can be on one, on the
// other or on neither. The counters show which of them clicked.
struct ButtonFixture : InputFixture {
    void SetUp() override {
        auto& root = rt->GetScene().CreateObject("Hud");
        // Keeps canvas units equal to pixels, so the tests can use the same numbers for touches
        // and for button positions.
        root.AddComponent<platform::Canvas>().scaleMode = platform::CanvasScaleMode::ConstantPixelSize;
        left = &MakeButton(root, "Left", {100, 100});
        right = &MakeButton(root, "Right", {400, 100});
        left->onClick.Subscribe([this] { ++leftClicks; });
        right->onClick.Subscribe([this] { ++rightClicks; });
    }
    platform::Button& MakeButton(platform::SceneObject& root, const char* name, glm::vec2 center) {
        auto& object = rt->GetScene().CreateObject(name, &root.GetTransform());
        auto& rect = object.AddComponent<platform::UiRect>();
        // With both anchors on the lower left corner nothing stretches: sizeDelta is the full size
        // and anchoredPosition is measured from that corner.
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.anchoredPosition = center;
        rect.sizeDelta = {100, 100};
        return object.AddComponent<platform::Button>();
    }
    platform::Button* left = nullptr;
    platform::Button* right = nullptr;
    int leftClicks = 0;
    int rightClicks = 0;
};

TEST_F(ButtonFixture, APressAndReleaseClicksOnce) {
    input().FingerDown(1, {100, 100});
    input().FingerUp(1, {105, 100});
    // Press and lift are spread over two frames; the third shows that the click does not repeat.
    // The lift is 5 pixels away from the press but still on the button.
    rt.Run(3);
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 0);
}

TEST_F(ButtonFixture, TwoFingersOnTwoButtonsAreKeptApart) {
    input().FingerDown(1, {100, 100});
    input().FingerDown(2, {400, 100});
    rt.Run(1);
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    // The second finger slides off its button and lifts: no click there; the first lifts on its own.
    input().FingerMove(2, {700, 300});
    input().FingerUp(2, {700, 300});
    rt.Run(1);
    EXPECT_TRUE(left->IsPressed()) << "the other finger still holds its button";
    // This finger ends on the button it began on, which is what makes a click.
    input().FingerUp(1, {100, 100});
    rt.Run(1);
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 0);
    EXPECT_FALSE(left->IsPressed());
    EXPECT_FALSE(right->IsPressed());
}

TEST_F(ButtonFixture, AFingerThatSlidesOntoAnotherButtonClicksNeither) {
    input().FingerDown(1, {100, 100});
    rt.Run(1);
    // The left button sees its finger end elsewhere, and the right one never saw a press begin, so
    // neither has a full click.
    input().FingerMove(1, {400, 100});
    input().FingerUp(1, {400, 100});
    rt.Run(1);
    EXPECT_EQ(leftClicks + rightClicks, 0);
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

TEST_F(ButtonFixture, TypingReachesTheFieldATapFocused) {
    // Root() of the left button is the Hud object, so the field hangs under the same canvas as the
    // buttons.
    auto& object = rt->GetScene().CreateObject("Name", &left->Object().GetTransform().Root());
    auto& rect = object.AddComponent<platform::UiRect>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = {700, 100};
    rect.sizeDelta = {200, 50};
    auto& field = object.AddComponent<platform::InputField>();
    std::string submitted;
    field.onSubmit.Subscribe([&](const std::string& text) { submitted = text; });
    // Text typed without focus must be dropped, not kept for later, or it would turn up in the
    // submitted text at the end.
    input().TypeText("lost");
    rt.Run(1);
    EXPECT_EQ(field.GetText(), "") << "nothing is typed into a field without focus";

    input().FingerDown(4, {700, 100});
    input().FingerUp(4, {700, 100});
    // A tap needs two frames, one for its press and one for its lift, before focus can be checked.
    rt.Run(2);
    ASSERT_TRUE(field.IsFocused());
    // Text and keys of one frame must apply in the order they came: "Zoë", then "Zo", then "Zoe!".
    // Adding all text first would let the backspace eat the "!" instead. The ë is two bytes in
    // UTF-8, so the backspace has to remove a whole character, not a byte.
    input().TypeText("Zoë");
    input().KeyDown(SDLK_BACKSPACE);
    input().TypeText("e!");
    input().KeyDown(SDLK_RETURN);
    rt.Run(1);
    EXPECT_EQ(submitted, "Zoe!");
}

}  // namespace
}  // namespace skirmish::testing
