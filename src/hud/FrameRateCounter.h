#pragma once
// The small frame-rate counter of the "show frame rate" setting: frames per second over the
// last half second, in the screen's top-left corner, in the lobby and in the match.
#include "platform/core/Component.h"

#include <string>

namespace skirmish {

class FrameRateCounter : public platform::Component {
public:
    static constexpr float kWindowSeconds = 0.5f;

    // "60 FPS" once a window has been measured; empty before.
    const std::string& Shown() const { return m_text; }

    void Update() override;

private:
    float m_elapsed = 0.0f;
    int m_frames = 0;
    bool m_enabled = false;
    std::string m_text;
};

}  // namespace skirmish
