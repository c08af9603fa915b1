/*
 * Turns styled runs into measured pieces, gathers the pieces into lines and places those lines in
 * a box. SplitPieces and BreakLines feed both MeasureTextRuns and LayOut. LayOut computes the
 * positions for drawing and for the caret alike, so the two agree as long as they get the same
 * runs and box. Nothing is cached: each call measures the text again.
 */
#include "platform/render/TextDraw.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace skirmish::platform {
namespace {

// Points into the caller's runs and owns no text, so the runs must outlive the pieces. A line
// break has no text or width but keeps its run's height.
struct Piece {
    std::string_view text;
    const TextRun* run = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    bool lineBreak = false;
};

// The width is the sum of its pieces, trailing spaces included; the height is that of the tallest
// piece or closing line break.
struct Line {
    std::vector<Piece> pieces;
    float width = 0.0f;
    float height = 0.0f;
};

// Drawn sizes above this use the large bake.
constexpr float kLargeFrom = 30.0f;

}  // namespace

// A missing bold font falls back to regular, and a missing large bake to the small one. A size of
// exactly 30 still takes the small bake.
ImFont* TextFonts::For(bool isBold, float size) const {
    ImFont* small = isBold && bold ? bold : regular;
    ImFont* large = isBold && boldLarge ? boldLarge : regularLarge;
    return size > kLargeFrom && large ? large : small;
}

namespace {

ImU32 ColorOf(const TextRun& run, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(run.color.r, run.color.g, run.color.b, run.color.a * alpha));
}

// Words with their trailing spaces, so wrapping happens between words and spaces keep their width.
std::vector<Piece> SplitPieces(const TextFonts& fonts, const std::vector<TextRun>& runs, float scale) {
    std::vector<Piece> pieces;
    for (const TextRun& run : runs) {
        const float size = run.size * scale;
        ImFont* font = fonts.For(run.bold, size);
        std::string_view rest = run.text;
        while (!rest.empty()) {
            if (rest.front() == '\n') {
                // Carrying the size here gives a blank line between two newlines its height.
                pieces.push_back({{}, &run, 0.0f, size, true});
                rest.remove_prefix(1);
                continue;
            }
            // Takes a word, then the spaces after it: "to  be" yields "to  " and "be". The front
            // is not a newline here, so end is at least 1 and the loop moves on.
            std::size_t end = 0;
            while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') ++end;
            while (end < rest.size() && rest[end] == ' ') ++end;
            const std::string_view word = rest.substr(0, end);
            const ImVec2 measured =
                font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size());
            pieces.push_back({word, &run, measured.x, size, false});
            rest.remove_prefix(end);
        }
    }
    return pieces;
}

std::vector<Line> BreakLines(const std::vector<Piece>& pieces, float maxWidth, bool wrap) {
    std::vector<Line> lines(1);
    for (const Piece& piece : pieces) {
        Line* line = &lines.back();
        if (piece.lineBreak) {
            line->height = std::max(line->height, piece.height);
            lines.emplace_back();
            continue;
        }
        // With a limit of 100, a line at 70 sends a piece of 40 to the next line. A piece wider
        // than the limit stays whole on a line of its own, because an empty line accepts any
        // width.
        if (wrap && !line->pieces.empty() && line->width + piece.width > maxWidth) {
            lines.emplace_back();
            line = &lines.back();
        }
        line->pieces.push_back(piece);
        line->width += piece.width;
        line->height = std::max(line->height, piece.height);
    }
    return lines;
}

// Column and Row rely on the alignment values running row by row, three to a row: 5 gives column 2
// and row 1, the middle right.
int Column(TextAlignment a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAlignment a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

// Wrapping is off, so only newlines start a line. The result is the widest line by the sum of the
// line heights.
ImVec2 MeasureTextRuns(const TextFonts& fonts, const std::vector<TextRun>& runs) {
    const auto lines = BreakLines(SplitPieces(fonts, runs, 1.0f), FLT_MAX, false);
    ImVec2 size(0.0f, 0.0f);
    for (const Line& line : lines) {
        size.x = std::max(size.x, line.width);
        size.y += line.height;
    }
    return size;
}

namespace {

// Places every piece as drawing does and hands each with its pen position (top-left of the
// piece) and its line's height; returns the pen after the last piece and that line's height.
template <typename PlacePiece>
std::pair<ImVec2, float> LayOut(const TextFonts& fonts, const std::vector<TextRun>& runs, const TextBox& box,
                                PlacePiece&& place) {
    const float boxWidth = box.max.x - box.min.x;
    const float boxHeight = box.max.y - box.min.y;
    const auto lines = BreakLines(SplitPieces(fonts, runs, box.sizeScale), boxWidth, box.wrap);
    float total = 0.0f;
    for (const Line& line : lines) total += line.height;
    float y = box.min.y;
    // In a box 100 high, 40 of text starts 30 down when centred and 60 down when lower. Text
    // taller than the box makes the offset negative and spills over the top.
    if (Row(box.alignment) == 1) y += (boxHeight - total) * 0.5f;
    if (Row(box.alignment) == 2) y += boxHeight - total;
    ImVec2 pen(box.min.x, y);
    float lastHeight = 0.0f;
    for (const Line& line : lines) {
        float x = box.min.x;
        if (Column(box.alignment) == 1) x += (boxWidth - line.width) * 0.5f;
        if (Column(box.alignment) == 2) x += boxWidth - line.width;
        for (const Piece& piece : line.pieces) {
            place(piece, x, y, line.height);
            x += piece.width;
        }
        pen = ImVec2(x, y);
        lastHeight = line.height;
        y += line.height;
    }
    return {pen, lastHeight};
}

}  // namespace

void DrawTextRuns(ImDrawList& list, const TextFonts& fonts, const std::vector<TextRun>& runs,
                  const TextBox& box) {
    if (!fonts.regular || runs.empty()) return;
    LayOut(fonts, runs, box, [&](const Piece& piece, float x, float y, float lineHeight) {
        // The piece's height is its already scaled size, so this picks the same font that
        // SplitPieces measured with.
        ImFont* font = fonts.For(piece.run->bold, piece.height);
        // Smaller runs sit on the line's baseline rather than hanging from its top.
        const float drop = lineHeight - piece.height;
        const char* begin = piece.text.data();
        const char* end = begin + piece.text.size();
        if (box.shadow) {
            // Drawn before the text so that the text covers it. Its opacity follows both the box
            // and the run: a box alpha of 0.5 on an opaque run gives 80.
            list.AddText(font, piece.height, ImVec2(x + 1.0f, y + drop + 1.0f),
                         IM_COL32(0, 0, 0, static_cast<int>(160 * box.alpha * piece.run->color.a)), begin,
                         end);
        }
        list.AddText(font, piece.height, ImVec2(x, y + drop), ColorOf(*piece.run, box.alpha), begin, end);
    });
}

TextEnd TextEndOf(const TextFonts& fonts, const std::vector<TextRun>& runs, const TextBox& box,
                  float emptyHeight) {
    if (fonts.regular && !runs.empty()) {
        // The empty callback draws nothing; only the final pen position and line height are
        // wanted.
        const auto [pen, height] = LayOut(fonts, runs, box, [](const Piece&, float, float, float) {});
        if (height > 0.0f) return {pen, height};
    }
    // Nothing typed yet: where the first character would go.
    const float boxWidth = box.max.x - box.min.x;
    const float boxHeight = box.max.y - box.min.y;
    // Aligns as LayOut would for one line of zero width: a middle row in a box 100 high with an
    // emptyHeight of 20 starts 40 down.
    ImVec2 pen(box.min.x, box.min.y);
    if (Column(box.alignment) == 1) pen.x += boxWidth * 0.5f;
    if (Column(box.alignment) == 2) pen.x += boxWidth;
    if (Row(box.alignment) == 1) pen.y += (boxHeight - emptyHeight) * 0.5f;
    if (Row(box.alignment) == 2) pen.y += boxHeight - emptyHeight;
    return {pen, emptyHeight};
}

}  // namespace skirmish::platform
