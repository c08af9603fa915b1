/*
 * Counts frames and their time, and every half second turns them into a text and rereads the
 * setting. The label is submitted again on each frame while the setting is on. Counting goes on
 * while it is off, so switching it on needs no warm-up.
 */
#include "hud/FrameRateCounter.h"

#include "match/PropertiesKeys.h"
#include "platform/core/Runtime.h"
#include "platform/input/Screen.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Overlay.h"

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
        // Dividing by the measured time keeps an overlong last frame honest: 30 frames in 0.5 s
        // give 60.
        m_text = fmt::format("{} FPS", static_cast<int>(std::lround(m_frames / m_elapsed)));
        m_elapsed = 0.0f;
        m_frames = 0;
    }
    if (!m_enabled || m_text.empty()) return;
    const float height = static_cast<float>(platform::Screen::Of(runtime).Height());
    platform::OverlayLabel label;
    label.text = m_text;
    label.size = kTextSize;
    label.align = platform::OverlayAlign::Left;
    label.color = {1.0f, 1.0f, 0.6f, 0.9f};
    label.position = {kMargin, height - kMargin - kTextSize * 0.5f};
    platform::Overlay::Of(runtime).Label(label);
}

}  // namespace skirmish
