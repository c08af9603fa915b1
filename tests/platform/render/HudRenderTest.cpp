// Pixel checks of the HUD pass: widgets at their anchors, rich-text colours, overlay marks.
#include "RenderTestScene.h"

#include "platform/core/Log.h"
#include "platform/render/Overlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonIcon.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRect.h"

namespace skirmish::testing {
namespace {

// Each test starts with a black frame and one canvas at constant pixel size, so a widget's units
// are pixels of the 320 by 240 image and whatever is not black was drawn by the HUD. Tests add
// widgets, call Frame and compare pixels, converting from the lower-left origin of the UI to the
// top-left origin of the image.
struct HudFixture : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        auto& camera = AddCamera({0, 0, 0});
        camera.clearFlags = platform::CameraClear::SolidColor;
        camera.backgroundColor = {0, 0, 0, 1};
        auto& root = rt->runtime.GetScene().CreateObject("Hud");
        auto& canvas = root.AddComponent<platform::Canvas>();
        canvas.scaleMode = platform::CanvasScaleMode::ConstantPixelSize;
        canvasTransform = &root.GetTransform();
    }
    platform::SceneObject& Widget(const char* name, glm::vec2 anchor, glm::vec2 size) {
        auto& object = rt->runtime.GetScene().CreateObject(name, canvasTransform);
        auto& rect = object.AddComponent<platform::UiRect>();
        // Using one point for both anchors and the pivot makes the widget touch that point of the
        // screen from the inside. With {1, 1} and a size of 100 by 20, it covers x 220 to 320 in
        // the top 20 rows.
        rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
        rect.sizeDelta = size;
        return object;
    }
    // Pixels of the region (top-left origin) whose colour is close to the given one.
    static int CountNear(const platform::RgbaImage& image, int x0, int y0, int x1, int y1, int r, int g,
                         int b) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            // The tolerance of 60 lets in slightly blended glyph pixels. The upper bounds are
            // exclusive, so neighbouring regions can share an edge without counting a pixel twice.
            for (int x = x0; x < x1; ++x) n += IsNear(image.Pixel(x, y), r, g, b, 60);
        }
        return n;
    }
    // Set in SetUp and owned by the scene; Widget needs it as the parent that puts new objects
    // under the canvas.
    platform::Transform* canvasTransform = nullptr;
};

TEST_F(HudFixture, ImagesSitAtTheirAnchorsAndFill) {
    auto& corner = Widget("Corner", {0, 0}, {80, 40});
    corner.AddComponent<platform::Image>().color = {1, 0, 0, 1};
    auto& bar = Widget("Bar", {1, 1}, {100, 20});
    auto& barImage = bar.AddComponent<platform::Image>();
    barImage.color = {0, 1, 0, 1};
    barImage.fillMethod = platform::ImageFillMethod::Horizontal;
    // Half of the 100 pixel bar is x 220 to 270, filled from the left. The samples at x = 240 and
    // x = 300 fall clearly on either side of that edge.
    barImage.SetFillAmount(0.5f);
    const auto image = Frame();
    EXPECT_TRUE(IsNear(image.Pixel(40, 220), 255, 0, 0))
        << "lower-left anchor is the lower-left of the screen";
    EXPECT_TRUE(IsNear(image.Pixel(40, 100), 0, 0, 0)) << "nothing above the corner image";
    EXPECT_TRUE(IsNear(image.Pixel(240, 10), 0, 255, 0)) << "the filled half of the bar";
    EXPECT_TRUE(IsNear(image.Pixel(300, 10), 0, 0, 0)) << "the empty half of the bar";
}

TEST_F(HudFixture, RichTextShowsItsColours) {
    auto& label = Widget("Label", {0.5f, 0.5f}, {300, 60});
    auto& text = label.AddComponent<platform::Text>();
    text.fontSize = 40;
    text.alignment = platform::TextAlignment::MiddleCenter;
    // The markup covers a hex colour with alpha, a named colour, and a colour nested in bold. The
    // label spans x 10 to 310 and rows 90 to 150, so splitting it at x = 160 separates the words,
    // and a green count of zero on the right shows that the first colour ended at its closing tag.
    text.SetText("<color=#00FF00FF>GO</color> <b><color=red>NOW</color></b>");
    const auto image = Frame();
    EXPECT_GT(image.DistinctColors(), 3) << "not a blank frame";
    // The green word comes first, the red one after it.
    EXPECT_GT(CountNear(image, 10, 90, 160, 150, 0, 255, 0), 30);
    EXPECT_GT(CountNear(image, 160, 90, 310, 150, 255, 0, 0), 30);
    EXPECT_EQ(CountNear(image, 160, 90, 310, 150, 0, 255, 0), 0);
}

TEST_F(HudFixture, AnOpenListCoversTheWidgetsDrawnAfterIt) {
    // Measured from the bottom, the box spans y 157.5 to 187.5, because its pivot is also 0.75.
    // The red image spans y 60 to 180, so a list opening downwards falls on top of it.
    auto& box = Widget("Quality", {0.5f, 0.75f}, {160, 30});
    auto& dropdown = box.AddComponent<platform::Dropdown>();
    dropdown.SetOptions({"Low", "High"});
    // A later sibling draws over the place where the list opens.
    auto& below = Widget("Below", {0.5f, 0.5f}, {320, 120});
    below.AddComponent<platform::Image>().color = {1, 0, 0, 1};
    auto image = Frame();
    // The option's rectangle is available while the list is closed, so the same pixel can be
    // sampled before and after opening. Index 1 is the second option, further from the box itself.
    const auto row = dropdown.OptionRect(1, {320, 240});
    ASSERT_TRUE(row.has_value());
    // Screen rects have a lower-left origin; pixels a top-left one.
    const int x = static_cast<int>((row->min.x + row->max.x) * 0.5f);
    const int y = 240 - static_cast<int>((row->min.y + row->max.y) * 0.5f);
    EXPECT_TRUE(IsNear(image.Pixel(x, y), 255, 0, 0)) << "a closed list shows nothing";
    dropdown.Show();
    image = Frame();
    EXPECT_FALSE(IsNear(image.Pixel(x, y), 255, 0, 0)) << "the open list lies over the red image";
}

// Marks a point every frame it is enabled, as a name tag does.
struct Marker : platform::Component {
    // The overlay drops its marks after each frame, so they are submitted again on every update.
    // Disabling the component is therefore enough to make them vanish.
    void Update() override {
        auto& overlay = platform::Overlay::Of(GetRuntime());
        platform::OverlayIcon icon;
        icon.position = {60, 180};  // lower-left origin: near the top-left corner
        icon.size = {30, 30};
        icon.color = {0, 0, 1, 1};
        icon.shape = platform::IconShape::Circle;
        overlay.Icon(icon);
        overlay.Label({240, 60}, "<color=yellow>Tag</color>", {1, 1, 1, 1}, 30.0f);
    }
};

TEST_F(HudFixture, OverlayMarksAreDrawnAtScreenPointsForOneFrame) {
    auto& marker = rt->runtime.GetScene().CreateObject("Marker").AddComponent<Marker>();
    auto image = Frame();
    EXPECT_TRUE(IsNear(image.Pixel(60, 60), 0, 0, 255));
    // The label's point {240, 60} is row 240 - 60 = 180 from the top, the middle of this region.
    EXPECT_GT(CountNear(image, 200, 160, 280, 200, 255, 255, 0), 10);
    marker.SetEnabled(false);
    image = Frame();
    EXPECT_TRUE(IsNear(image.Pixel(60, 60), 0, 0, 0)) << "marks are not kept past their frame";
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

// Measuring needs neither a window nor a renderer, so layout code can rely on it in headless runs.
TEST(OverlayMeasure, RichTextWidthsWithoutAWindow) {
    TestRuntime rt;
    const auto& overlay = platform::Overlay::Of(rt.runtime);
    const glm::vec2 plain = overlay.MeasureText("Tag", 20.0f);
    EXPECT_GT(plain.x, 20.0f);
    EXPECT_FLOAT_EQ(plain.y, 20.0f);
    EXPECT_GT(overlay.MeasureText("<b>Tag</b>", 20.0f).x, plain.x) << "bold is wider";
    EXPECT_FLOAT_EQ(overlay.MeasureText("<color=red>Tag</color>", 20.0f).x, plain.x) << "tags take no room";
    EXPECT_NEAR(overlay.MeasureText("Tag", 40.0f).x, plain.x * 2.0f, 0.5f);
    // A line break adds one line height, 2 * 20 = 40, and the width is that of the widest line,
    // not the sum of both.
    const glm::vec2 twoLines = overlay.MeasureText("Tag\nTagTag", 20.0f);
    EXPECT_FLOAT_EQ(twoLines.y, 40.0f);
    EXPECT_NEAR(twoLines.x, overlay.MeasureText("TagTag", 20.0f).x, 0.01f);
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this exercises the decoder's handling
    // of malformed input.
    EXPECT_GT(overlay.MeasureText("\xff\xfe", 20.0f).x, 0.0f) << "bad bytes still take room, nothing breaks";
}

// Draws a white label at the centre of the screen and a red bar spanning y 20 to 30 from the
// bottom, which is image rows 210 to 220. The bar lies outside the rows scanned for the label.
struct Tag : platform::Component {
    void Update() override {
        auto& overlay = platform::Overlay::Of(GetRuntime());
        overlay.Label({160, 120}, "Skirmish", {1, 1, 1, 1}, 30.0f);
        overlay.Rect({{100, 20}, {220, 30}, {1, 0, 0, 1}, ""});
    }
};

TEST_F(HudFixture, MeasuredWidthMatchesTheDrawnLabel) {
    rt->runtime.GetScene().CreateObject("Tag").AddComponent<Tag>();
    const auto image = Frame();
    // The limits start beyond opposite edges, so the first white pixel sets both. If nothing is
    // drawn the width comes out as -1 - 320 + 1 = -320 and the comparison fails.
    int left = 320, right = -1;
    for (int y = 90; y < 150; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (IsNear(image.Pixel(x, y), 255, 255, 255, 90)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    const float measured = platform::Overlay::Of(rt->runtime).MeasureText("Skirmish", 30.0f).x;
    // Glyph ink and the measured advance differ by the blank space at the sides of the letters and
    // by soft edges, hence a few pixels of slack.
    EXPECT_NEAR(static_cast<float>(right - left + 1), measured, 6.0f);
    EXPECT_NEAR((left + right) * 0.5f, 160.0f, 4.0f) << "centred on its point";
    EXPECT_TRUE(IsNear(image.Pixel(160, 215), 255, 0, 0)) << "the bar, 20 to 30 points above the bottom";
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

TEST_F(HudFixture, TheCaretStandsAfterTheLastCharacterOfTheFieldsOwnText) {
    auto& fieldObject = Widget("Field", {0.5f, 0.5f}, {300, 60});
    // The field and its text are separate objects: the field holds the content and focus, and the
    // child supplies font size, weight and alignment. The caret has to be placed using the child's
    // style, so a large bold font is chosen to make a wrong measurement show.
    auto& field = fieldObject.AddComponent<platform::InputField>();
    auto& shown = rt->runtime.GetScene().CreateObject("Shown", &fieldObject.GetTransform());
    auto& shownRect = shown.AddComponent<platform::UiRect>();
    shownRect.anchorMin = {0, 0};
    shownRect.anchorMax = {1, 1};
    shownRect.sizeDelta = {-20, 0};  // 10 px in from each side
    auto& text = shown.AddComponent<platform::Text>();
    text.fontSize = 32;
    text.bold = true;
    text.alignment = platform::TextAlignment::MiddleLeft;
    text.color = {0, 1, 0, 1};
    field.textComponent = platform::Handle<platform::Text>(&text);
    field.SetText("Scout");
    // The caret is drawn for the focused field. One frame is sampled afterwards, so the caret must
    // be visible straight away.
    platform::UiInput::Of(rt->runtime).SetFocus(&field);
    ASSERT_TRUE(field.IsFocused());
    const auto image = Frame();
    int textRight = -1, caretLeft = 1000;
    for (int y = 90; y < 150; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Text is green and the caret white so that one scan can tell them apart. The white
            // match is tighter, which keeps blended edges of the green letters from being taken
            // for the caret.
            if (IsNear(image.Pixel(x, y), 0, 255, 0, 90)) textRight = std::max(textRight, x);
            if (IsNear(image.Pixel(x, y), 255, 255, 255, 40)) caretLeft = std::min(caretLeft, x);
        }
    }
    // These checks come first because the starting values of -1 and 1000 would satisfy the
    // ordering check below even with nothing drawn.
    ASSERT_GE(textRight, 0) << "the text is drawn";
    ASSERT_LT(caretLeft, 1000) << "the caret is drawn";
    EXPECT_GT(caretLeft, textRight) << "the caret is inside the text";
    EXPECT_LE(caretLeft - textRight, 6) << "the caret is far from the last character";
}

TEST(HudWithoutFonts, FallsBackToTheBuiltInFont) {
    // The directory holds app.json and no fonts, which forces the fallback. It is declared before
    // the runtime so that it still exists when the runtime shuts down.
    TempDir assets;
    std::filesystem::copy_file(std::filesystem::path(SKIRMISH_ASSETS_DIR) / "app.json",
                               assets.Path() / "app.json");
    platform::WindowOptions options;
    options.width = 160;
    options.height = 120;
    options.hidden = true;
    options.vsync = false;
    auto window = platform::Window::Open(options);
    ASSERT_TRUE(window.Ok()) << window.Error().ToString();
    // Capture begins before the renderer is created, so a message logged while the HUD is being
    // set up is caught as well.
    platform::LogCapture log;
    {
        // The inner scope destroys the runtime and its renderer before the window, which the
        // renderer holds on to.
        TestRuntime rt({&platform::RegisterUiComponents}, assets.Path());
        auto& renderer = rt->AddSystem<platform::Renderer>(rt.runtime, *window.Value());
        renderer.SetPresentEachFrame(false);
        // A missing font must not switch off the HUD pass, as the other widgets still depend on
        // it.
        ASSERT_NE(renderer.GetHud(), nullptr);
        auto& root = rt->GetScene().CreateObject("Hud");
        root.AddComponent<platform::Canvas>().scaleMode = platform::CanvasScaleMode::ConstantPixelSize;
        auto& label = rt->GetScene().CreateObject("Label", &root.GetTransform());
        label.AddComponent<platform::UiRect>().Stretch();
        label.AddComponent<platform::Text>().SetText("<size=30>still readable</size>");
        rt.Run(1);
        EXPECT_GT(renderer.ReadPixels().DistinctColors(), 1) << "the text is drawn";
    }
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "The HUD font is missing"));
}

TEST_F(HudFixture, AButtonIconShowsWhenItIsPressedAndWhenItIsToggled) {
    auto& jump = Widget("Jump", {0.5f, 0.5f}, {120, 120});
    auto& button = jump.AddComponent<platform::Button>();
    auto& iconObject = rt->runtime.GetScene().CreateObject("Icon", &jump.GetTransform());
    iconObject.AddComponent<platform::UiRect>().Stretch();
    auto& icon = iconObject.AddComponent<platform::ButtonIcon>();
    icon.symbol = platform::IconSymbol::Jump;
    icon.toggledColor = {1, 0.5f, 0, 1};
    // Inside the ring, off the symbol: where the pressed and toggled fills show.
    auto fill = [](const platform::RgbaImage& image) { return image.Pixel(160 - 40, 120 + 10); };
    const auto idle = Frame();
    EXPECT_TRUE(IsNear(fill(idle), 0, 0, 0, 10)) << "an idle icon is only its outline";
    EXPECT_GT(CountNear(idle, 110, 60, 210, 180, 255, 255, 255), 100) << "the symbol and ring are drawn";

    // The pointer event is handed straight to the button, so the test does not depend on hit
    // testing; the icon picks up the pressed state when the next frame is drawn.
    button.OnPointerDown(platform::PointerEventData{});
    const auto pressed = fill(Frame());
    EXPECT_GT(pressed[0], 40) << "a finger on the button lights it";
    // The press is released before toggling, otherwise its fill would mix with the toggled one in
    // the next sample.
    button.OnPointerUp(platform::PointerEventData{});

    icon.SetToggled(true);
    const auto toggled = fill(Frame());
    // The accent colour has no blue, so high red with low blue distinguishes it from a whitish
    // fill. The red limit is far below 255 to leave room for a translucent fill over black.
    EXPECT_GT(toggled[0], 80);
    EXPECT_LT(toggled[2], 30) << "toggled on fills with the accent colour";
}

}  // namespace
}  // namespace skirmish::testing
