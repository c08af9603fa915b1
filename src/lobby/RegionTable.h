#pragma once
// Where each region's relay is: assets/regions.json maps region codes to "host:port", or to
// "embedded" for the relay that runs inside the game. A region without an address cannot be
// connected to. The command line may point every region at one relay.
#include "platform/core/RuntimeSystem.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace skirmish {

inline constexpr std::string_view kEmbeddedRelay = "embedded";

struct RelayAddress {
    std::string host;
    int port = 0;
    bool embedded = false;
};

// "embedded" or "host:port" with a port in 1..65535; none for anything else.
std::optional<RelayAddress> ParseRelayAddress(std::string_view text);

class RegionTable : public platform::RuntimeSystem {
public:
    // Reads regions.json of the runtime's assets; a missing or broken file leaves the table
    // empty, with a log line.
    explicit RegionTable(platform::Runtime& runtime);
    RegionTable() = default;

    static RegionTable& Of(platform::Runtime& runtime);

    // Replaces the table from a JSON text; false (logged, table unchanged) when it is broken.
    bool LoadText(std::string_view json, std::string_view source);
    // Every region to one address (a relay named on the command line).
    bool OverrideAll(std::string_view address);
    void Set(std::string_view region, RelayAddress address) {
        m_regions[std::string(region)] = std::move(address);
    }

    // A region can be connected to only when it has an address.
    bool Has(std::string_view region) const { return m_regions.contains(std::string(region)); }
    std::optional<RelayAddress> Address(std::string_view region) const;
    std::size_t Size() const { return m_regions.size(); }

    void OnStage(platform::TickStage, float) override {}

private:
    std::map<std::string, RelayAddress> m_regions;
};

}  // namespace skirmish
