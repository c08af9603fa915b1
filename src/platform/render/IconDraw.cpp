/*
 * Draws a touch button's picture from primitives in layers: an optional filled disc for the
 * toggled state, a highlight while pressed, an outline ring and the symbol on top. The symbols are
 * written in small fixed coordinates around a centre, and a pen carrying the position, scale,
 * colour and line width turns them into screen shapes. One set of numbers therefore serves buttons
 * of different sizes.
 */
#include "platform/render/IconDraw.h"

#include "platform/ui/ButtonIcon.h"

#include <glm/gtc/constants.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// Symbol space: a unit square around the centre, y down; `at` maps it to the screen.
struct Pen {
    ImDrawList& list;
    ImVec2 center;
    // ImGui units per symbol unit. A 100-unit button at rest uses 30, so a symbol's x of 0.5 lies
    // 15 units right of the centre.
    float scale;
    ImU32 color;
    // Already in ImGui units, unlike the coordinates, so it is not multiplied by the scale.
    float thickness;

    ImVec2 At(float x, float y) const { return ImVec2(center.x + x * scale, center.y + y * scale); }
    void Line(float x0, float y0, float x1, float y1) const {
        list.AddLine(At(x0, y0), At(x1, y1), color, thickness);
    }
    void Circle(float x, float y, float r) const {
        list.AddCircle(At(x, y), r * scale, color, 32, thickness);
    }
    void Disc(float x, float y, float r) const { list.AddCircleFilled(At(x, y), r * scale, color, 32); }
    void Rect(float x0, float y0, float x1, float y1) const {
        list.AddRectFilled(At(x0, y0), At(x1, y1), color, 0.04f * scale);
    }
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2) const {
        list.AddTriangleFilled(At(x0, y0), At(x1, y1), At(x2, y2), color);
    }
    // Angles are in radians from the +X axis and run clockwise on screen, because y points down.
    // The arc is centred on the symbol, and PathStroke leaves it open and clears the path.
    void Arc(float r, float from, float to) const {
        list.PathArcTo(center, r * scale, from, to, 32);
        list.PathStroke(color, 0, thickness);
    }
};

// Multiplies the colour's own opacity by `alpha`, so a fading button keeps its translucent parts
// in proportion.
ImU32 Color(const glm::vec4& color, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a * alpha));
}

void DrawSymbol(IconSymbol symbol, const Pen& pen) {
    switch (symbol) {
        case IconSymbol::Fire:  // a round in profile
            pen.Rect(-0.16f, -0.05f, 0.16f, 0.6f);
            pen.Triangle(-0.16f, -0.05f, 0.16f, -0.05f, 0.0f, -0.6f);
            pen.Rect(-0.2f, 0.48f, 0.2f, 0.6f);
            break;
        case IconSymbol::Aim:  // a scope's reticle
            pen.Circle(0, 0, 0.5f);
            // The four lines stop 0.18 short of the centre, which leaves clear space around the
            // dot.
            pen.Line(-0.7f, 0, -0.18f, 0);
            pen.Line(0.18f, 0, 0.7f, 0);
            pen.Line(0, -0.7f, 0, -0.18f);
            pen.Line(0, 0.18f, 0, 0.7f);
            pen.Disc(0, 0, 0.06f);
            break;
        case IconSymbol::Reload: {  // a circular arrow
            const float pi = glm::pi<float>();
            // Sweeps from -63 to 225 degrees, 288 in all, leaving a 72-degree gap at the top.
            pen.Arc(0.45f, -pi * 0.35f, pi * 1.25f);
            const float a = -pi * 0.35f;
            // The arc's starting point, about (0.20, -0.40); the arrowhead is built around it, so
            // a change to the arc's radius or start angle has to be made here too.
            const float x = std::cos(a) * 0.45f, y = std::sin(a) * 0.45f;
            pen.Triangle(x + 0.2f, y - 0.05f, x - 0.12f, y - 0.2f, x - 0.02f, y + 0.22f);
            break;
        }
        case IconSymbol::Crouch:  // a chevron down onto a line
            pen.Line(-0.45f, -0.35f, 0, 0.05f);
            pen.Line(0, 0.05f, 0.45f, -0.35f);
            pen.Line(-0.5f, 0.45f, 0.5f, 0.45f);
            break;
        case IconSymbol::Jump:  // an arrow up off a line
            pen.Triangle(0, -0.65f, -0.4f, -0.15f, 0.4f, -0.15f);
            // The shaft starts at -0.16, just inside the head whose base is at -0.15, so no seam
            // shows between them.
            pen.Rect(-0.13f, -0.16f, 0.13f, 0.3f);
            pen.Line(-0.5f, 0.5f, 0.5f, 0.5f);
            break;
        case IconSymbol::Kit:  // a cross
            pen.Rect(-0.15f, -0.5f, 0.15f, 0.5f);
            pen.Rect(-0.5f, -0.15f, 0.5f, 0.15f);
            break;
        case IconSymbol::Pause:
            pen.Rect(-0.35f, -0.45f, -0.1f, 0.45f);
            pen.Rect(0.1f, -0.45f, 0.35f, 0.45f);
            break;
        case IconSymbol::Chat:  // a speech bubble
            // Goes to the draw list directly because the pen's Rect is filled and the bubble needs
            // an outline.
            pen.list.AddRect(pen.At(-0.55f, -0.45f), pen.At(0.55f, 0.25f), pen.color, 0.15f * pen.scale, 0,
                             pen.thickness);
            pen.Triangle(-0.25f, 0.24f, 0.05f, 0.24f, -0.3f, 0.55f);
            break;
        case IconSymbol::Talk:  // a microphone
            pen.Rect(-0.15f, -0.55f, 0.15f, 0.1f);
            // With y pointing down, angles between 0 and pi form the lower half of the circle: a
            // cradle under the microphone, its lowest point at 0.3, just above the stem.
            pen.Arc(0.3f, 0.1f, glm::pi<float>() - 0.1f);
            pen.Line(0, 0.32f, 0, 0.55f);
            pen.Line(-0.22f, 0.55f, 0.22f, 0.55f);
            break;
        case IconSymbol::Ladder:
            pen.Line(-0.3f, -0.6f, -0.3f, 0.6f);
            pen.Line(0.3f, -0.6f, 0.3f, 0.6f);
            for (const float y : {-0.35f, 0.0f, 0.35f}) pen.Line(-0.3f, y, 0.3f, y);
            break;
    }
}

}  // namespace

void DrawButtonIcon(const ButtonIcon& icon, ImVec2 min, ImVec2 max, float alpha, ImDrawList& list) {
    const float side = std::min(max.x - min.x, max.y - min.y);
    // Also rejects inverted boxes, whose side comes out negative.
    if (side <= 1.0f) return;
    const bool pressed = icon.IsPressed();
    const bool toggled = icon.IsToggled();
    const ImVec2 center((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    // A ring behind the symbol: filled when toggled on, brighter while a finger is down.
    const float ring = side * 0.46f;
    // The fill has 55% of the accent's opacity while the outline below uses all of it, so the rim
    // stays visible against the disc.
    if (toggled)
        list.AddCircleFilled(center, ring, Color(icon.toggledColor * glm::vec4(1, 1, 1, 0.55f), alpha), 40);
    if (pressed) list.AddCircleFilled(center, ring, Color(glm::vec4(1, 1, 1, 0.25f), alpha), 40);
    // The outline follows the button's size but never drops below 1.5: side 100 gives 3.5, while
    // side 20 would give 0.7 and is raised.
    list.AddCircle(center, ring,
                   Color(toggled ? icon.toggledColor : icon.color * glm::vec4(1, 1, 1, 0.6f), alpha), 40,
                   std::max(1.5f, side * 0.035f));
    // Pressed symbols shrink a little, as if pushed into the glass.
    const float scale = side * (pressed ? 0.27f : 0.3f);
    // White keeps the symbol readable on a disc filled with the accent colour.
    const glm::vec4 ink = toggled ? glm::vec4(1.0f) : icon.color;
    DrawSymbol(icon.symbol, {list, center, scale, Color(ink, alpha), std::max(2.0f, side * 0.06f)});
}

}  // namespace skirmish::platform
