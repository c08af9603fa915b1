/*
 * Turns endpoint text, channels and close causes into what ENet or a log needs, starts the library
 * once per process, and reads raw datagrams before ENet parses them. The relay's receive hook asks
 * first whether a datagram is a connect request, and only if not, whether it announces a message
 * over the limit. Both readers keep no state and check that a command's fixed part fits the
 * datagram before reading its fields.
 */
#include "platform/net/EnetSupport.h"

#include "platform/core/Log.h"

#include <enet/enet.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace skirmish::platform {

// Splits at the last colon, so "::1:5055" gives host "::1" and port 5055. The host text is not
// checked here beyond being non-empty.
std::optional<EnetEndpoint> ParseEnetEndpoint(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Digits must fill the whole port text: "5055x" stops early and is refused, as are 0, 65536
    // and numbers too large for an int.
    if (error != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535)
        return std::nullopt;
    return EnetEndpoint{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)};
}

// The first call decides for the whole process: a failed start is remembered and not tried again.
// Threads calling meanwhile wait for its result.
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

std::string_view Describe(EnetCloseCause cause) {
    switch (cause) {
        case EnetCloseCause::None:
            return "closed";
        case EnetCloseCause::ClosedByRelay:
            return "closed by the relay";
        case EnetCloseCause::MessageTooLarge:
            return "a message over the relay's size limit";
        case EnetCloseCause::NoHello:
            return "no hello in time";
        case EnetCloseCause::SlotsFull:
            return "the relay's slots for new links are full";
        case EnetCloseCause::TooManyFromAddress:
            return "too many links from one address";
    }
    // Reached by a number that matches no enumerator, which a cast from a disconnect's data word
    // can produce.
    return "unknown cause";
}

namespace {

template <typename T>
T ReadNet(const std::uint8_t* at) {
    // Copied out because a field can sit at any offset in the datagram, where a direct cast could
    // read misaligned. The caller checks the bounds first.
    T value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (sizeof(T) == 2) {
        return ENET_NET_TO_HOST_16(value);
    } else {
        return ENET_NET_TO_HOST_32(value);
    }
}

// Payload bytes that follow a command of this kind, read from its own length field.
std::size_t PayloadOf(std::uint8_t command, const std::uint8_t* at) {
    switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            return ReadNet<enet_uint16>(at + offsetof(ENetProtocolSendReliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            return ReadNet<enet_uint16>(at + offsetof(ENetProtocolSendUnreliable, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            return ReadNet<enet_uint16>(at + offsetof(ENetProtocolSendUnsequenced, dataLength));
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            return ReadNet<enet_uint16>(at + offsetof(ENetProtocolSendFragment, dataLength));
        default:
            return 0;
    }
}

}  // namespace

// Only fragments announce a total length, so a message sent whole in one command is not measured
// here. A total equal to the limit passes.
std::optional<OversizedMessage> FindOversizedMessage(const std::uint8_t* datagram, std::size_t size,
                                                     std::size_t limit) {
    if (size < sizeof(enet_uint16)) return std::nullopt;
    const enet_uint16 peerField = ReadNet<enet_uint16>(datagram);
    // A compressed datagram is dropped whole by a host without a compressor, as the relay is.
    if (peerField & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return std::nullopt;
    // The flag and session bits share this field with the id: 0x8005 is peer 5 with the sent-time
    // flag, so commands start at byte 4 instead of 2. The id is merely claimed; CutOffOversized
    // compares the sender's address.
    const auto peerId = static_cast<std::uint16_t>(
        peerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    std::size_t at = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)
                         ? sizeof(ENetProtocolHeader)
                         : offsetof(ENetProtocolHeader, sentTime);
    while (at + sizeof(ENetProtocolCommandHeader) <= size) {
        const std::uint8_t command = datagram[at] & ENET_PROTOCOL_COMMAND_MASK;
        if (command == ENET_PROTOCOL_COMMAND_NONE || command >= ENET_PROTOCOL_COMMAND_COUNT) break;
        const std::size_t commandSize = enet_protocol_command_size(command);
        if (commandSize == 0 || at + commandSize > size) break;
        if (command == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
            command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT) {
            const enet_uint32 total =
                ReadNet<enet_uint32>(datagram + at + offsetof(ENetProtocolSendFragment, totalLength));
            if (total > limit) return OversizedMessage{peerId, total};
        }
        // A payload length running past the end needs no check of its own: the loop condition
        // fails before anything there is read.
        at += commandSize + PayloadOf(command, datagram + at);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> FindConnectRequest(const std::uint8_t* datagram, std::size_t size) {
    if (size < sizeof(enet_uint16)) return std::nullopt;
    const enet_uint16 peerField = ReadNet<enet_uint16>(datagram);
    if (peerField & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return std::nullopt;
    // A sender without a peer slot yet puts the highest id, 0xFFF, in the field; the mask ignores
    // the flags above it.
    if ((peerField & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return std::nullopt;
    const std::size_t at = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)
                               ? sizeof(ENetProtocolHeader)
                               : offsetof(ENetProtocolHeader, sentTime);
    if (at + sizeof(ENetProtocolConnect) > size) return std::nullopt;
    if ((datagram[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return std::nullopt;
    return ReadNet<enet_uint32>(datagram + at + offsetof(ENetProtocolConnect, connectID));
}

// ENet orders each channel separately, so unreliable messages need not wait behind a reliable one
// being resent.
std::uint8_t EnetChannelOf(Channel channel) {
    return channel == Channel::Reliable ? kEnetReliableChannel : kEnetUnreliableChannel;
}

std::uint32_t EnetFlagsOf(Channel channel) {
    // Unreliable packets without flags are sequenced: one older than the last is dropped.
    return channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
}

}  // namespace skirmish::platform
