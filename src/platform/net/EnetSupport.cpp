#include "platform/net/EnetSupport.h"

#include "platform/core/Log.h"

#include <enet/enet.h>

#include <charconv>
#include <cstdlib>
#include <mutex>

namespace skirmish::platform {

std::optional<EnetEndpoint> ParseEnetEndpoint(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
        return std::nullopt;
    return EnetEndpoint{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

bool EnsureEnetStarted() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = enet_initialize() == 0;
        if (started) {
            std::atexit(enet_deinitialize);
        } else {
            LogError("The UDP network library could not start");
        }
    });
    return started;
}

std::uint8_t EnetChannelOf(Channel channel) {
    return channel == Channel::Reliable ? kEnetReliableChannel : kEnetUnreliableChannel;
}

std::uint32_t EnetFlagsOf(Channel channel) {
    // Unreliable packets without flags are sequenced: one older than the last is dropped.
    return channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
}

}  // namespace skirmish::platform
