// The room side of the relay: entering and leaving, properties, calls, objects and events.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <sodium.h>

#include <algorithm>
#include <set>
#include <utility>

namespace skirmish::platform {
namespace {

using wire::Msg;

std::string RoomKey(const std::string& partition, const std::string& name) {
    return partition + '\x1f' + name;
}

template <typename T>
const T* MapValue(const VariantMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.TryGet<T>();
}

bool ExpectedHolds(const PropertyMap& current, const PropertyMap& expected) {
    for (const auto& [key, value] : expected) {
        auto it = current.find(key);
        if (value.IsNone()) {
            if (it != current.end()) return false;
        } else if (it == current.end() || it->second != value) {
            return false;
        }
    }
    return true;
}

std::string HashPassword(const std::string& salt, const std::string& password) {
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof digest);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                              password.size());
    crypto_generichash_final(&state, digest, sizeof digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

bool ViewInRange(int viewId, ActorNumber actor) {
    return viewId > actor * kViewIdsPerActor && viewId < (actor + 1) * kViewIdsPerActor;
}

}  // namespace

void RelayCore::CreateRoom(ConnectionId id, Connection& connection, const VariantArray& args) {
    if (!connection.room.empty())
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "already in a room");
    std::string name = *args[0].TryGet<std::string>();
    if (!NameFits(name))
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "room name too long");
    if (name.empty()) {
        // An unnamed room gets a name no other room of the partition has.
        for (int n = 1; name.empty() || FindRoom(RoomKey(connection.partition, name)); ++n)
            name = "Room" + std::to_string(n);
    }
    const std::string key = RoomKey(connection.partition, name);
    if (FindRoom(key))
        return Fail(id, Msg::CreateRoom, JoinFailure::GameIdAlreadyExists, "a room of that name exists");

    const VariantMap& options = *args[1].TryGet<VariantMap>();
    const VariantArray* lobbyKeys = MapValue<VariantArray>(options, "LobbyProperties");
    const VariantMap* initial = MapValue<VariantMap>(options, "Properties");
    if ((lobbyKeys && lobbyKeys->size() > m_limits.maxProperties) ||
        (initial && !PropertiesFit({}, *initial))) {
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "room properties over the limits");
    }
    Room room;
    room.name = name;
    room.partition = connection.partition;
    if (auto* v = MapValue<std::int32_t>(options, "MaxPlayers")) room.maxPlayers = std::max(0, *v);
    if (auto* v = MapValue<bool>(options, "IsVisible")) room.visible = *v;
    if (auto* v = MapValue<bool>(options, "IsOpen")) room.open = *v;
    if (auto* v = MapValue<bool>(options, "CleanupCacheOnLeave")) room.cleanupCacheOnLeave = *v;
    if (auto* v = MapValue<bool>(options, "PublishUserId")) room.publishUserId = *v;
    if (auto* v = MapValue<std::int32_t>(options, "EmptyRoomTtl")) room.emptyTtlMs = std::max(0, *v);
    if (lobbyKeys) {
        for (const Variant& k : *lobbyKeys) {
            if (auto* text = k.TryGet<std::string>(); text && NameFits(*text))
                room.lobbyKeys.push_back(*text);
        }
    }
    if (initial) {
        PropertyMap visible;
        ApplyRoomProperties(room, *initial, visible);
    }
    Room& stored = m_rooms.emplace(key, std::move(room)).first->second;
    LogInfo("Room \"{}\" created by \"{}\" ({})", stored.name, connection.nickName, stored.partition);
    EnterRoom(id, connection, stored, true);
}

void RelayCore::JoinRoom(ConnectionId id, Connection& connection, const std::string& name,
                         const std::string& password) {
    if (!connection.room.empty())
        return Fail(id, Msg::JoinRoom, JoinFailure::InvalidOperation, "already in a room");
    Room* room = FindRoom(RoomKey(connection.partition, name));
    if (!room) return Fail(id, Msg::JoinRoom, JoinFailure::GameDoesNotExist, "no room of that name");
    if (!room->open) return Fail(id, Msg::JoinRoom, JoinFailure::GameClosed, "the room is closed");
    if (room->maxPlayers > 0 && static_cast<int>(room->players.size()) >= room->maxPlayers) {
        return Fail(id, Msg::JoinRoom, JoinFailure::GameFull, "the room is full");
    }
    if (!PasswordMatches(*room, password))
        return Fail(id, Msg::JoinRoom, JoinFailure::PasswordWrong, "wrong password");
    EnterRoom(id, connection, *room, false);
}

void RelayCore::JoinRandom(ConnectionId id, Connection& connection, const PropertyMap& expected) {
    if (!connection.room.empty())
        return Fail(id, Msg::JoinRandom, JoinFailure::InvalidOperation, "already in a room");
    for (auto& [key, room] : m_rooms) {
        if (room.partition != connection.partition || !room.open || !room.visible) continue;
        if (!room.passwordHash.empty()) continue;  // a password room is never matched at random
        if (room.maxPlayers > 0 && static_cast<int>(room.players.size()) >= room.maxPlayers) continue;
        if (!ExpectedHolds(room.properties, expected)) continue;
        return EnterRoom(id, connection, room, false);
    }
    Fail(id, Msg::JoinRandom, JoinFailure::NoRandomMatchFound, "no open room fits");
}

void RelayCore::EnterRoom(ConnectionId id, Connection& connection, Room& room, bool created) {
    Player player;
    player.actor = room.nextActor++;
    player.connection = id;
    room.players.push_back(player);
    if (room.master == 0) room.master = player.actor;
    room.emptySince = -1.0;
    connection.room = RoomKey(room.partition, room.name);
    connection.actor = player.actor;
    SetInLobby(id, connection, false);

    VariantArray players;
    for (const Player& p : room.players) players.push_back(PlayerRecord(room, p, p.actor == player.actor));
    SendTo(id, Msg::Joined,
           {RoomRecord(room, false), player.actor, created, std::move(players), room.master});
    // Objects and buffered calls replay in the order they were sent.
    for (const CachedMessage& cached : room.cache) SendRaw(id, cached.packet);
    Broadcast(room, wire::Encode(Msg::PlayerJoined, {PlayerRecord(room, room.players.back(), false)}),
              player.actor);
    MarkLobbyDirty(room.partition);
}

void RelayCore::LeaveRoom(ConnectionId id, Connection& connection) {
    Room* room = FindRoom(connection.room);
    connection.room.clear();
    const ActorNumber actor = std::exchange(connection.actor, 0);
    if (!room) return;
    std::erase_if(room->players, [&](const Player& p) { return p.connection == id; });
    if (room->master == actor) room->master = room->players.empty() ? 0 : room->players.front().actor;
    Broadcast(*room, wire::Encode(Msg::PlayerLeft, {actor, room->master}));
    if (room->cleanupCacheOnLeave) {
        std::vector<int> owned;
        for (const auto& [viewId, view] : room->views) {
            if (view.owner == actor) owned.push_back(viewId);
        }
        for (int viewId : owned) DestroyView(*room, viewId, 0);
        std::erase_if(room->cache, [&](const CachedMessage& c) { return c.sender == actor; });
    }
    MarkLobbyDirty(room->partition);
    if (room->players.empty()) {
        if (room->emptyTtlMs <= 0) {
            LogInfo("Room \"{}\" closed: its last player left", room->name);
            m_rooms.erase(RoomKey(room->partition, room->name));
        } else {
            room->emptySince = m_now;
        }
    }
}

bool RelayCore::SetProperties(Connection& connection, Room& room, const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Map, VariantType::Map})) return false;
    const ActorNumber target = *args[0].TryGet<std::int32_t>();
    const PropertyMap& changes = *args[1].TryGet<VariantMap>();
    const PropertyMap& expected = *args[2].TryGet<VariantMap>();
    PropertyMap visible;
    if (target == 0) {
        if (!ExpectedHolds(room.properties, expected)) return true;  // a lost check-and-set is no fault
        if (!PropertiesFit(room.properties, changes)) return false;
        ApplyRoomProperties(room, changes, visible);
        for (const auto& [key, value] : changes) {
            if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end()) {
                MarkLobbyDirty(room.partition);
            }
        }
    } else {
        Player* player = FindPlayer(room, target);
        if (!player) return true;  // the player left meanwhile
        if (!ExpectedHolds(player->properties, expected)) return true;
        if (!PropertiesFit(player->properties, changes)) return false;
        ApplyPropertyChanges(player->properties, changes);
        visible = changes;
    }
    // Every client, the sender too, applies the change when it comes back, so all apply
    // changes in the relay's order.
    Broadcast(room,
              wire::Encode(Msg::PropertiesChanged, {target, Variant(std::move(visible)), connection.actor}));
    return true;
}

void RelayCore::ApplyRoomProperties(Room& room, const PropertyMap& changes, PropertyMap& visibleChanges) {
    PropertyMap applied = changes;
    if (auto it = applied.find(kRoomPasswordKey); it != applied.end()) {
        const std::string* text = it->second.TryGet<std::string>();
        if (text && !text->empty()) {
            unsigned char salt[16];
            randombytes_buf(salt, sizeof salt);
            room.passwordSalt.assign(reinterpret_cast<const char*>(salt), sizeof salt);
            room.passwordHash = HashPassword(room.passwordSalt, *text);
            it->second = std::string(kRoomPasswordMask);
        } else {
            room.passwordHash.clear();
            it->second = std::string();
        }
    }
    ApplyPropertyChanges(room.properties, applied);
    visibleChanges = std::move(applied);
}

bool RelayCore::PasswordMatches(const Room& room, const std::string& password) const {
    if (room.passwordHash.empty()) return true;
    return HashPassword(room.passwordSalt, password) == room.passwordHash;
}

void RelayCore::Rpc(Connection& connection, Room& room, const VariantArray& args) {
    const int viewId = *args[0].TryGet<std::int32_t>();
    const int target = *args[2].TryGet<std::int32_t>();
    const ActorNumber targetActor = *args[3].TryGet<std::int32_t>();
    // The sender is the relay's word, never the payload's.
    const Bytes packet = wire::Encode(Msg::RpcIn, {connection.actor, viewId, args[1], args[4]});
    if (targetActor != 0) {
        if (targetActor == connection.actor) return;  // ran on the sender already
        if (ConnectionId to = ConnectionOf(room, targetActor)) SendRaw(to, packet);
        return;
    }
    switch (static_cast<RpcTarget>(target)) {
        case RpcTarget::All:
        case RpcTarget::Others:
            Broadcast(room, packet, connection.actor);
            return;
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
            // Past the limit the call still goes out; only late joiners miss it.
            if (CacheFull(room)) {
                Broadcast(room, packet, connection.actor);
                return;
            }
            room.cache.push_back({viewId, connection.actor, false, packet});
            Broadcast(room, packet, connection.actor);
            return;
        case RpcTarget::MasterClient:
            if (room.master != connection.actor) SendRaw(ConnectionOf(room, room.master), packet);
            return;
    }
    LogWarning("Relay dropped a call with the unknown target {}", target);
    ++m_badPackets;
}

bool RelayCore::Instantiate(Connection& connection, Room& room, const VariantArray& args) {
    if (!wire::HasShape(args,
                        {VariantType::Int, VariantType::String, VariantType::Vector3, VariantType::Quaternion,
                         VariantType::Int, VariantType::Array, VariantType::Bool})) {
        return false;
    }
    const int viewId = *args[0].TryGet<std::int32_t>();
    const bool roomObject = *args[6].TryGet<bool>();
    const std::string& templateName = *args[1].TryGet<std::string>();
    if (!NameFits(templateName) || !IsPlainAssetName(templateName)) return false;
    // An object late joiners could not see would split the room, so it is refused outright.
    if (CacheFull(room)) return true;
    if (!ViewInRange(viewId, connection.actor) || room.views.contains(viewId)) {
        LogWarning("Relay refused view id {} from actor {}", viewId, connection.actor);
        return true;
    }
    if (roomObject && connection.actor != room.master) {
        LogWarning("Relay refused a room object from actor {}, who is not the master client",
                   connection.actor);
        return true;
    }
    const ActorNumber owner = roomObject ? 0 : connection.actor;
    room.views[viewId] = ViewRecord{owner};
    Bytes packet = wire::Encode(Msg::InstantiateIn,
                                {owner, viewId, args[1], args[2], args[3], args[4], args[5], roomObject});
    Broadcast(room, packet, connection.actor);
    // Room objects stay when their creator leaves, so they are not cached under its name.
    room.cache.push_back({viewId, roomObject ? 0 : connection.actor, true, std::move(packet)});
    return true;
}

bool RelayCore::CacheFull(const Room& room) const {
    if (room.cache.size() < m_limits.maxCachedPerRoom) return false;
    LogWarning("Relay room \"{}\" keeps {} messages for late joiners already: no more", room.name,
               room.cache.size());
    return true;
}

bool RelayCore::PropertiesFit(const PropertyMap& current, const PropertyMap& changes) const {
    PropertyMap merged = current;
    for (const auto& [key, value] : changes) {
        if (!NameFits(key) || key.empty()) return false;
        if (value.IsNone()) {
            merged.erase(key);
        } else {
            merged.insert_or_assign(key, value);
        }
    }
    if (merged.size() > m_limits.maxProperties) return false;
    std::size_t total = 0;
    for (const auto& [key, value] : merged) {
        const std::size_t bytes = wire::EncodeVariant(value).size();
        if (bytes > m_limits.maxPropertyValueBytes) return false;
        total += key.size() + bytes;
    }
    return total <= m_limits.maxPropertyBytesPerTarget;
}

void RelayCore::DestroyView(Room& room, int viewId, ActorNumber except) {
    room.views.erase(viewId);
    std::erase_if(room.cache, [&](const CachedMessage& c) { return c.viewId == viewId; });
    Broadcast(room, wire::Encode(Msg::DestroyIn, {viewId}), except);
}

void RelayCore::RaiseEvent(Connection& connection, Room& room, const VariantArray& args, Channel channel) {
    const Bytes packet = wire::Encode(Msg::EventIn, {connection.actor, args[0], args[1]});
    const VariantArray& targets = *args[3].TryGet<VariantArray>();
    if (!targets.empty()) {
        for (const Variant& t : targets) {
            const std::int32_t* actor = t.TryGet<std::int32_t>();
            if (!actor) continue;
            if (ConnectionId to = ConnectionOf(room, *actor)) SendRaw(to, packet, channel);
        }
        return;
    }
    switch (static_cast<EventReceivers>(*args[2].TryGet<std::int32_t>())) {
        case EventReceivers::Others:
            Broadcast(room, packet, connection.actor, channel);
            return;
        case EventReceivers::All:
            Broadcast(room, packet, 0, channel);
            return;
        case EventReceivers::MasterClient:
            if (ConnectionId to = ConnectionOf(room, room.master)) SendRaw(to, packet, channel);
            return;
    }
    ++m_badPackets;
    LogWarning("Relay dropped an event with unknown receivers");
}

void RelayCore::FindFriends(ConnectionId id, const VariantArray& userIds) {
    VariantArray results;
    for (const Variant& entry : userIds) {
        const std::string* userId = entry.TryGet<std::string>();
        if (!userId) continue;
        bool online = false;
        std::string roomName;
        for (const auto& [otherId, other] : m_connections) {
            if (!other.greeted || other.userId != *userId) continue;
            online = true;
            auto room = m_rooms.find(other.room);
            if (room != m_rooms.end()) roomName = room->second.name;
        }
        VariantArray fields;
        fields.emplace_back(*userId);
        fields.emplace_back(online);
        fields.emplace_back(std::move(roomName));
        results.emplace_back(std::move(fields));
    }
    // Wrapped: a lone array in braces would become the argument list itself.
    SendTo(id, Msg::FriendsResult, {Variant(std::move(results))});
}

Variant RelayCore::PlayerRecord(const Room& room, const Player& player, bool forSelf) const {
    std::string nickName;
    std::string userId;
    if (auto it = m_connections.find(player.connection); it != m_connections.end()) {
        nickName = it->second.nickName;
        if (room.publishUserId || forSelf) userId = it->second.userId;
    }
    return VariantArray{player.actor, nickName, userId, false, player.properties};
}

Variant RelayCore::RoomRecord(const Room& room, bool lobbyOnly) const {
    PropertyMap properties;
    if (lobbyOnly) {
        for (const std::string& key : room.lobbyKeys) {
            if (auto it = room.properties.find(key); it != room.properties.end()) properties.insert(*it);
        }
    } else {
        properties = room.properties;
    }
    VariantArray lobbyKeys(room.lobbyKeys.begin(), room.lobbyKeys.end());
    return VariantMap{{"Name", room.name},
                      {"PlayerCount", static_cast<std::int32_t>(room.players.size())},
                      {"MaxPlayers", room.maxPlayers},
                      {"IsOpen", room.open},
                      {"IsVisible", room.visible},
                      {"HasPassword", !room.passwordHash.empty()},
                      {"LobbyProperties", std::move(lobbyKeys)},
                      {"Properties", std::move(properties)}};
}

void RelayCore::SendRoomList(ConnectionId id, const std::string& partition) {
    VariantArray rooms;
    std::int32_t roomCount = 0;
    std::int32_t inRooms = 0;
    for (const auto& [key, room] : m_rooms) {
        if (room.partition != partition) continue;
        ++roomCount;
        inRooms += static_cast<std::int32_t>(room.players.size());
        if (room.visible) rooms.push_back(RoomRecord(room, true));
    }
    auto players = m_partitionPlayers.find(partition);
    const std::int32_t playerCount = players == m_partitionPlayers.end() ? 0 : players->second;
    SendTo(id, Msg::RoomList, {std::move(rooms), roomCount, playerCount, inRooms});
}

void RelayCore::FlushLobbies() {
    if (m_dirtyLobbies.empty()) return;
    const std::set<std::string> partitions(m_dirtyLobbies.begin(), m_dirtyLobbies.end());
    m_dirtyLobbies.clear();
    for (const std::string& partition : partitions) {
        auto members = m_lobbyMembers.find(partition);
        if (members == m_lobbyMembers.end()) continue;
        for (ConnectionId id : members->second) SendRoomList(id, partition);
    }
}

}  // namespace skirmish::platform
