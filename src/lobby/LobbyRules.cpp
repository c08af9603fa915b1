/*
 * Holds lobby rules as free functions that keep no state: they map region codes to names and
 * dropdown rows, step options, clean nicknames and read room properties. The region functions all
 * rest on one name array indexed by the enum's values. The dropdown skips `none`, so rows and
 * codes differ by one beyond it.
 */
#include "lobby/LobbyRules.h"

#include "match/PlayerProperties.h"
#include "match/PropertiesKeys.h"
#include "platform/ui/InputField.h"

#include <array>

namespace skirmish {

namespace {
// Indexed by SeverRegionCode, so the order must match the enum; a new code needs its name at the
// same position.
constexpr std::array<std::string_view, 13> kRegionNames{"eu", "us",  "asia", "jp", "none", "au", "usw",
                                                        "sa", "cae", "kr",   "in", "ru",   "rue"};
constexpr int kLastRegion = static_cast<int>(SeverRegionCode::rue);
constexpr int kNoneRegion = static_cast<int>(SeverRegionCode::none);
}  // namespace

std::string_view ToString(SeverRegionCode code) {
    const int index = static_cast<int>(code);
    if (index < 0 || index > kLastRegion) return "none";
    return kRegionNames[static_cast<std::size_t>(index)];
}

std::optional<SeverRegionCode> RegionFromName(std::string_view name) {
    for (int i = 0; i <= kLastRegion; ++i) {
        if (kRegionNames[static_cast<std::size_t>(i)] == name) return static_cast<SeverRegionCode>(i);
    }
    return std::nullopt;
}

// Out-of-range rows are clamped to the nearest row before mapping. Row 3 gives jp (3), row 4 gives
// au (5), and row 20 is clamped to 11 and gives rue (12).
SeverRegionCode RegionForDropdownIndex(int index) {
    if (index < 0) index = 0;
    if (index >= kLastRegion) index = kLastRegion - 1;
    return static_cast<SeverRegionCode>(index > 3 ? index + 1 : index);
}

int DropdownIndexForRegion(SeverRegionCode code) {
    // Reverses RegionForDropdownIndex: au (5) goes back to row 4. `none` (4) also gives row 4, so
    // it shows as au.
    const int value = static_cast<int>(code);
    // `none` has no row; it falls on the row it would have had.
    return value > kNoneRegion ? value - 1 : (value == kNoneRegion ? kNoneRegion : value);
}

std::vector<std::string> RegionDropdownOptions() {
    std::vector<std::string> options;
    for (int i = 0; i <= kLastRegion; ++i) {
        if (i != kNoneRegion) options.emplace_back(kRegionNames[static_cast<std::size_t>(i)]);
    }
    return options;
}

int StepIndex(int index, int count, bool forward) {
    if (count <= 0 || index < 0 || index >= count) return index;
    // With four options, forward from 3 gives 0 and back from 0 gives 3.
    if (forward) return index + 1 >= count ? 0 : index + 1;
    return index - 1 < 0 ? count - 1 : index - 1;
}

bool PingAllowsJoin(int ownPing, int roomMaxPing) {
    // The limit itself is refused: a ping of 100 does not pass a limit of 100, while 99 does.
    return roomMaxPing == 0 || ownPing < roomMaxPing;
}

std::string CleanNickname(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed) {
        // Testing single bytes cannot split a multi-byte UTF-8 character, whose bytes are never
        // ASCII.
        if (c == '\n' || c == '\r' || c == '<' || c == '>') continue;
        out.push_back(c);
    }
    // Trimmed after the removal, since dropping a bracket can expose a space: "< Bob>" becomes "
    // Bob" and then "Bob".
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

std::string AutoRoomName(std::string_view nickname, int number) {
    return "[PUBLIC] " + std::string(platform::Utf8Prefix(nickname, 2)) + std::to_string(number);
}

std::string ModeDisplayName(GameMode mode) {
    return PlayerProperties::GetName(mode);
}

bool ModeAllowsBots(GameMode mode) {
    return mode == GameMode::FFA || mode == GameMode::TDM;
}

int IntProperty(const platform::PropertyMap& properties, std::string_view key, int fallback) {
    auto it = properties.find(key);
    if (it == properties.end()) return fallback;
    // Only a 32-bit integer counts; a number stored as another type gives the fallback.
    if (auto v = it->second.Get<std::int32_t>()) return *v;
    return fallback;
}

std::string StringProperty(const platform::PropertyMap& properties, std::string_view key) {
    auto it = properties.find(key);
    if (it == properties.end()) return {};
    if (const std::string* v = it->second.TryGet<std::string>()) return *v;
    return {};
}

}  // namespace skirmish
