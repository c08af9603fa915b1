#include "hud/FrameRateCounter.h"

#include "match/PropertiesKeys.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Overlay.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

#include <fmt/format.h>

#include <cmath>

namespace skirmish {

namespace {

constexpr float kTextSize = 14.0f;
constexpr float kMargin = 6.0f;

}  // namespace

void FrameRateCounter::Update() {
    platform::Runtime& runtime = GetRuntime();
    m_elapsed += runtime.DeltaTime();
    ++m_frames;
    if (m_elapsed >= kWindowSeconds) {
        // The setting is read here too, so a change saved in the lobby shows within a moment.
        m_enabled = platform::Prefs().GetInt(PropertiesKeys::FrameRate, 0) == 1;
        m_text = fmt::format("{} FPS", static_cast<int>(std::lround(m_frames / m_elapsed)));
        m_elapsed = 0.0f;
        m_frames = 0;
    }
    if (!m_enabled || m_text.empty()) return;
    // Without a window the label still goes into the queue, placed for the reference screen.
    const platform::Renderer* renderer = platform::Renderer::Find(runtime);
    const float height = renderer ? static_cast<float>(renderer->GetWindow().PointHeight()) : 720.0f;
    platform::OverlayLabel label;
    label.text = m_text;
    label.size = kTextSize;
    label.align = platform::OverlayAlign::Left;
    label.color = {1.0f, 1.0f, 0.6f, 0.9f};
    label.position = {kMargin, height - kMargin - kTextSize * 0.5f};
    platform::Overlay::Of(runtime).Label(label);
}

}  // namespace skirmish
