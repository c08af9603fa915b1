#pragma once
// Rich-text tags of the game's texts: <b>, <i>, <color=...>, <size=N>, nested in any order.
// Tag names and colour names are case-insensitive, because texts are often shown "in
// capitals" after the tags were written. A tag that cannot be understood (unknown name,
// bad value, no closing '>', a closing tag with nothing open) stays in the text as typed.
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 14.0f;
};

// A stretch of text drawn in one style. Line breaks stay inside the text.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 14.0f;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Sizes beyond these are clamped: a typo must not ask the renderer for a 100000-pixel glyph.
constexpr float kMinRichTextSize = 1.0f;
constexpr float kMaxRichTextSize = 512.0f;

// Splits `text` into runs; neighbouring runs of equal style are merged, empty ones dropped.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base = {});
// The text without the tags that ParseRichText understands.
std::string StripRichText(std::string_view text);
// "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black, yellow, orange,
// grey/gray, cyan, magenta, purple, lightblue, brown, lime, clear...).
std::optional<glm::vec4> ParseColor(std::string_view text);

}  // namespace skirmish::platform
