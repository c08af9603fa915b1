/*
 * Drives the UI controls through their own methods and checks both the value they keep and the
 * notices they send. Tests that need a scene build their controls on a canvas with Make, subscribe
 * a lambda that records each notice in a vector, and compare the whole vector at the end, so a
 * missing or extra notice fails as well as a wrong one. The slider and text limits run as
 * parameter tables on bare controls outside any scene, and Image is checked the same way with a
 * short loop.
 */
#include "UiFixture.h"

#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace skirmish::platform;
using skirmish::testing::UiFixture;

namespace {

struct ControlsTest : ::testing::Test {
    UiFixture ui;
    // Built from ui, so it must stay declared after it.
    SceneObject& canvas = ui.MakeCanvas("Canvas");

    template <typename T>
    T& Make(const std::string& name) {
        // Widgets made here all share one place and size. That does no harm, because these tests
        // call the controls directly and send no pointer input.
        return ui.MakeWidget(canvas, name, {100, 100}, {100, 40}).AddComponent<T>();
    }
};

TEST_F(ControlsTest, ToggleNotifiesOnRealChangesUnlessAskedNotTo) {
    auto& toggle = Make<Toggle>("Mute");
    std::vector<bool> seen;
    toggle.onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });

    toggle.SetIsOn(true);
    toggle.SetIsOn(true);  // no change, no notice
    // The silent change still counts as the new state, so the next call is a real change and sends
    // the second true.
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_TRUE(toggle.IsOn());
}

TEST_F(ControlsTest, ToggleGroupKeepsOneChoice) {
    auto& group = canvas.AddComponent<ToggleGroup>();
    auto& a = Make<Toggle>("A");
    auto& b = Make<Toggle>("B");
    a.SetGroup(&group);
    b.SetGroup(&group);
    std::vector<bool> seenA;
    a.onValueChanged.Subscribe([&](bool on) { seenA.push_back(on); });

    a.SetIsOn(true);
    b.SetIsOn(true);
    EXPECT_FALSE(a.IsOn()) << "choosing B releases A";
    EXPECT_EQ(seenA, (std::vector<bool>{true, false})) << "A hears that it was switched off";
    EXPECT_EQ(group.ActiveToggle(), &b);

    b.SetIsOn(false);
    EXPECT_TRUE(b.IsOn()) << "the only choice cannot be switched off";
    // Until this is set, the group refuses to let its last active toggle go off, as just seen with
    // B.
    group.allowSwitchOff = true;
    b.SetIsOn(false);
    EXPECT_FALSE(group.AnyTogglesOn());

    b.Object().SetActive(false);
    a.SetIsOn(true);
    EXPECT_EQ(group.Members(), (std::vector<Toggle*>{&a})) << "inactive toggles leave the group";
}

struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float set;
    float expected;
};

class SliderCases : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderCases, ClampsAndRounds) {
    const SliderCase& c = GetParam();
    // No scene object or canvas is needed to clamp and round a value.
    Slider slider;
    slider.SetMinValue(c.min);
    slider.SetMaxValue(c.max);
    slider.SetWholeNumbers(c.whole);
    slider.SetValueWithoutNotify(c.set);
    EXPECT_FLOAT_EQ(slider.Value(), c.expected) << c.name;
}

// With whole numbers 42.6 becomes 43, and 99.4 still ends at the limit of 10. NaN fails every
// comparison, so it would slip through a plain clamp; it must come out as the minimum. With the
// limits inverted, 10 to 0, setting 15 gives the minimum, 10.
INSTANTIATE_TEST_SUITE_P(Values, SliderCases,
                         ::testing::Values(SliderCase{"Inside", 0, 1, false, 0.25f, 0.25f},
                                           SliderCase{"AboveMax", 0, 0.3f, false, 0.9f, 0.3f},
                                           SliderCase{"BelowMin", 1, 10, false, -5, 1},
                                           SliderCase{"WholeRoundsToNearest", 0, 100, true, 42.6f, 43},
                                           SliderCase{"WholeAndClamped", 0, 10, true, 99.4f, 10},
                                           SliderCase{"NotANumberGoesToMin", 2, 4, false,
                                                      std::numeric_limits<float>::quiet_NaN(), 2},
                                           SliderCase{"InvertedLimits", 10, 0, false, 15, 10}),
                         [](const ::testing::TestParamInfo<SliderCase>& info) {
                             // gtest allows only letters, digits and underscores in these names
                             // and needs them unique, which binds the name field of every case.
                             return std::string(info.param.name);
                         });

TEST_F(ControlsTest, SliderNotifiesWhenLimitsMoveItsValue) {
    auto& slider = Make<Slider>("Music");
    std::vector<float> seen;
    slider.onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    slider.SetValue(0.8f);
    slider.SetValue(0.8f);
    // Lowering the maximum pulls the value from 0.8 to 0.3 and sends a notice, although SetValue
    // was not called. The repeated 0.8 before it sends none.
    slider.SetMaxValue(0.3f);  // the music slider's ceiling comes from game data
    EXPECT_EQ(seen, (std::vector<float>{0.8f, 0.3f}));
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
}

struct LimitCase {
    const char* name;
    InputContentType type;
    // Zero means no limit.
    int limit;
    bool multiLine;
    std::string input;
    std::string expected;
};

class InputLimitCases : public ::testing::TestWithParam<LimitCase> {};

TEST_P(InputLimitCases, KeepsToLimitAndContentType) {
    const LimitCase& c = GetParam();
    InputField field;
    field.contentType = c.type;
    field.characterLimit = c.limit;
    field.multiLine = c.multiLine;
    field.SetTextWithoutNotify(c.input);
    EXPECT_EQ(field.GetText(), c.expected) << c.name;
}

// The limit applies to what the content type lets through: "a-b_c d9e" is first filtered to
// "abcd9e" and then cut to "abcd", where cutting first would leave "ab". A minus is kept only at
// the front of an integer, and only the first point of a decimal. The accented case holds four
// characters of two bytes each, and a limit of 3 keeps six bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, InputLimitCases,
    ::testing::Values(
        LimitCase{"UnderLimit", InputContentType::Standard, 8, false, "Guest", "Guest"},
        LimitCase{"CutAtLimit", InputContentType::Standard, 5, false, "Guest12345", "Guest"},
        LimitCase{"NoLimit", InputContentType::Standard, 0, false, "a long nickname", "a long nickname"},
        LimitCase{"LimitCountsCharactersNotBytes", InputContentType::Standard, 3, false,
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        LimitCase{"SingleLineDropsBreaks", InputContentType::Standard, 0, false, "a\nb\r\nc", "abc"},
        LimitCase{"MultiLineKeepsBreaks", InputContentType::Standard, 0, true, "a\nb", "a\nb"},
        LimitCase{"Integer", InputContentType::IntegerNumber, 0, false, "-12a3-4", "-1234"},
        LimitCase{"Decimal", InputContentType::DecimalNumber, 0, false, "3.1.4x", "3.14"},
        LimitCase{"Alphanumeric", InputContentType::Alphanumeric, 4, false, "a-b_c d9e", "abcd"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(ControlsTest, InputFieldEditsOnlyWhileFocused) {
    auto& field = Make<InputField>("Name");
    field.characterLimit = 4;
    std::vector<std::string> changes, submits, ends;
    field.onValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
    field.onSubmit.Subscribe([&](const std::string& t) { submits.push_back(t); });
    field.onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });

    field.TypeText("ignored");
    EXPECT_EQ(field.GetText(), "") << "typing without focus does nothing";

    field.ActivateInputField();
    EXPECT_TRUE(field.WantsScreenKeyboard());
    field.TypeText("ab");
    field.TypeText("cdef");  // past the limit
    field.Backspace();
    // Each call sends one notice with the whole text, not one per character. From "cdef" only "cd"
    // fits into the limit of 4, and Backspace then leaves "abc".
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abcd", "abc"}));

    // The text before the break is added first, so both events carry "abcx". What follows the
    // break is dropped, and the field gives up focus and with it the request for a screen
    // keyboard.
    field.TypeText("x\nleft over");  // the line break confirms a single-line field
    EXPECT_EQ(submits, (std::vector<std::string>{"abcx"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"abcx"}));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_FALSE(UiInput::Of(*ui.rt).WantsScreenKeyboard());
}

TEST_F(ControlsTest, PasswordShowsStarsAndFeedsItsText) {
    auto& field = Make<InputField>("Password");
    auto& shown = ui.MakeWidget(field.Object(), "Text", {0, 0}, {10, 10}).AddComponent<Text>();
    field.contentType = InputContentType::Password;
    field.textComponent = &shown;
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of "cret" is one. The text is six characters in seven bytes, so six stars show that
    // characters are counted.
    field.SetText(
        "s\xC3\xA9"
        "cret");
    EXPECT_EQ(field.DisplayText(), "******");
    EXPECT_EQ(shown.GetText(), "******");
}

TEST_F(ControlsTest, DropdownClampsAndReportsPicks) {
    auto& dropdown = Make<Dropdown>("Region");
    auto& caption = ui.MakeWidget(dropdown.Object(), "Caption", {0, 0}, {10, 10}).AddComponent<Text>();
    dropdown.captionText = &caption;
    std::vector<int> seen;
    dropdown.onValueChanged.Subscribe([&](int v) { seen.push_back(v); });

    // With no options the value does not change, so this sends no notice and the recorded list
    // starts with 2.
    dropdown.SetValue(3);
    EXPECT_EQ(dropdown.Value(), 0) << "no options: the value stays 0";
    dropdown.SetOptions({"EU", "US", "ASIA"});
    // Out of range values go to the nearest end: 7 becomes 2 with three options, and -1 becomes 0.
    dropdown.SetValue(7);
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(caption.GetText(), "ASIA");
    dropdown.SetValue(-1);
    EXPECT_EQ(dropdown.Value(), 0);

    dropdown.Pick(1);
    EXPECT_EQ(dropdown.Value(), 0) << "a pick needs the list open";
    dropdown.Show();
    dropdown.Pick(1);
    EXPECT_FALSE(dropdown.IsExpanded());
    // One entry each for the two clamped values and the accepted pick. The pick made while the
    // list was closed left no trace.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(caption.GetText(), "US");

    // The value was 1, which no longer exists with a single option.
    dropdown.SetOptions({"ONLY"});
    EXPECT_EQ(dropdown.Value(), 0) << "shrinking the options keeps the value in range";
}

TEST(Image, FillAmountIsClamped) {
    Image image;
    // NaN is mapped to 0, an empty fill, and must not be stored.
    for (auto [in, out] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}}) {
        image.SetFillAmount(in);
        EXPECT_FLOAT_EQ(image.FillAmount(), out) << "fill " << in;
    }
}

}  // namespace
