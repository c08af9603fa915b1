// A menu described in content (as the lobby scene will be): it draws its panels and text,
// and a finger pushed through SDL's queue onto its button clicks it once.
#include "RenderTestScene.h"

#include "platform/core/Content.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

#include <SDL.h>

namespace skirmish::testing {
namespace {

constexpr const char* kMenu = R"({
  "name": "Menu",
  "children": [
    {"name": "Camera", "components": [
      {"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": "#000000"}}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [320, 240]}}],
     "children": [
       {"name": "Panel", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0.1, 0.1], "anchorMax": [0.9, 0.9], "sizeDelta": [0, 0]}},
          {"type": "Image", "fields": {"color": "#404060FF"}}],
        "children": [
          {"name": "Title", "components": [
             {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 50]}},
             {"type": "Text", "fields": {"text": "<b>ROOMS</b> <color=#FFD000FF>3 open</color>", "fontSize": 24, "alignment": "MiddleCenter"}}]},
          {"name": "Join", "components": [
             {"type": "UiRect", "fields": {"anchoredPosition": [0, -30], "sizeDelta": [120, 40]}},
             {"type": "Image", "fields": {"color": "#20A040FF"}},
             {"type": "Button"}]}
        ]}
     ]}
  ]
})";

TEST_F(RenderFixture, AMenuFromContentDrawsAndItsButtonClicksOnce) {
    auto made = rt->runtime.Content().InstantiateJson(nlohmann::json::parse(kMenu), "menu");
    ASSERT_TRUE(made) << made.Error().ToString();
    int clicks = 0;
    // The path starts below the root, so it leaves out "Menu".
    auto* join =
        made.Value()->GetTransform().Find("Canvas/Panel/Join")->Object().GetComponent<platform::Button>();
    ASSERT_NE(join, nullptr);
    join->onClick.Subscribe([&] { ++clicks; });

    const auto image = Frame();
    EXPECT_GT(image.DistinctColors(), 10) << "panels and text, not a blank frame";
    EXPECT_TRUE(IsNear(image.Pixel(60, 60), 0x40, 0x40, 0x60, 8)) << "the panel";
    EXPECT_TRUE(IsNear(image.Pixel(10, 10), 0, 0, 0, 8)) << "the camera's background around it";
    EXPECT_TRUE(IsNear(image.Pixel(110, 150), 0x20, 0xA0, 0x40, 8)) << "the button, 30 px below the centre";
    // Glyph shapes depend on the font, so yellow pixels are counted over the title's strip instead
    // of probing one. The wide tolerance also counts some of the blended edges.
    int yellow = 0;
    for (int x = 30; x < 290; ++x) {
        for (int y = 25; y < 75; ++y) yellow += IsNear(image.Pixel(x, y), 0xFF, 0xD0, 0x00, 50);
    }
    EXPECT_GT(yellow, 20) << "the coloured part of the title";

    // The button's centre in SDL's terms: fractions of the window from its top-left corner.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    // SDL_Event is a union whose type field overlaps the first member of tfinger, so changing the
    // type leaves the finger's ids and position intact. SDL_PushEvent copies the event, which lets
    // one variable serve for both the press and the release of the same finger.
    SDL_Event finger{};
    finger.tfinger.touchId = 3;
    finger.tfinger.fingerId = 9;
    finger.tfinger.x = 160.0f / 320.0f;
    finger.tfinger.y = 150.0f / 240.0f;
    finger.type = SDL_FINGERDOWN;
    SDL_PushEvent(&finger);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    // Press and release are both pumped before a frame runs. The spare frames that follow would
    // expose a click reported twice.
    platform::Input::Of(rt->runtime).PumpSdlEvents();
    rt->Run(3);
    EXPECT_EQ(clicks, 1);
    // SDL counts inits per subsystem, so this undoes only the one made above.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace skirmish::testing
