#pragma once
// An RGBA picture, rows from the top: screenshots and what tests read pixels from.
#include "platform/core/AssetError.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace skirmish::platform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // (0, 0) is the top-left pixel; out of range reads as transparent black.
    std::array<std::uint8_t, 4> Pixel(int x, int y) const;
    // How many different colours the picture has, up to `limit` (to tell a blank frame).
    int DistinctColors(int limit = 256) const;
};

Status WritePng(const std::filesystem::path& path, const RgbaImage& image);

}  // namespace skirmish::platform
