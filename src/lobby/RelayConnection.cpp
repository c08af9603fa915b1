/*
 * Decides how each connection reaches its relay by installing a transport factory on the network
 * client. The factory looks up the region's address and returns a loopback or an ENet transport,
 * or null when it has neither.
 */
#include "lobby/RelayConnection.h"

#include "lobby/RegionTable.h"
#include "platform/core/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/NetworkClient.h"

namespace skirmish {

void UseRegionRelays(platform::Runtime& runtime, std::shared_ptr<platform::LoopbackNetwork> embedded) {
    platform::Runtime* owner = &runtime;
    runtime.System<platform::NetworkClient>().SetTransportFactory(
        [owner,
         embedded](const platform::ConnectSettings& settings) -> std::unique_ptr<platform::ClientTransport> {
            // Looked up on each connection, so a table changed after this setup applies to the
            // next one.
            const auto address = RegionTable::Of(*owner).Address(settings.Region);
            if (!address) {
                platform::LogError("No relay address for region {}", settings.Region);
                return nullptr;
            }
            if (address->embedded) {
                if (!embedded) return nullptr;
                platform::LogInfo("Connecting to the embedded relay (region {})", settings.Region);
                return embedded->Connect();
            }
            platform::LogInfo("Connecting to the relay at {}:{} (region {})", address->host, address->port,
                              settings.Region);
            // ParseRelayAddress limits ports to 65535, so the narrowing loses nothing.
            return platform::ConnectEnet({address->host, static_cast<std::uint16_t>(address->port)});
        });
}

}  // namespace skirmish
