#pragma once
// Widths of texts in the HUD's font without a window, so layout code (name tags that centre a
// speaker icon beside the name) measures the same headless as on screen.
#include "platform/core/AssetError.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class FontMetrics {
public:
    static Expected<FontMetrics> Load(const std::filesystem::path& ttf);
    FontMetrics();
    FontMetrics(FontMetrics&&) noexcept;
    FontMetrics& operator=(FontMetrics&&) noexcept;
    ~FontMetrics();

    // Width in pixels of one line of UTF-8 text drawn `pixelHeight` tall (line breaks ignored);
    // bytes that are not UTF-8 count as one replacement character each.
    float Width(std::string_view utf8, float pixelHeight) const;
    bool Loaded() const { return m_font != nullptr; }

private:
    struct Font;
    std::vector<unsigned char> m_data;
    std::unique_ptr<Font> m_font;
};

// The next code point of `text` from `index`, which moves past it; U+FFFD for a bad byte.
char32_t NextCodePoint(std::string_view text, std::size_t& index);

}  // namespace skirmish::platform
