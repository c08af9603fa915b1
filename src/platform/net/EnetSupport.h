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

// Why the relay ended a link: the data word of its disconnect.
enum class EnetCloseCause : std::uint32_t {
    None = 0,
    ClosedByRelay = 1,       // cut off for bad or over-rate messages, or the relay stopped
    MessageTooLarge = 2,     // a message over the relay's size limit
    NoHello = 3,             // no hello within the relay's time for it
    SlotsFull = 4,           // evicted: too many links were waiting for their hello
    TooManyFromAddress = 5,  // the source address already has as many links as allowed
};
std::string_view Describe(EnetCloseCause cause);

// A fragment in a received datagram announcing a message larger than `limit` bytes. ENet
// refuses such a fragment without acknowledging it, so the sender would retry it until its
// link times out; finding it first lets the relay end that link at once, with a cause.
struct OversizedMessage {
    std::uint16_t peerId = 0;  // the receiving host's peer index, as the header gives it
    std::uint32_t bytes = 0;
};
std::optional<OversizedMessage> FindOversizedMessage(const std::uint8_t* datagram, std::size_t size,
                                                     std::size_t limit);

// The connect ID of a datagram that asks for a new link (ENet's connect command, sent before
// the sender has a peer id); none for any other datagram.
std::optional<std::uint32_t> FindConnectRequest(const std::uint8_t* datagram, std::size_t size);

std::uint8_t EnetChannelOf(Channel channel);
std::uint32_t EnetFlagsOf(Channel channel);

}  // namespace skirmish::platform
