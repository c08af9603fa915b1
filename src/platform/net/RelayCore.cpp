/*
 * Takes packets from connected clients, filters them by rate, size and shape, and routes what
 * passes to lobby, room and object handling, with replies leaving through the sink. Control enters
 * through the four calls that carry the clock, and each stores it in m_now, which later steps read
 * instead of asking for the time. A packet passes Admit, Decode and Handle, then
 * HandleOutsideRoom, and reaches HandleInRoom only if its connection has greeted and is in a room.
 * Faults end in Strike, which merely flags a connection for closing. OnPacket acts on that flag
 * once the handlers have returned, because they still hold references into m_connections.
 */
#include "platform/net/RelayCore.h"

#include "platform/core/Log.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

using wire::Msg;

// Rounds to the nearest millisecond instead of truncating: 12.3456 s becomes 12346. The result is
// 32 bits wide to match the wire's Int.
std::int32_t Milliseconds(double seconds) {
    return static_cast<std::int32_t>(std::llround(seconds * 1000.0));
}

}  // namespace

RelayCore::RelayCore(RelaySink& sink, NetLimits limits) : m_sink(sink), m_limits(limits) {
    // sodium_init returns 1 when the library was already initialised, so only a negative result
    // counts as failure.
    if (sodium_init() < 0) LogError("The relay could not start its password hashing");
    m_staffTokens = m_limits.staffChecksPerSecond;
}

// A new peer starts with a full message budget. Both time stamps must start at the current clock:
// left at 0, the first refill and the first strike window would be measured from the clock's zero.
// An entry already stored under this id is replaced.
void RelayCore::OnConnect(ConnectionId connection, double now) {
    m_now = now;
    Connection fresh;
    fresh.tokens = m_limits.messageBurst;
    fresh.lastRefill = now;
    fresh.strikesSince = now;
    m_connections[connection] = std::move(fresh);
}

// The room and the lobby are left while the connection record still exists, since both steps work
// on it. An unknown id returns early, so a second report of the same disconnect changes nothing.
void RelayCore::OnDisconnect(ConnectionId id, double now) {
    m_now = now;
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    LeaveRoom(id, it->second);
    SetInLobby(id, it->second, false);
    // Copied because erasing the entry destroys the original string, and MarkLobbyDirty needs it
    // afterwards.
    const std::string partition = it->second.partition;
    if (it->second.greeted) --m_partitionPlayers[partition];
    m_connections.erase(it);
    MarkLobbyDirty(partition);
    FlushLobbies();
}

void RelayCore::OnPacket(ConnectionId id, const Bytes& data, Channel channel, double now) {
    m_now = now;
    auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    Connection& connection = it->second;
    if (connection.cutOff) return;  // its transport has not caught up with the close yet
    // The budget is charged before size and content are looked at, so over-long and undecodable
    // packets use up tokens too, and a flood is turned away before any decoding.
    if (!Admit(connection)) {
        Strike(id, connection, "over the message rate");
    } else if (data.size() > m_limits.maxMessageBytes) {
        Strike(id, connection, "over-long message");
    } else if (auto packet = wire::Decode(data, m_limits.Decoder())) {
        Handle(id, connection, *packet, channel);
    } else {
        Strike(id, connection, "undecodable");
    }
    // Cut off only here, outside the handlers, which still hold the connection.
    if (connection.cutOff) CutOff(id);
    FlushLobbies();
}

// Token bucket: tokens grow with elapsed time up to messageBurst, and each admitted message takes
// one. With 50 messages per second, a burst of 100 and 10 tokens left, a packet 0.1 s later finds
// 15 and leaves 14. Fractions are kept, so slow refills still add up.
bool RelayCore::Admit(Connection& connection) {
    // A clock that steps back counts as no time passed; a negative value would take tokens away.
    const double elapsed = std::max(0.0, m_now - connection.lastRefill);
    connection.lastRefill = m_now;
    connection.tokens =
        std::min(m_limits.messageBurst, connection.tokens + elapsed * m_limits.messagesPerSecond);
    if (connection.tokens < 1.0) return false;
    connection.tokens -= 1.0;
    return true;
}

// Counts faults in a window that opens at strikesSince; the first fault after it has run out opens
// a new one and counts as strike 1. Reaching the limit only sets cutOff, because callers up the
// stack still use this connection.
void RelayCore::Strike(ConnectionId id, Connection& connection, std::string_view why) {
    ++m_badPackets;
    if (m_now - connection.strikesSince > m_limits.strikeWindowSeconds) {
        connection.strikes = 0;
        connection.strikesSince = m_now;
    }
    ++connection.strikes;
    // A flood would flood the log too: the first few of a window say what is wrong.
    if (connection.strikes <= 3) LogWarning("Relay dropped a bad packet from connection {}: {}", id, why);
    if (connection.strikes >= m_limits.strikesBeforeDisconnect && !connection.cutOff) {
        connection.cutOff = true;
        LogWarning("Relay disconnects connection {}: {} bad packets within {} s, the last {}", id,
                   connection.strikes, m_limits.strikeWindowSeconds, why);
    }
}

// After this call the Connection is gone from the map, so a caller must not touch its reference
// again. The lookup after Close keeps OnDisconnect from running twice when the sink has already
// reported the close.
void RelayCore::CutOff(ConnectionId id) {
    ++m_disconnectedPeers;
    m_sink.Close(id);
    // A transport may report the close back through OnDisconnect, or not.
    if (m_connections.contains(id)) OnDisconnect(id, m_now);
}

void RelayCore::Update(double now) {
    m_now = now;
    // Keys are gathered first, so that CloseRoom is free to change m_rooms without disturbing this
    // loop.
    std::vector<std::string> expired;
    for (const auto& [key, room] : m_rooms) {
        // A negative emptySince means the room is not waiting to expire. The clock is in seconds
        // and the limit in milliseconds: a room emptied at 10.0 with emptyTtlMs 5000 goes at the
        // first update from 15.0 on.
        if (room.players.empty() && room.emptySince >= 0.0 &&
            (now - room.emptySince) * 1000.0 >= room.emptyTtlMs) {
            expired.push_back(key);
        }
    }
    for (const std::string& key : expired) CloseRoom(key, "its empty time to live ran out");
    FlushLobbies();
}

// Looks the connection up again by id; a fault from an unknown one is still counted but has nobody
// to strike.
void RelayCore::DropBad(ConnectionId id, std::string_view why) {
    auto it = m_connections.find(id);
    if (it == m_connections.end()) {
        ++m_badPackets;
        return;
    }
    Strike(id, it->second, why);
}

void RelayCore::Handle(ConnectionId id, Connection& connection, const wire::Packet& packet, Channel channel) {
    const VariantArray& args = packet.args;
    if (packet.type == Msg::Hello) return Greet(id, connection, args);
    if (!connection.greeted) {
        // A client whose sign-in was refused still has a ping or two on the way: counted,
        // not logged, since the refusal was.
        if (connection.signInRefused) {
            ++m_badPackets;
            return;
        }
        return DropBad(id, "message before hello");
    }
    if (packet.type == Msg::Ping) {
        if (!wire::HasShape(args, {VariantType::Int})) return DropBad(id, "ping");
        // The client's own time is echoed beside the relay's clock, on the channel the ping used,
        // so the client can work out both the round trip and the clock offset.
        SendTo(id, Msg::Pong, {args[0], Milliseconds(m_now)}, channel);
        return;
    }
    // False here means "not one of my message types", not an error; malformed messages of its own
    // types are struck inside. False from HandleInRoom, in contrast, earns a strike.
    if (HandleOutsideRoom(id, connection, packet)) return;
    Room* room = FindRoom(connection.room);
    if (!room) {
        DropBad(id, "room message outside a room");
        return;
    }
    if (!HandleInRoom(id, connection, *room, packet, channel)) DropBad(id, "malformed room message");
}

bool RelayCore::HandleOutsideRoom(ConnectionId id, Connection& connection, const wire::Packet& packet) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::JoinLobby:
            SetInLobby(id, connection, true);
            SendTo(id, Msg::LobbyJoined, {});
            SendRoomList(id, connection.partition);
            return true;
        case Msg::LeaveLobby:
            SetInLobby(id, connection, false);
            return true;
        case Msg::CreateRoom:
            // The shape check must come first here and in the cases below: it is what makes
            // dereferencing the TryGet results valid.
            if (!wire::HasShape(args, {VariantType::String, VariantType::Map}))
                DropBad(id, "create room");
            else
                CreateRoom(id, connection, args);
            return true;
        case Msg::JoinRoom:
            if (!wire::HasShape(args, {VariantType::String, VariantType::String}))
                DropBad(id, "join room");
            else
                JoinRoom(id, connection, *args[0].TryGet<std::string>(), *args[1].TryGet<std::string>());
            return true;
        case Msg::JoinRandom:
            if (!wire::HasShape(args, {VariantType::Map}))
                DropBad(id, "join random");
            else
                JoinRandom(id, connection, *args[0].TryGet<VariantMap>());
            return true;
        case Msg::LeaveRoom:
            LeaveRoom(id, connection);
            SendTo(id, Msg::LeftRoom, {});
            return true;
        case Msg::FindFriends:
            if (!wire::HasShape(args, {VariantType::Array}) ||
                args[0].TryGet<VariantArray>()->size() > m_limits.maxFriendsQuery)
                DropBad(id, "find friends");
            else
                FindFriends(id, connection, *args[0].TryGet<VariantArray>());
            return true;
        case Msg::SetNickName: {
            if (!wire::HasShape(args, {VariantType::String}) || !NameFits(*args[0].TryGet<std::string>())) {
                DropBad(id, "nickname");
                return true;
            }
            // A staff name is worn only by the connection that signed in with its password.
            const std::string& wanted = *args[0].TryGet<std::string>();
            if (m_staff.contains(wanted) && wanted != connection.nickName) {
                DropBad(id, "a staff account's nickname without its sign-in");
                return true;
            }
            connection.nickName = wanted;
            if (Room* room = FindRoom(connection.room)) {
                // The name may come back changed: if another player in the room is "Ann", this one
                // becomes "Ann (2)". The broadcast excludes nobody, so the sender learns its final
                // name too.
                connection.nickName = UniqueNickName(*room, wanted, id);
                Broadcast(*room, wire::Encode(Msg::NickNameChanged, {connection.actor, connection.nickName}));
            }
            return true;
        }
        default:
            return false;
    }
}

// Returns true for a message that was dealt with, including one refused for lack of rights, and
// false for a malformed or unknown one, which the caller turns into a strike.
bool RelayCore::HandleInRoom(ConnectionId id, Connection& connection, Room& room, const wire::Packet& packet,
                             Channel channel) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::SetProperties:
            return SetProperties(id, connection, room, args);
        case Msg::Rpc:
            if (!wire::HasShape(args, {VariantType::Int, VariantType::String, VariantType::Int,
                                       VariantType::Int, VariantType::Array}) ||
                !NameFits(*args[1].TryGet<std::string>())) {
                return false;
            }
            Rpc(connection, room, args);
            return true;
        case Msg::Instantiate:
            return Instantiate(connection, room, args);
        case Msg::Destroy: {
            if (!wire::HasShape(args, {VariantType::Int})) return false;
            const int viewId = *args[0].TryGet<std::int32_t>();
            auto view = room.views.find(viewId);
            if (view == room.views.end()) return true;  // already gone: a harmless race
            // Actor numbers start at 1, so a room object, whose owner is 0, matches no player and
            // can be destroyed only by the master.
            const bool allowed = view->second.owner == connection.actor || room.master == connection.actor;
            if (!allowed) {
                LogWarning("Relay refused actor {} destroying view {} it does not own", connection.actor,
                           viewId);
                return true;
            }
            DestroyView(room, viewId, connection.actor);
            return true;
        }
        case Msg::DestroyDone:
            if (!wire::HasShape(args, {VariantType::Int})) return false;
            ConfirmDestroy(room, *args[0].TryGet<std::int32_t>(), connection.actor);
            return true;
        case Msg::Stream: {
            if (!wire::HasShape(args,
                                {VariantType::Int, VariantType::Int, VariantType::Int, VariantType::Array}))
                return false;
            // One array of values per observer of the view: receivers take nothing else.
            const VariantArray& chunks = *args[3].TryGet<VariantArray>();
            if (!std::all_of(chunks.begin(), chunks.end(),
                             [](const Variant& c) { return c.Is<VariantArray>(); }))
                return false;
            const int viewId = *args[0].TryGet<std::int32_t>();
            auto view = room.views.find(viewId);
            // Scene objects (ids below the first actor's range) are never instantiated.
            if (view == room.views.end() && viewId >= kViewIdsPerActor) {
                DropStream(connection, viewId, "a view that was never instantiated");
                return true;
            }
            ActorNumber owner = view == room.views.end() ? 0 : view->second.owner;
            // Room objects, scene objects and objects of a leaver are the master client's.
            if (owner == 0 || !FindPlayer(room, owner)) owner = room.master;
            if (owner != connection.actor) {
                DropStream(connection, viewId, "a view it does not own");
                return true;
            }
            // The relay puts in the sender's actor number itself, so receivers need not rely on a
            // client's claim. Sequence and send time pass through unchanged.
            Broadcast(room,
                      wire::Encode(Msg::StreamIn, {connection.actor, args[0], args[1], args[2], args[3]}),
                      connection.actor, channel);
            return true;
        }
        case Msg::RaiseEvent:
            // The content may be of any type, so only the other fields are checked.
            if (args.size() < 4 || !args[0].Is<std::int32_t>() || !args[2].Is<std::int32_t>() ||
                !args[3].Is<VariantArray>()) {
                return false;
            }
            // Receivers keep event codes in one byte.
            if (const std::int32_t code = *args[0].TryGet<std::int32_t>(); code < 0 || code > 255) {
                DropBad(id, fmt::format("event code {} outside 0..255", code));
                return true;
            }
            RaiseEvent(connection, room, args, channel);
            return true;
        case Msg::SetRoomFlags:
            if (!wire::HasShape(args, {VariantType::Bool, VariantType::Bool})) return false;
            // A request from anyone but the master is ignored without a strike.
            if (connection.actor != room.master) return true;
            room.open = *args[0].TryGet<bool>();
            room.visible = *args[1].TryGet<bool>();
            Broadcast(room, wire::Encode(Msg::RoomFlags, {room.open, room.visible}));
            MarkRoomDirty(room);
            return true;
        default:
            return false;
    }
}

// Counts the drop for the relay and for the connection, but the log follows the connection's count
// alone: drops 1, 2, 3, 1000, 2000 and so on, which at 20 Hz is a line every 50 seconds.
void RelayCore::DropStream(Connection& connection, int viewId, std::string_view why) {
    ++m_droppedStreams;
    ++connection.droppedStreams;
    // Not a strike: an update sent unreliable may overtake its reliable instantiation. Logged
    // at the first few and then every thousandth, so a stream at 20 Hz stays readable.
    if (connection.droppedStreams <= 3 || connection.droppedStreams % 1000 == 0) {
        LogWarning("Relay dropped a stream update from actor {} for view {}: {} ({} so far)",
                   connection.actor, viewId, why, connection.droppedStreams);
    }
}

// Sends the code of the failed request back with the reason, so the client can tell which
// operation was refused; a failed JoinRoom arrives as 5.
void RelayCore::Fail(ConnectionId id, Msg operation, JoinFailure reason, std::string message) {
    SendTo(id, Msg::OperationFailed,
           {static_cast<std::int32_t>(operation), static_cast<std::int32_t>(reason), std::move(message)});
}

// Expects the combined partition and name key, not a bare room name. An empty key stands for "in
// no room" and gives null.
RelayCore::Room* RelayCore::FindRoom(const std::string& key) {
    if (key.empty()) return nullptr;
    auto it = m_rooms.find(key);
    return it == m_rooms.end() ? nullptr : &it->second;
}

// The pointer leads into the room's player vector, so it must not be kept across a join or a
// leave.
RelayCore::Player* RelayCore::FindPlayer(Room& room, ActorNumber actor) {
    for (Player& player : room.players) {
        if (player.actor == actor) return &player;
    }
    return nullptr;
}

// Returns 0 when the actor is not in the room.
ConnectionId RelayCore::ConnectionOf(const Room& room, ActorNumber actor) const {
    for (const Player& player : room.players) {
        if (player.actor == actor) return player.connection;
    }
    return 0;
}

void RelayCore::SendTo(ConnectionId id, Msg type, const VariantArray& args, Channel channel) {
    m_sink.SendTo(id, wire::Encode(type, args), channel);
}

void RelayCore::SendRaw(ConnectionId id, const Bytes& packet, Channel channel) {
    m_sink.SendTo(id, packet, channel);
}

// Takes a packet that is already encoded, so the encoding is paid for once however many players
// receive it. Since actor numbers start at 1, the default `except` of 0 leaves nobody out.
void RelayCore::Broadcast(const Room& room, const Bytes& packet, ActorNumber except, Channel channel) {
    for (const Player& player : room.players) {
        if (player.actor != except) m_sink.SendTo(player.connection, packet, channel);
    }
}

}  // namespace skirmish::platform
