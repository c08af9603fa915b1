#pragma once
// Built navigation meshes kept on disk, one file per map, so a map loads its mesh instead
// of building it again. The file records the key it was built for: another key, a short
// or damaged file all read as a miss.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class NavMeshCache {
public:
    explicit NavMeshCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // Names are reduced to letters, digits, '-' and '_' so none can leave the folder.
    std::filesystem::path FileFor(std::string_view name) const;
    std::optional<std::vector<unsigned char>> Load(std::string_view name, std::uint64_t key) const;
    // Writes through a temporary file, so a crash never leaves half a mesh behind.
    bool Store(std::string_view name, std::uint64_t key, const std::vector<unsigned char>& data) const;

private:
    std::filesystem::path m_folder;
};

}  // namespace skirmish::platform
