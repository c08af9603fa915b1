/*
 * Drives the UI input router with made-up fingers and checks which widget gets them. A finger
 * going down is matched against what is drawn there, claimed by a receiver at or above the hit
 * object, and stays with that receiver until it is lifted, cancelled or pressed anew. Buttons
 * count their clicks and a logging receiver records the order of events, so both the outcome and
 * the sequence can be compared. Later tests run whole controls, such as sliders, text fields and
 * dropdowns, through the same finger calls.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiInput.h"

#include <gtest/gtest.h>

using namespace skirmish::platform;
using skirmish::testing::kReferenceScreen;
using skirmish::testing::UiFixture;

namespace {

// Records what reaches it, for routing tests.
class Probe : public PointerReceiver {
public:
    // Entries hold the phase and the finger's id, such as "drag2", in order of arrival. Positions
    // are not recorded.
    std::vector<std::string> log;
    void OnPointerDown(const PointerEventData& e) override {
        log.push_back("down" + std::to_string(e.fingerId));
    }
    void OnPointerDrag(const PointerEventData& e) override {
        log.push_back("drag" + std::to_string(e.fingerId));
    }
    void OnPointerUp(const PointerEventData& e) override { log.push_back("up" + std::to_string(e.fingerId)); }
    void OnPointerClick(const PointerEventData& e) override {
        log.push_back("click" + std::to_string(e.fingerId));
    }
};

// Members are initialised in the order they are declared, so `ui` must stay first: the canvas and
// the input are both taken from it.
struct UiInputTest : ::testing::Test {
    UiFixture ui;
    SceneObject& canvas = ui.MakeCanvas("Canvas");
    UiInput& input = UiInput::Of(*ui.rt);

    // The subscription keeps a reference to `clicks`, so the caller's counter has to outlive the
    // last tap on the button.
    Button& MakeButton(SceneObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size,
                       int& clicks) {
        SceneObject& object = ui.MakeWidget(parent, name, at, size);
        object.AddComponent<Image>();
        auto& button = object.AddComponent<Button>();
        button.onClick.Subscribe([&clicks] { ++clicks; });
        return button;
    }
    // Down and up happen at the same point with no frame run in between, so a click must be
    // delivered within the FingerUp call.
    void Tap(glm::vec2 at, int finger = 0) {
        input.FingerDown(finger, at, kReferenceScreen);
        input.FingerUp(finger, at, kReferenceScreen);
    }
};

TEST_F(UiInputTest, TapClicksTheTopmostOfOverlappingButtons) {
    int lower = 0, upper = 0;
    MakeButton(canvas, "Lower", {100, 100}, {100, 100}, lower);
    MakeButton(canvas, "Upper", {150, 100}, {100, 100}, upper);  // later sibling: drawn on top

    Tap({160, 100});  // inside both
    Tap({60, 100});   // only the lower one
    Tap({600, 600});  // nothing
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);
}

TEST_F(UiInputTest, HigherSortOrderCanvasWinsRegardlessOfCreationOrder) {
    SceneObject& overlay = ui.MakeCanvas("Overlay", 10);
    int under = 0, over = 0;
    MakeButton(overlay, "Over", {100, 100}, {100, 100}, over);
    canvas.GetComponent<Canvas>()->sortOrder = 0;
    // Under is created last and covers the same area as Over, so just the canvas sort order of 10
    // against 0 can decide for Over.
    MakeButton(canvas, "Under", {100, 100}, {100, 100}, under);
    Tap({100, 100});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
}

TEST_F(UiInputTest, PanelsBlockOrLetFingersThrough) {
    int clicks = 0;
    MakeButton(canvas, "Button", {100, 100}, {100, 100}, clicks);
    // The panel spans -50 to 250 on both axes and is a later sibling, so it covers the whole
    // button. The stages below switch off one reason for blocking at a time and restore it before
    // the next, and `clicks` adds up across them.
    SceneObject& panel = ui.MakeWidget(canvas, "Panel", {100, 100}, {300, 300});
    panel.AddComponent<Image>();  // a backdrop that takes fingers
    auto& group = panel.AddComponent<OpacityGroup>();

    // FingerDown returns true for a hit on UI even where no receiver takes the finger; the panel
    // has an image but no control.
    EXPECT_TRUE(input.FingerDown(0, {100, 100}, kReferenceScreen)) << "the backdrop is UI";
    input.FingerUp(0, {100, 100}, kReferenceScreen);
    EXPECT_EQ(clicks, 0) << "an image above the button stops the finger";

    group.blocksPointer = false;
    Tap({100, 100});
    EXPECT_EQ(clicks, 1) << "a group that lets fingers through exposes the button";

    group.blocksPointer = true;
    panel.GetComponent<Image>()->receivesPointer = false;
    Tap({100, 100});
    EXPECT_EQ(clicks, 2) << "an image that does not receive pointers is transparent to fingers";

    panel.GetComponent<Image>()->receivesPointer = true;
    panel.SetActive(false);
    Tap({100, 100});
    EXPECT_EQ(clicks, 3) << "hidden panels are not hit";
}

TEST_F(UiInputTest, NonInteractableControlsSwallowTheFingerSilently) {
    int lower = 0, upper = 0;
    MakeButton(canvas, "Lower", {100, 100}, {100, 100}, lower);
    Button& top = MakeButton(canvas, "Upper", {100, 100}, {100, 100}, upper);
    top.interactable = false;
    EXPECT_TRUE(input.FingerDown(0, {100, 100}, kReferenceScreen));
    // The finger counts as used by the UI, yet nobody holds it. Passing it on to Lower would let a
    // disabled button leak taps to whatever is behind it.
    EXPECT_EQ(input.ClaimedBy(0), nullptr);
    input.FingerUp(0, {100, 100}, kReferenceScreen);
    EXPECT_EQ(upper + lower, 0) << "neither the disabled button nor the one under it clicks";

    top.interactable = true;
    // The group sits on the canvas, above both buttons, and works together with the button's own
    // flag: both must be true for a click.
    auto& group = canvas.AddComponent<OpacityGroup>();
    group.interactable = false;
    Tap({100, 100});
    EXPECT_EQ(upper, 0) << "a non-interactable group disables the buttons below it";
    group.interactable = true;
    Tap({100, 100});
    EXPECT_EQ(upper, 1);
}

TEST_F(UiInputTest, ClickOnlyWhenTheFingerLiftsOverThePressedWidget) {
    int a = 0, b = 0;
    // A covers x 50 to 150 and B covers 350 to 450, so 400 is on B, 600 is on neither and 110 is
    // back on A.
    MakeButton(canvas, "A", {100, 100}, {100, 100}, a);
    MakeButton(canvas, "B", {400, 100}, {100, 100}, b);

    input.FingerDown(0, {100, 100}, kReferenceScreen);
    input.FingerMove(0, {400, 100}, kReferenceScreen);
    input.FingerUp(0, {400, 100}, kReferenceScreen);
    EXPECT_EQ(a + b, 0) << "sliding off A onto B clicks neither";

    input.FingerDown(0, {100, 100}, kReferenceScreen);
    input.FingerMove(0, {600, 600}, kReferenceScreen);
    input.FingerMove(0, {110, 100}, kReferenceScreen);
    input.FingerUp(0, {110, 100}, kReferenceScreen);
    EXPECT_EQ(a, 1) << "leaving and coming back still clicks";

    input.FingerDown(0, {100, 100}, kReferenceScreen);
    input.FingerCancel(0);
    // The count stays at 1 from the step before, which shows that the cancelled press added
    // nothing.
    EXPECT_EQ(a, 1) << "a cancelled finger never clicks";
}

TEST_F(UiInputTest, EachFingerStaysWithTheWidgetItWentDownOn) {
    SceneObject& left = ui.MakeWidget(canvas, "Left", {200, 200}, {200, 200});
    SceneObject& right = ui.MakeWidget(canvas, "Right", {1000, 200}, {200, 200});
    auto& leftProbe = left.AddComponent<Probe>();
    auto& rightProbe = right.AddComponent<Probe>();

    input.FingerDown(1, {200, 200}, kReferenceScreen);
    input.FingerDown(2, {1000, 200}, kReferenceScreen);
    // Claiming happens at the press. Moving finger 1 across to the other widget changes neither
    // its owner nor what the right probe logs.
    input.FingerMove(1, {900, 250}, kReferenceScreen);  // over the right widget now
    input.FingerMove(2, {1010, 210}, kReferenceScreen);
    EXPECT_EQ(input.ClaimedBy(1), &leftProbe);
    EXPECT_EQ(input.ClaimedBy(2), &rightProbe);
    input.FingerUp(1, {900, 250}, kReferenceScreen);
    input.FingerUp(2, {1010, 210}, kReferenceScreen);

    // Finger 1 was lifted away from its widget, so its log ends with the up. Finger 2 was lifted
    // over its own, and the click follows the up.
    EXPECT_EQ(leftProbe.log, (std::vector<std::string>{"down1", "drag1", "up1"}));
    EXPECT_EQ(rightProbe.log, (std::vector<std::string>{"down2", "drag2", "up2", "click2"}));
    EXPECT_EQ(input.ClaimedBy(1), nullptr) << "a lifted finger is free again";
}

TEST_F(UiInputTest, FingersFallThroughToTheNearestReceiverAbove) {
    SceneObject& row = ui.MakeWidget(canvas, "Row", {300, 300}, {400, 50});
    auto& probe = row.AddComponent<Probe>();
    // Positions count from the row's lower-left corner at (100, 275), so the label's centre is at
    // (200, 300) on screen.
    SceneObject& label = ui.MakeWidget(row, "Name", {100, 25}, {100, 40});
    label.AddComponent<Text>().receivesPointer = true;
    input.FingerDown(0, {200, 300}, kReferenceScreen);  // on the label
    // The label is what gets hit but has no receiver, so the claim climbs to the row, whereas
    // HitObject still names the label.
    EXPECT_EQ(input.ClaimedBy(0), &probe);
    EXPECT_EQ(input.HitObject({200, 300}, kReferenceScreen), &label);
}

TEST_F(UiInputTest, ControlsWorkThroughFingers) {
    SceneObject& toggleObject = ui.MakeWidget(canvas, "Toggle", {100, 600}, {50, 50});
    auto& toggle = toggleObject.AddComponent<Toggle>();
    Tap({100, 600});
    EXPECT_TRUE(toggle.IsOn());
    Tap({100, 600});
    EXPECT_FALSE(toggle.IsOn());

    // A slider from x = 400 to 800: the value follows the finger, clamped past the ends.
    SceneObject& sliderObject = ui.MakeWidget(canvas, "Slider", {600, 400}, {400, 20});
    auto& slider = sliderObject.AddComponent<Slider>();
    slider.SetMaxValue(10.0f);
    slider.SetWholeNumbers(true);
    input.FingerDown(3, {500, 400}, kReferenceScreen);
    // 500 is a quarter of the way from 400 to 800, which gives 2.5 out of 10 before rounding. At
    // 700 below it is 7.5, rounded to 8.
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f) << "2.5 rounds away from zero";
    // y = 900 is off the slider and even off the screen; the held finger still reaches it, and
    // just x counts.
    input.FingerMove(3, {700, 900}, kReferenceScreen);
    EXPECT_FLOAT_EQ(slider.Value(), 8.0f) << "vertical drift does not matter";
    input.FingerMove(3, {2000, 400}, kReferenceScreen);
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
    input.FingerUp(3, {2000, 400}, kReferenceScreen);

    SceneObject& fieldObject = ui.MakeWidget(canvas, "Field", {600, 200}, {300, 40});
    auto& field = fieldObject.AddComponent<InputField>();
    std::vector<std::string> ended;
    field.onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });
    Tap({600, 200});
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(input.WantsScreenKeyboard());
    input.TypeText("Guest");
    Tap({600, 200});
    EXPECT_TRUE(field.IsFocused()) << "tapping the focused field keeps its focus";
    Tap({1200, 700});  // empty screen
    EXPECT_FALSE(field.IsFocused());
    // Exactly one entry: the second tap on the field did not end the edit, and the tap on empty
    // screen did.
    EXPECT_EQ(ended, (std::vector<std::string>{"Guest"}));
}

TEST_F(UiInputTest, DropdownListTakesTapsWhileOpen) {
    int clicks = 0;
    MakeButton(canvas, "UnderTheList", {600, 250}, {200, 40}, clicks);
    SceneObject& object = ui.MakeWidget(canvas, "Region", {600, 300}, {200, 40});  // y 280..320
    auto& dropdown = object.AddComponent<Dropdown>();
    dropdown.SetOptions({"EU", "US", "ASIA"});
    std::vector<int> picks;
    dropdown.onValueChanged.Subscribe([&](int v) { picks.push_back(v); });

    Tap({600, 300});
    ASSERT_TRUE(dropdown.IsExpanded());
    // Rows are as high as the box itself. Its lower edge is at 280, so row 0 fills 240 to 280 and
    // row 1 fills 200 to 240. Indices start at 0, which makes the second row 1 in `picks` as well.
    EXPECT_EQ(*dropdown.OptionRect(1, kReferenceScreen), (ScreenRect{{500, 200}, {700, 240}}))
        << "rows open downwards";
    Tap({600, 215});  // second row, over the button
    EXPECT_EQ(picks, (std::vector<int>{1}));
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(clicks, 0) << "the open list covers what lies under it";

    Tap({600, 300});
    // A tap outside the open list closes it, and this has to come before the next tap: while the
    // list is open, row 0 covers y = 250.
    Tap({100, 700});  // beside the list
    EXPECT_FALSE(dropdown.IsExpanded());
    Tap({600, 250});
    EXPECT_EQ(clicks, 1) << "once closed, the button is reachable again";

    // The box now spans y 40 to 80. Three rows of 40 need 120 units and there are 40 below, so the
    // list flips and row 0 starts at the box's upper edge, 80.
    object.GetComponent<UiRect>()->anchoredPosition = {600, 60};  // too low for the list below
    Tap({600, 60});
    EXPECT_EQ(*dropdown.OptionRect(0, kReferenceScreen), (ScreenRect{{500, 80}, {700, 120}}))
        << "rows open upwards";
}

TEST_F(UiInputTest, ReceiverDestroyedWhileHeldIsForgotten) {
    SceneObject& widget = ui.MakeWidget(canvas, "Notice", {100, 100}, {100, 100});
    widget.AddComponent<Probe>();
    input.FingerDown(0, {100, 100}, kReferenceScreen);
    ui.rt->GetScene().Destroy(widget);
    // The frame lets the destruction take effect. From here on `widget` refers to an object that
    // is gone and must not be used; the input has to have dropped its claim by itself.
    ui.rt.Run(1);
    EXPECT_EQ(input.ClaimedBy(0), nullptr);
    input.FingerMove(0, {120, 100}, kReferenceScreen);
    input.FingerUp(0, {120, 100}, kReferenceScreen);  // nothing to deliver to, nothing breaks
    EXPECT_FALSE(input.IsOverUi(0));
}

TEST_F(UiInputTest, SecondDownOfAHeldFingerEndsTheFirstWithoutClick) {
    SceneObject& widget = ui.MakeWidget(canvas, "W", {100, 100}, {100, 100});
    auto& probe = widget.AddComponent<Probe>();
    input.FingerDown(0, {100, 100}, kReferenceScreen);
    input.FingerDown(0, {100, 100}, kReferenceScreen);  // the up went missing
    input.FingerUp(0, {100, 100}, kReferenceScreen);
    // The second down closes the first press with an up, so the receiver sees balanced pairs. No
    // click follows that up although the finger is still over the widget; just the real lift at
    // the end clicks.
    EXPECT_EQ(probe.log, (std::vector<std::string>{"down0", "up0", "down0", "up0", "click0"}));
}

}  // namespace
