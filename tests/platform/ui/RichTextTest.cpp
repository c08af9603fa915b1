/*
 * Compares the runs that the rich text parser makes from tagged strings with runs written out by
 * hand, then checks tag stripping, a caller's base style and the caching in the Text component. A
 * run is a stretch of text in one style, so neighbours with equal style must come out as one. Tags
 * that can't be understood stay in the text as typed.
 */
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace skirmish::platform;

namespace {

constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
// Each channel is a byte divided by 255, so #70ABFF gives 112/255, 171/255 and 1.
const glm::vec4 kBlueish{0x70 / 255.0f, 0xAB / 255.0f, 1.0f, 1.0f};
const glm::vec4 kHalfGreen{0, 1, 0, 0x80 / 255.0f};

// The default arguments have to agree with the parser's default style (white, size 14, neither
// bold nor italic), because the table below calls it without a base style.
TextRun MakeRun(std::string text, bool bold = false, glm::vec4 color = kWhite, float size = 14.0f,
                bool italic = false) {
    return {std::move(text), bold, italic, color, size};
}

struct Case {
    const char* name;
    std::string input;
    std::vector<TextRun> expected;
};

class RichTextCases : public ::testing::TestWithParam<Case> {};

TEST_P(RichTextCases, ParsesIntoRuns) {
    const Case& c = GetParam();
    EXPECT_EQ(ParseRichText(c.input), c.expected) << "input: " << c.input;
}

// In ClosedOutOfOrder, closing bold leaves italic on, so "y" is italic alone. When an opening tag
// is rejected, as in BadColourKept, its closing tag has nothing to close and stays as text too.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextCases,
    ::testing::Values(
        Case{"Plain", "HELLO", {MakeRun("HELLO")}}, Case{"Empty", "", {}},
        Case{"Bold",
             "SPAWN PROTECTION DISABLE IN: <b>3</b>",
             {MakeRun("SPAWN PROTECTION DISABLE IN: "), MakeRun("3", true)}},
        Case{"HexColour",
             "Press [E] for pick up <color=#70ABFF>M4</color>",
             {MakeRun("Press [E] for pick up "), MakeRun("M4", false, kBlueish)}},
        Case{"HexColourWithAlpha", "<color=#00FF0080>ok</color>", {MakeRun("ok", false, kHalfGreen)}},
        Case{"NamedColour", "<color=red>x</color>y", {MakeRun("x", false, kRed), MakeRun("y")}},
        Case{"UpperCaseTags",
             "PICK UP <COLOR=#70ABFF>M4</COLOR> <B>NOW</B>",
             {MakeRun("PICK UP "), MakeRun("M4", false, kBlueish), MakeRun(" "), MakeRun("NOW", true)}},
        Case{"SizeAndNesting",
             "<size=25><b>OPPS!</b></size>\nCOULD NOT",
             {MakeRun("OPPS!", true, kWhite, 25.0f), MakeRun("\nCOULD NOT")}},
        Case{"ItalicInsideColour",
             "<color=red>a<i>b</i></color>",
             {MakeRun("a", false, kRed), MakeRun("b", false, kRed, 14.0f, true)}},
        Case{"ClosedOutOfOrder",
             "<b><i>x</b>y</i>z",
             {MakeRun("x", true, kWhite, 14.0f, true), MakeRun("y", false, kWhite, 14.0f, true),
              MakeRun("z")}},
        Case{"UnclosedTagRunsToTheEnd", "<b>bold to the end", {MakeRun("bold to the end", true)}},
        Case{"AdjacentSameStyleMerged", "<b>a</b><b>b</b>", {MakeRun("ab", true)}},
        Case{"UnknownTagKept", "<u>x</u>", {MakeRun("<u>x</u>")}},
        Case{"BadColourKept", "<color=#GGGGGG>x</color>", {MakeRun("<color=#GGGGGG>x</color>")}},
        Case{"ShortHexKept", "<color=#FFF>x", {MakeRun("<color=#FFF>x")}},
        Case{"BadSizeKept", "<size=big>x</size>", {MakeRun("<size=big>x</size>")}},
        Case{"StrayClosingKept", "a</b>c", {MakeRun("a</b>c")}},
        Case{"NoClosingBracket", "a <b bold", {MakeRun("a <b bold")}},
        Case{"LessThanInPlainText", "1 < 2 <b>yes</b>", {MakeRun("1 < 2 "), MakeRun("yes", true)}},
        Case{"HugeSizeClamped", "<size=100000>x</size>", {MakeRun("x", false, kWhite, kMaxRichTextSize)}},
        Case{"QuotedValue", "<color=\"red\">x</color>", {MakeRun("x", false, kRed)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Stripping must agree with the parser on what a tag is: the invalid colour #ZZ stays in the
// output, and so does its closing tag.
TEST(RichText, StripKeepsOnlyWhatIsShown) {
    EXPECT_EQ(StripRichText("<size=8>SPECTATING:</size>\n<b>Guest3</b>"), "SPECTATING:\nGuest3");
    EXPECT_EQ(StripRichText("<u>kept</u> <color=#ZZ>kept</color>"), "<u>kept</u> <color=#ZZ>kept</color>");
}

TEST(RichText, BaseStyleAppliesOutsideTags) {
    TextStyle base;
    base.color = kRed;
    base.size = 20.0f;
    base.bold = true;
    // The colour tag replaces the colour alone, so "b" keeps the bold and size 20 of the base.
    EXPECT_EQ(ParseRichText("a<color=white>b</color>", base),
              (std::vector<TextRun>{MakeRun("a", true, kRed, 20.0f), MakeRun("b", true, kWhite, 20.0f)}));
}

TEST(RichText, TextComponentReparsesAfterChanges) {
    Text text;
    text.SetText("<b>A</b>");
    ASSERT_EQ(text.Runs().size(), 1u);
    EXPECT_TRUE(text.Runs()[0].bold);

    // The colour is a plain field with no setter to announce the change, so Runs() itself has to
    // notice that its cached result is out of date. The same holds for richText below.
    text.color = kRed;
    EXPECT_EQ(text.Runs()[0].color, kRed) << "a colour change must reach the cached runs";

    text.richText = false;
    EXPECT_EQ(text.Runs(), (std::vector<TextRun>{MakeRun("<b>A</b>", false, kRed)}));
    EXPECT_EQ(text.PlainText(), "<b>A</b>");
}

}  // namespace
