// The frame-rate counter follows the stored setting and counts the frames it sees.
#include "hud/FrameRateCounter.h"
#include "match/PropertiesKeys.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Overlay.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

TEST(FrameRateCounter, ShowsTheMeasuredRateOnlyWhileTheSettingIsOn) {
    TestRuntime rt;
    auto& counter = rt->GetScene().CreateObject("Counter").AddComponent<FrameRateCounter>();
    const auto labels = [&] { return platform::Overlay::Of(*rt).Labels(); };
    const struct {
        int setting;
        float dt;
        const char* shown;
    } cases[] = {{1, 1.0f / 60.0f, "60 FPS"}, {1, 1.0f / 30.0f, "30 FPS"}, {0, 1.0f / 60.0f, nullptr}};
    for (const auto& c : cases) {
        platform::Prefs().SetInt(PropertiesKeys::FrameRate, c.setting);
        // Each case runs about 1.2 s in steps of c.dt, roughly 72 frames at 1/60 and 36 at 1/30.
        // The one counter is shared by the cases, so the run must be long enough for the previous
        // rate to give way: "60 FPS" has to become "30 FPS".
        rt.RunFor(1.2f, c.dt);
        // The counter keeps a text even in the last case; with the setting off just the label is
        // gone.
        EXPECT_FALSE(counter.Shown().empty());
        if (!c.shown) {
            EXPECT_TRUE(labels().empty()) << "drawn with the setting off";
            continue;
        }
        EXPECT_EQ(counter.Shown(), c.shown);
        // Stops the test unless there is a label, because the next line indexes the first one.
        ASSERT_EQ(labels().size(), 1u);
        EXPECT_EQ(labels()[0].text, c.shown);
    }
}

}  // namespace
}  // namespace skirmish::testing
