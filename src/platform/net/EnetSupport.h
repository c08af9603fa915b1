#pragma once
// What the UDP client and the UDP relay share: the library's start-up, channel numbers and
// "host:port" endpoints.
#include "platform/net/NetTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skirmish::platform {

// Reliable ordered traffic (calls, properties, events, room operations) and unreliable
// sequenced traffic (streams, voice frames) each have their own channel, so a lost stream
// update never holds up a call.
inline constexpr std::uint8_t kEnetReliableChannel = 0;
inline constexpr std::uint8_t kEnetUnreliableChannel = 1;
inline constexpr std::size_t kEnetChannelCount = 2;

struct EnetEndpoint {
    std::string host;
    std::uint16_t port = 0;
};

// "host:port" with a port in 1..65535; none for anything else.
std::optional<EnetEndpoint> ParseEnetEndpoint(std::string_view text);

// Starts the library once per process; false (logged) when it cannot.
bool EnsureEnetStarted();

std::uint8_t EnetChannelOf(Channel channel);
std::uint32_t EnetFlagsOf(Channel channel);

}  // namespace skirmish::platform
