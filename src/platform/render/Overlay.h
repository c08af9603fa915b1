#pragma once
// Immediate-mode drawing at screen points for this frame only: name tags, markers, icons.
// Code calls it during the frame (after the cameras moved, e.g. in late update); the HUD draws
// the queue over the scene and the queue empties when the next frame starts. Headless, the
// queue is still filled and emptied, so tests can read what would be drawn.
#include "platform/core/RuntimeSystem.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class Runtime;

enum class OverlayAlign { Center, Left, Right };

struct OverlayLabel {
    glm::vec2 position{0.0f};  // screen points, lower-left origin
    std::string text;          // may carry rich-text tags
    glm::vec4 color{1.0f};
    float size = 18.0f;
    OverlayAlign align = OverlayAlign::Center;
    bool shadow = true;
};

enum class IconShape { Square, Circle, Diamond, Triangle };

struct OverlayIcon {
    glm::vec2 position{0.0f};
    glm::vec2 size{24.0f};
    glm::vec4 color{1.0f};
    std::string image;  // a picture under assets/textures, empty for the plain shape
    IconShape shape = IconShape::Square;
};

// A filled rectangle, or a picture tinted by `color` (health bars, panels of a tag).
struct OverlayRect {
    glm::vec2 min{0.0f};  // screen points, lower-left origin
    glm::vec2 max{0.0f};
    glm::vec4 color{1.0f};
    std::string image;
};

class Overlay : public RuntimeSystem {
public:
    explicit Overlay(Runtime& runtime);
    ~Overlay() override;
    static Overlay& Of(Runtime& runtime);

    void Label(const OverlayLabel& label) { m_labels.push_back(label); }
    void Label(glm::vec2 position, std::string text, glm::vec4 color = glm::vec4(1.0f), float size = 18.0f);
    void Icon(const OverlayIcon& icon) { m_icons.push_back(icon); }
    void Rect(const OverlayRect& rect) { m_rects.push_back(rect); }

    // Size in pixels a label of this text would take (rich-text tags honoured), with or
    // without a window: width of the widest line, height of the lines.
    glm::vec2 MeasureText(std::string_view text, float size) const;

    const std::vector<OverlayLabel>& Labels() const { return m_labels; }
    const std::vector<OverlayIcon>& Icons() const { return m_icons; }
    const std::vector<OverlayRect>& Rects() const { return m_rects; }
    void Clear();

    // Empties the queue as the next frame starts, whatever order the services run in.
    void OnStage(TickStage stage, float dt) override;

private:
    struct Fonts;
    const Fonts& LoadedFonts() const;

    Runtime& m_runtime;
    std::vector<OverlayLabel> m_labels;
    std::vector<OverlayIcon> m_icons;
    std::vector<OverlayRect> m_rects;
    mutable std::unique_ptr<Fonts> m_fonts;
};

}  // namespace skirmish::platform
