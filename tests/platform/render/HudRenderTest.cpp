// Pixel checks of the HUD pass: widgets at their anchors, rich-text colours, overlay marks.
#include "RenderTestScene.h"

#include "platform/render/Overlay.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace skirmish::testing {
namespace {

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
        rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
        rect.sizeDelta = size;
        return object;
    }
    // Pixels of the region (top-left origin) whose colour is close to the given one.
    static int CountNear(const platform::RgbaImage& image, int x0, int y0, int x1, int y1, int r, int g, int b) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += IsNear(image.Pixel(x, y), r, g, b, 60);
        }
        return n;
    }
    platform::Transform* canvasTransform = nullptr;
};

TEST_F(HudFixture, ImagesSitAtTheirAnchorsAndFill) {
    auto& corner = Widget("Corner", {0, 0}, {80, 40});
    corner.AddComponent<platform::Image>().color = {1, 0, 0, 1};
    auto& bar = Widget("Bar", {1, 1}, {100, 20});
    auto& barImage = bar.AddComponent<platform::Image>();
    barImage.color = {0, 1, 0, 1};
    barImage.fillMethod = platform::ImageFillMethod::Horizontal;
    barImage.SetFillAmount(0.5f);
    const auto image = Frame();
    EXPECT_TRUE(IsNear(image.Pixel(40, 220), 255, 0, 0)) << "lower-left anchor is the lower-left of the screen";
    EXPECT_TRUE(IsNear(image.Pixel(40, 100), 0, 0, 0)) << "nothing above the corner image";
    EXPECT_TRUE(IsNear(image.Pixel(240, 10), 0, 255, 0)) << "the filled half of the bar";
    EXPECT_TRUE(IsNear(image.Pixel(300, 10), 0, 0, 0)) << "the empty half of the bar";
}

TEST_F(HudFixture, RichTextShowsItsColours) {
    auto& label = Widget("Label", {0.5f, 0.5f}, {300, 60});
    auto& text = label.AddComponent<platform::Text>();
    text.fontSize = 40;
    text.alignment = platform::TextAlignment::MiddleCenter;
    text.SetText("<color=#00FF00FF>GO</color> <b><color=red>NOW</color></b>");
    const auto image = Frame();
    EXPECT_GT(image.DistinctColors(), 3) << "not a blank frame";
    // The green word comes first, the red one after it.
    EXPECT_GT(CountNear(image, 10, 90, 160, 150, 0, 255, 0), 30);
    EXPECT_GT(CountNear(image, 160, 90, 310, 150, 255, 0, 0), 30);
    EXPECT_EQ(CountNear(image, 160, 90, 310, 150, 0, 255, 0), 0);
}

// Marks a point every frame it is enabled, as a name tag does.
struct Marker : platform::Component {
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
    EXPECT_GT(CountNear(image, 200, 160, 280, 200, 255, 255, 0), 10);
    marker.SetEnabled(false);
    image = Frame();
    EXPECT_TRUE(IsNear(image.Pixel(60, 60), 0, 0, 0)) << "marks are not kept past their frame";
}

}  // namespace
}  // namespace skirmish::testing
