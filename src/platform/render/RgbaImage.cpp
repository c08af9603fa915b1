/*
 * Reads pixels, counts colours and writes PNG files from tightly packed rows of four bytes per
 * pixel.
 */
#include "platform/render/RgbaImage.h"

#include <stb_image_write.h>

#include <unordered_set>

namespace skirmish::platform {

std::array<std::uint8_t, 4> RgbaImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

int RgbaImage::DistinctColors(int limit) const {
    std::unordered_set<std::uint32_t> seen;
    // Alpha is left out of the key, so pixels that differ only in alpha count as one colour.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        seen.insert(static_cast<std::uint32_t>(rgba[i]) << 16 | static_cast<std::uint32_t>(rgba[i + 1]) << 8 |
                    rgba[i + 2]);
        if (static_cast<int>(seen.size()) >= limit) break;
    }
    return static_cast<int>(seen.size());
}

Status WritePng(const std::filesystem::path& path, const RgbaImage& image) {
    if (image.Empty()) return AssetError{path.string(), "", "the picture is empty"};
    std::error_code ec;
    // A folder that cannot be made is not reported here; the write below then fails and returns
    // the error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        return AssetError{path.string(), "", "could not write the PNG file"};
    }
    return StatusOk();
}

}  // namespace skirmish::platform
