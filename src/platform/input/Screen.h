#pragma once
// Size of the drawable area in pixels. Screen points have their origin at the lower-left
// corner with y up, so touch positions, cameras and the HUD agree on one convention.
#include <glm/vec2.hpp>

namespace skirmish::platform {

class Runtime;

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    // The screen of a runtime; headless runtimes get the default size.
    static Screen& Of(Runtime& runtime);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    glm::vec2 Size() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    float Aspect() const {
        return m_height > 0 ? static_cast<float>(m_width) / static_cast<float>(m_height) : 1.0f;
    }
    // Ignores sizes below one pixel (a minimised window reports zero).
    void SetSize(int width, int height);

    // Drawable pixels per window point (2 on many high-density screens).
    void SetPointScale(glm::vec2 scale) { m_pointScale = scale; }
    // SDL reports mouse positions in window points from the top-left corner.
    glm::vec2 FromWindowPoint(float x, float y) const {
        return {x * m_pointScale.x, static_cast<float>(m_height) - y * m_pointScale.y};
    }

private:
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    glm::vec2 m_pointScale{1.0f};
};

}  // namespace skirmish::platform
