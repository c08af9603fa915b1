#pragma once
// Lays out and draws styled text runs with ImGui's draw lists: words wrap to the box, each
// run keeps its font (bold or regular), colour and size, lines align as asked.
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <imgui.h>

#include <vector>

namespace skirmish::platform {

// Each style baked at a small and a large size: glyphs scaled far from their baked size blur
// (up) or shimmer (down), so each text takes the nearer one.
struct TextFonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* regularLarge = nullptr;
    ImFont* boldLarge = nullptr;

    ImFont* For(bool isBold, float size) const;
};

struct TextBox {
    ImVec2 min;  // ImGui coordinates: top-left origin
    ImVec2 max;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;
    float sizeScale = 1.0f;  // reference pixels to drawn pixels
    float alpha = 1.0f;
    bool shadow = false;
};

void DrawTextRuns(ImDrawList& list, const TextFonts& fonts, const std::vector<TextRun>& runs,
                  const TextBox& box);
// Where a caret goes after the last character, laid out exactly as DrawTextRuns draws the
// runs: the top of its line and the line's height. With no text, where the first character
// would stand, `emptyHeight` tall.
struct TextEnd {
    ImVec2 pen;
    float height = 0.0f;
};
TextEnd TextEndOf(const TextFonts& fonts, const std::vector<TextRun>& runs, const TextBox& box,
                  float emptyHeight);
// Width and height the runs need on one line, at scale 1.
ImVec2 MeasureTextRuns(const TextFonts& fonts, const std::vector<TextRun>& runs);

}  // namespace skirmish::platform
