/*
 * Checks how widget trees turn into screen rectangles, a draw order and inherited opacity. The
 * tests build a scene through the fixture, set anchors, sizes or groups directly on the
 * components, then compare what the layout functions return with numbers worked out by hand.
 * Coordinates run upwards from the lower-left corner, so a larger y is nearer the top. On the
 * 1280x720 reference screen one canvas unit is one pixel. Several tests change a tree and query it
 * again without running a frame, so results must follow the current component values at once.
 */
#include "UiFixture.h"

#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

using namespace skirmish::platform;
using skirmish::testing::kReferenceScreen;
using skirmish::testing::UiFixture;

namespace {

// The presence check comes first because the lines after it dereference the optional. ASSERT_TRUE
// leaves just this helper, so the calling test carries on with its next check, and the text in
// `what` tells several calls in one test apart.
void ExpectRect(const std::optional<ScreenRect>& actual, glm::vec2 min, glm::vec2 max,
                const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what << ": no rectangle";
    // The tolerance absorbs rounding from scales such as sqrt(1.5), whose expected edges are
    // written with four decimals.
    EXPECT_NEAR(actual->min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(actual->min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(actual->max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(actual->max.y, max.y, 1e-3f) << what;
}

// Positions and sizes are in canvas units, while the screen and the expected corners are in
// pixels. The anchors are fractions of the parent, sizeDelta is added to the span between them,
// and the pivot is the point of the widget that anchoredPosition places. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 screen;
    glm::vec2 expectedMin, expectedMax;
};

class AnchorCases : public ::testing::TestWithParam<AnchorCase> {};

// Canvas at 1280x720 matching width and height halfway: 1280x720 scales by 1, 2560x1440 by 2,
// and 1920x720 (wider phone) by sqrt(1.5) so neither axis is favoured.
TEST_P(AnchorCases, PlacesTheWidgetOnScreen) {
    const AnchorCase& c = GetParam();
    UiFixture ui;
    SceneObject& canvas = ui.MakeCanvas("Canvas");
    SceneObject& widget = ui.rt->GetScene().CreateObject("Widget", &canvas.GetTransform());
    auto& rect = widget.AddComponent<UiRect>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.anchoredPosition;
    rect.sizeDelta = c.sizeDelta;
    ExpectRect(ScreenRectOf(widget, c.screen), c.expectedMin, c.expectedMax, c.name);
}

// TopRightCornerDoubleSize shows the steps: at scale 2 the offset of -10 moves the pivot 20 pixels
// in from (2560, 1440) to (2540, 1420), and the 100x50 size becomes 200x100 pixels, which puts the
// lower corner at (2340, 1320). In StretchedWithMargins the negative sizeDelta shrinks the full
// canvas by 40x20 units, so each side gives up 20 or 10 units, which is 40 or 20 pixels.
INSTANTIATE_TEST_SUITE_P(
    Anchors, AnchorCases,
    ::testing::Values(
        AnchorCase{"CentredAtReference",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {1280, 720},
                   {540, 310},
                   {740, 410}},
        AnchorCase{"CentredDoubleSize",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {2560, 1440},
                   {1080, 620},
                   {1480, 820}},
        AnchorCase{"TopRightCornerDoubleSize",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {100, 50},
                   {2560, 1440},
                   {2340, 1320},
                   {2540, 1420}},
        AnchorCase{
            "LowerLeftOffset", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {1280, 720}, {20, 30}, {120, 80}},
        AnchorCase{"StretchedWithMargins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-40, -20},
                   {2560, 1440},
                   {40, 20},
                   {2520, 1420}},
        AnchorCase{"TopBarStretchedAcross",
                   {0, 1},
                   {1, 1},
                   {0.5f, 1},
                   {0, 0},
                   {0, 60},
                   {2560, 1440},
                   {0, 1320},
                   {2560, 1440}},
        AnchorCase{"WiderScreenKeepsCentre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {200, 100},
                   {1920, 720},
                   {960 - 122.4745f, 360 - 61.2372f},
                   {960 + 122.4745f, 360 + 61.2372f}}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// ScaleFor needs no scene, so a bare Canvas is enough. A 2560x720 screen keeps the two ratios
// apart: 2560 / 1280 is 2 and 720 / 720 is 1, so a mix-up of the axes would show.
TEST(Layout, CanvasScaleModes) {
    Canvas canvas;
    canvas.matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFor({2560, 720}), 2.0f) << "matching width follows the width ratio";
    canvas.matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFor({2560, 720}), 1.0f) << "matching height follows the height ratio";
    // In this mode the screen size drops out: 100x100 is far below the reference and the result is
    // still scaleFactor.
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 3.0f;
    EXPECT_FLOAT_EQ(canvas.ScaleFor({100, 100}), 3.0f);
}

TEST(Layout, NestedRectsAndTransformScaleCompose) {
    UiFixture ui;
    SceneObject& canvas = ui.MakeCanvas("Canvas");
    SceneObject& panel = ui.MakeWidget(canvas, "Panel", {640, 360}, {400, 200});  // 440..840 x 260..460
    SceneObject& child = ui.rt->GetScene().CreateObject("Child", &panel.GetTransform());
    auto& rect = child.AddComponent<UiRect>();
    // Anchors and pivot all at (1, 1) pin the child's upper-right corner to the panel's, at (840,
    // 460). Its 50x20 size then reaches back to (790, 440).
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    rect.sizeDelta = {50, 20};
    ExpectRect(ScreenRectOf(child, kReferenceScreen), {790, 440}, {840, 460},
               "child at the panel's top right");

    panel.GetTransform().SetLocalScale({2, 2, 1});  // about the panel's centre (640, 360)
    ExpectRect(ScreenRectOf(panel, kReferenceScreen), {240, 160}, {1040, 560}, "scaled panel");
    // The child has no scale of its own but is stretched about the panel's pivot: its left edge
    // was 150 right of 640 and is now 300 right of it, at 940.
    ExpectRect(ScreenRectOf(child, kReferenceScreen), {940, 520}, {1040, 560}, "child follows the scale");

    // The inverse direction: (1040, 560) is (400, 200) away from the pivot on screen, and dividing
    // by the scale of 2 gives (200, 100).
    auto local = ScreenPointToLocal(panel, {1040, 560}, kReferenceScreen);
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 200.0f, 1e-3f) << "the scaled panel's corner is its unscaled corner locally";
    EXPECT_NEAR(local->y, 100.0f, 1e-3f);
}

// Without a Canvas above it a rectangle has no scale or root area to be measured against, so the
// query returns an empty optional instead of a guess.
TEST(Layout, ObjectsOutsideCanvasesHaveNoRect) {
    UiFixture ui;
    SceneObject& loose = ui.rt->GetScene().CreateObject("Loose");
    loose.AddComponent<UiRect>();
    EXPECT_FALSE(ScreenRectOf(loose, kReferenceScreen));
}

TEST(Layout, VerticalListStacksActiveChildrenInSiblingOrder) {
    UiFixture ui;
    SceneObject& canvas = ui.MakeCanvas("Canvas");
    SceneObject& listObject = ui.MakeWidget(canvas, "List", {640, 360}, {300, 400});  // 490..790 x 160..560
    auto& list = listObject.AddComponent<ListContainer>();
    list.spacing = 10;
    list.padding = 5;
    // The rows ask for width 0 and the list supplies it: 300 less a padding of 5 on both sides is
    // 290, from 495 to 785. The height of a row is still its own sizeDelta.
    SceneObject& a = ui.MakeWidget(listObject, "A", {0, 0}, {0, 40});
    SceneObject& b = ui.MakeWidget(listObject, "B", {0, 0}, {0, 60});
    SceneObject& c = ui.MakeWidget(listObject, "C", {0, 0}, {0, 40});

    // Rows go down from the list's top at 560: padding leaves 555, A takes 40 and ends at 515,
    // spacing leaves 505, B takes 60 and ends at 445, and C starts at 435.
    ExpectRect(ScreenRectOf(a, kReferenceScreen), {495, 515}, {785, 555}, "first row under the top padding");
    ExpectRect(ScreenRectOf(b, kReferenceScreen), {495, 445}, {785, 505}, "second row after spacing");
    ExpectRect(ScreenRectOf(c, kReferenceScreen), {495, 395}, {785, 435}, "third row");

    b.SetActive(false);
    ExpectRect(ScreenRectOf(c, kReferenceScreen), {495, 465}, {785, 505}, "hidden rows leave no gap");
    c.GetTransform().SetAsFirstSibling();
    ExpectRect(ScreenRectOf(c, kReferenceScreen), {495, 515}, {785, 555}, "sorting is reordering siblings");

    // The draw list and the single-object query agree.
    for (const UiDrawItem& item : BuildDrawList(ui.rt->GetScene(), kReferenceScreen)) {
        EXPECT_EQ(item.rect, *ScreenRectOf(*item.object, kReferenceScreen)) << item.object->Name();
    }
}

TEST(Layout, DrawOrderFollowsSortOrderThenHierarchy) {
    UiFixture ui;
    // Top is created first but has the higher sort order, so creation order alone would give the
    // wrong sequence.
    SceneObject& top = ui.MakeCanvas("Top", 5);
    SceneObject& bottom = ui.MakeCanvas("Bottom", 0);
    SceneObject& first = ui.MakeWidget(bottom, "First", {10, 10}, {10, 10});
    ui.MakeWidget(first, "FirstChild", {10, 10}, {10, 10});
    ui.MakeWidget(bottom, "Second", {10, 10}, {10, 10});
    ui.MakeWidget(top, "OnTop", {10, 10}, {10, 10});
    SceneObject& hidden = ui.MakeWidget(bottom, "Hidden", {10, 10}, {10, 10});
    hidden.SetActive(false);

    std::vector<std::string> names;
    for (const UiDrawItem& item : BuildDrawList(ui.rt->GetScene(), kReferenceScreen))
        names.push_back(item.object->Name());
    // Later entries are drawn over earlier ones. Within a canvas the walk is depth first with the
    // parent ahead of its children, which is why FirstChild comes before Second. The canvases are
    // entries too, and the inactive widget is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "First", "FirstChild", "Second", "Top", "OnTop"}));
}

TEST(Layout, OpacityGroupsMultiplyAndGateDownTheTree) {
    UiFixture ui;
    SceneObject& canvas = ui.MakeCanvas("Canvas");
    SceneObject& panel = ui.MakeWidget(canvas, "Panel", {10, 10}, {10, 10});
    SceneObject& inner = ui.MakeWidget(panel, "Inner", {10, 10}, {10, 10});
    SceneObject& leaf = ui.MakeWidget(inner, "Leaf", {10, 10}, {10, 10});
    auto& outerGroup = panel.AddComponent<OpacityGroup>();
    auto& innerGroup = inner.AddComponent<OpacityGroup>();
    outerGroup.SetAlpha(0.5f);
    innerGroup.SetAlpha(0.5f);
    innerGroup.blocksPointer = false;
    outerGroup.interactable = false;

    // Alpha is the product along the path, 0.5 * 0.5, while for the two flags a single false on
    // the way up is enough: one comes from the outer group, the other from the inner.
    EXPECT_FLOAT_EQ(EffectiveAlpha(leaf), 0.25f);
    EXPECT_FALSE(EffectiveInteractable(leaf));
    EXPECT_FALSE(EffectiveBlocksPointer(leaf));
    EXPECT_TRUE(EffectiveBlocksPointer(panel)) << "a group gates only what is below it";

    innerGroup.SetAlpha(7.0f);
    EXPECT_FLOAT_EQ(innerGroup.Alpha(), 1.0f) << "alpha is clamped";
    // With the outer group off, just the inner one counts, and its alpha is 1 after the clamp
    // above.
    outerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(EffectiveAlpha(leaf), 1.0f) << "a disabled group has no effect";
    EXPECT_TRUE(EffectiveInteractable(leaf));
}

}  // namespace
