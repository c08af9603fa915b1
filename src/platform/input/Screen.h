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
    float Aspect() const { return m_height > 0 ? static_cast<float>(m_width) / static_cast<float>(m_height) : 1.0f; }
    // Ignores sizes below one pixel (a minimised window reports zero).
    void SetSize(int width, int height);

    // SDL reports window coordinates from the top-left corner.
    glm::vec2 FromWindowPoint(float x, float y) const { return {x, static_cast<float>(m_height) - y}; }

private:
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
};

}  // namespace skirmish::platform
