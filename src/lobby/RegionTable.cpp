/*
 * Keeps the map from region code to relay address and guards what enters it from text. The
 * constructor reads regions.json and hands it to LoadText, which checks every entry before
 * replacing the map, while OverrideAll writes one address over all the dropdown's regions. Both
 * rely on ParseRelayAddress, so they accept the same forms.
 */
#include "lobby/RegionTable.h"

#include "lobby/LobbyRules.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <charconv>

namespace skirmish {

std::optional<RelayAddress> ParseRelayAddress(std::string_view text) {
    if (text == kEmbeddedRelay) return RelayAddress{"", 0, true};
    // The last colon splits host from port, so a host may itself contain colons. An empty host or
    // an empty port is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    int port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, port);
    // The whole tail must be digits of a valid port: for "host:50x" the parse stops at the x, so
    // ptr is not end and the text is refused.
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535) return std::nullopt;
    return RelayAddress{std::string(text.substr(0, colon)), port, false};
}

RegionTable::RegionTable(platform::Runtime& runtime) {
    auto document = runtime.Content().LoadJson("regions.json");
    if (!document) {
        platform::LogWarning("No region table: {}", document.Error().ToString());
        return;
    }
    // Dumped back to text so that the file passes through the same checks as any other source.
    LoadText(document.Value()->dump(), "regions.json");
}

RegionTable& RegionTable::Of(platform::Runtime& runtime) {
    return runtime.System<RegionTable>();
}

bool RegionTable::LoadText(std::string_view json, std::string_view source) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so fails
    // the check below.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    const auto regions = document.is_object() ? document.find("regions") : document.end();
    if (!document.is_object() || regions == document.end() || !regions->is_object()) {
        platform::LogError("{}: expected an object with a \"regions\" object", source);
        return false;
    }
    // Filled apart from m_regions, so one bad entry leaves the old table whole.
    std::map<std::string, RelayAddress> parsed;
    for (auto it = regions->begin(); it != regions->end(); ++it) {
        const auto code = RegionFromName(it.key());
        auto address = it->is_string() ? ParseRelayAddress(it->get<std::string>()) : std::nullopt;
        if (!code || *code == SeverRegionCode::none || !address) {
            platform::LogError("{}: /regions/{}: expected a region code with \"embedded\" or \"host:port\"",
                               source, it.key());
            return false;
        }
        parsed[it.key()] = std::move(*address);
    }
    m_regions = std::move(parsed);
    return true;
}

bool RegionTable::OverrideAll(std::string_view address) {
    auto parsed = ParseRelayAddress(address);
    if (!parsed) {
        platform::LogError("Not a relay address: \"{}\" (expected \"embedded\" or \"host:port\")", address);
        return false;
    }
    for (const std::string& name : RegionDropdownOptions()) m_regions[name] = *parsed;
    return true;
}

std::optional<RelayAddress> RegionTable::Address(std::string_view region) const {
    auto it = m_regions.find(std::string(region));
    if (it == m_regions.end()) return std::nullopt;
    return it->second;
}

}  // namespace skirmish
