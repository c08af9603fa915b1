/*
 * Measures UTF-8 text with a TrueType font, without a GPU. Load reads the whole file and lets
 * stb_truetype parse it in place; Width then decodes the text with NextCodePoint and sums the
 * glyph advances. Bad UTF-8 yields the replacement character instead of an error.
 */
#include "platform/render/FontMetrics.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace skirmish::platform {

struct FontMetrics::Font {
    stbtt_fontinfo info{};
};

// `index` must be inside the text; it moves on by at least one byte, so a loop over any input
// ends.
char32_t NextCodePoint(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        // The lead byte's low bits start the value: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so decoding resumes with it as a new lead byte.
        if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[index++]) & 0x3F);
    }
    return cp;
}

Expected<FontMetrics> FontMetrics::Load(const std::filesystem::path& ttf) {
    std::ifstream file(ttf, std::ios::binary);
    if (!file) return AssetError{ttf.string(), "", "the font file cannot be opened"};
    FontMetrics metrics;
    metrics.m_data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    metrics.m_font = std::make_unique<Font>();
    const int offset = metrics.m_data.empty() ? -1 : stbtt_GetFontOffsetForIndex(metrics.m_data.data(), 0);
    // stb_truetype keeps a pointer into m_data rather than a copy, so those bytes must stay
    // unchanged as long as the font is used.
    if (offset < 0 || !stbtt_InitFont(&metrics.m_font->info, metrics.m_data.data(), offset)) {
        return AssetError{ttf.string(), "", "not a TrueType font"};
    }
    return metrics;
}

// Defaulted here, where Font is complete, because unique_ptr needs the full type to delete it.
FontMetrics::FontMetrics() = default;
FontMetrics::FontMetrics(FontMetrics&&) noexcept = default;
FontMetrics& FontMetrics::operator=(FontMetrics&&) noexcept = default;
FontMetrics::~FontMetrics() = default;

float FontMetrics::Width(std::string_view utf8, float pixelHeight) const {
    if (!m_font) return 0.0f;
    // The same scale the HUD's font atlas uses, so measured and drawn widths agree.
    const float scale = stbtt_ScaleForPixelHeight(&m_font->info, pixelHeight);
    float width = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        // Line breaks add no width, so several lines measure as one long line.
        if (cp == U'\n' || cp == U'\r') continue;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&m_font->info, static_cast<int>(cp), &advance, &bearing);
        width += static_cast<float>(advance) * scale;
    }
    return width;
}

}  // namespace skirmish::platform
