/*
 * Stores each mesh as a fixed header followed by the raw Detour bytes. Store writes the key, size
 * and checksum, and Load checks them in turn before handing any data back. A missing file or
 * another key is an ordinary miss and stays silent, while a malformed file also logs a warning;
 * the caller gets nullopt either way.
 */
#include "platform/nav/NavMeshCache.h"

#include "platform/core/Log.h"

#include <unistd.h>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

namespace skirmish::platform {
namespace {

constexpr std::array<char, 8> kMagic = {'S', 'K', 'N', 'A', 'V', 'M', '0', '1'};
// Larger than any map's mesh: a size field beyond it is damage.
constexpr std::uint64_t kMaxDataSize = 256ull * 1024 * 1024;

// Written to disk as it lies in memory, so changing a field or the order changes the file format
// and calls for a new kMagic.
struct Header {
    std::array<char, 8> magic;
    std::uint64_t key;
    std::uint64_t size;
    std::uint64_t checksum;
};

// Detour trusts the counts inside the data, so damaged bytes must never reach it.
std::uint64_t Checksum(const std::vector<unsigned char>& data) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : data) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::filesystem::path NavMeshCache::FileFor(std::string_view name) const {
    std::string safe;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        // Works byte by byte: "Dust 2/b" becomes "Dust_2_b". Different names can therefore share a
        // file, and the key in the header tells their meshes apart.
        safe += ok ? c : '_';
    }
    if (safe.empty()) safe = "unnamed";
    return m_folder / (safe + ".navmesh");
}

std::optional<std::vector<unsigned char>> NavMeshCache::Load(std::string_view name, std::uint64_t key) const {
    const auto path = FileFor(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        LogWarning("Navigation mesh cache {} is damaged; building again", path.string());
        return std::nullopt;
    }
    // The size is checked before it is used to allocate the buffer below.
    if (header.magic != kMagic || header.size == 0 || header.size > kMaxDataSize) {
        LogWarning("Navigation mesh cache {} is damaged; building again", path.string());
        return std::nullopt;
    }
    if (header.key != key) return std::nullopt;  // the map changed
    std::vector<unsigned char> data(header.size);
    // The peek refuses files with extra bytes after the data, which the size and checksum alone
    // would not notice.
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
        in.peek() != std::char_traits<char>::eof() || Checksum(data) != header.checksum) {
        LogWarning("Navigation mesh cache {} is damaged; building again", path.string());
        return std::nullopt;
    }
    return data;
}

bool NavMeshCache::Store(std::string_view name, std::uint64_t key,
                         const std::vector<unsigned char>& data) const {
    std::error_code ec;
    // The error is not examined here: without the folder, opening the file below fails and is
    // reported there.
    std::filesystem::create_directories(m_folder, ec);
    const auto path = FileFor(name);
    // Per process, so two games starting at once cannot interleave their writes.
    auto temp = path;
    temp += "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        Header header{kMagic, key, data.size(), Checksum(data)};
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) {
            LogWarning("Navigation mesh cache {} could not be written", temp.string());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        LogWarning("Navigation mesh cache {} could not be written: {}", path.string(), ec.message());
        return false;
    }
    return true;
}

}  // namespace skirmish::platform
