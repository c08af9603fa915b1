#pragma once
// Every bound the relay puts on what one peer may send, in one place. A well-behaved game
// client stays far inside them; they exist so a broken or hostile peer cannot exhaust the
// relay or reach another client with something its decoder was never meant to see.
#include "platform/net/WireCodec.h"

#include <cstddef>
#include <string_view>

namespace skirmish::platform {

struct NetLimits {
    // One packet from a client. Calls, properties and stream updates of the game are a few
    // hundred bytes; a voice frame is under 2 KiB.
    std::size_t maxMessageBytes = 32 * 1024;
    // One encoded property value (room or player).
    std::size_t maxPropertyValueBytes = 4 * 1024;
    // Nicknames, user ids, versions, regions, room names, call names, templates, keys.
    std::size_t maxNameBytes = 128;
    // Keys of one room's or one player's properties, and lobby-listed keys of a room.
    std::size_t maxProperties = 256;
    // All properties of one room or one player together, encoded. A join carries the room's
    // and every player's, so this keeps a join inside what a client decodes.
    std::size_t maxPropertyBytesPerTarget = 16 * 1024;
    // User ids in one friends query: each is looked up among every connection.
    std::size_t maxFriendsQuery = 64;
    // Buffered calls and instantiations a room keeps for late joiners, by count and by
    // bytes, and the bytes kept for all rooms together. A game's cached messages are a few
    // hundred bytes each; the byte caps keep a hostile room from holding the relay's memory.
    std::size_t maxCachedPerRoom = 8192;
    std::size_t maxCachedBytesPerRoom = 4u << 20;
    std::size_t maxCachedBytesTotal = 256u << 20;
    // The longest a room may outlive its last player; a longer lifetime asked for is cut to it.
    int maxEmptyRoomTtlMs = 5 * 60 * 1000;
    // Shortest time between two room-list updates to the lobby: changes in between are sent
    // together, so a burst of joins costs each lobby member a few lists a second, not one each.
    double roomListIntervalSeconds = 0.25;
    // Staff password checks the relay makes a second at most. Each costs tens of milliseconds
    // and 64 MiB, so sign-ins past it are refused rather than left to stall the relay.
    double staffChecksPerSecond = 2.0;

    // Messages per second a peer may send on average, and the burst it may save up. Sixteen
    // players at 20 Hz need about 20 stream updates a second per owned view, plus pings,
    // calls and properties; the master client owns every bot, so in a room of one player and
    // fifteen bots it streams sixteen views and sends their shots: about 500 a second.
    double messagesPerSecond = 1500.0;
    double messageBurst = 3000.0;

    // A peer whose bad or over-rate packets reach this many within the window is cut off.
    int strikesBeforeDisconnect = 64;
    double strikeWindowSeconds = 10.0;

    // Connection slots. A link that has not said hello within this time is dropped, so idle
    // connections cannot hold the relay's peers; a real client greets within one round trip.
    double helloTimeoutSeconds = 5.0;
    // Links from one source address at once. Phones behind one carrier NAT share an address,
    // so this is well above what one household needs, and far below a host's 4,095 peers.
    std::size_t maxConnectionsPerAddress = 32;
    // Share of the slots that links still waiting for their hello may never take: a flood of
    // new links evicts the oldest waiting one, never a player.
    double greetedShare = 0.25;

    // What the relay's decoder accepts from a client.
    wire::Limits Decoder() const {
        wire::Limits limits;
        limits.maxPacketBytes = maxMessageBytes;
        limits.maxElements = 1024;
        limits.maxStringBytes = maxMessageBytes;
        limits.maxDepth = 16;
        return limits;
    }
};

// A template name from the network names a file under the templates folder: it must not
// climb out of it or hide a path in it.
inline bool IsPlainAssetName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

// What a client accepts from the relay: a join brings every property, player and cached
// message of the room, so it is larger than anything one client may send.
inline wire::Limits ClientDecoderLimits() {
    wire::Limits limits;
    limits.maxPacketBytes = 4 << 20;
    return limits;
}

}  // namespace skirmish::platform
