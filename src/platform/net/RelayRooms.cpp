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

// Runs the rooms: it creates them, moves players in and out, and relays their properties, calls,
// objects and events. CreateRoom, JoinRoom and JoinRandom make their checks first and then hand
// over to EnterRoom, which numbers the player, sends it the room's state and tells the others.
// Messages that late joiners need are kept in the room's cache, whose size is counted per room and
// over all rooms, so additions and removals must adjust both counts. LeaveRoom undoes a player's
// traces, passes on the master role and closes an empty room or starts its waiting time.
template <typename T>
const T* MapValue(const VariantMap& map, std::string_view key) {
    auto it = map.find(key);
    // A missing key and a value of another type both give null, so CreateRoom treats a mistyped
    // option as one that was not sent.
    return it == map.end() ? nullptr : it->second.TryGet<T>();
}

// An expected value of none means the key must be absent, and an empty map holds for anything.
// JoinRandom uses this as its filter, SetProperties as the condition of its check-and-set.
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
    // The digest is raw bytes and may hold a zero byte, so its length is given explicitly. Without
    // it the string could end early.
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Both ends are left out. If kViewIdsPerActor were 1000, actor 2 would own 2001 to 2999. Dividing
// such an id by kViewIdsPerActor gives the actor back, which the release tracking relies on.
bool ViewInRange(int viewId, ActorNumber actor) {
    return viewId > actor * kViewIdsPerActor && viewId < (actor + 1) * kViewIdsPerActor;
}

}  // namespace

void RelayCore::CreateRoom(ConnectionId id, Connection& connection, const VariantArray& args) {
    if (!connection.room.empty())
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "already in a room");
    // The arguments are read without a test here, so the caller must have checked that they are a
    // string and a map.
    std::string name = *args[0].TryGet<std::string>();
    if (!NameFits(name))
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "room name too long");
    // The loop starts from the empty name and counts up: with "Room1" and "Room2" taken, the
    // result is "Room3".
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
    const VariantArray* masterKeys = MapValue<VariantArray>(options, "MasterOnlyProperties");
    const VariantMap* initial = MapValue<VariantMap>(options, "Properties");
    // Everything that can refuse the room is tested before the room is built, so a failed request
    // leaves nothing in m_rooms. The initial properties are measured against an empty set.
    if ((lobbyKeys && lobbyKeys->size() > m_limits.maxProperties) ||
        (masterKeys && masterKeys->size() > m_limits.maxProperties) ||
        (initial && !PropertiesFit({}, *initial))) {
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "room properties over the limits");
    }
    if (initial && !PasswordValueFits(*initial)) {
        LogWarning("Relay refused room \"{}\" from \"{}\": its password is not text", name,
                   connection.nickName);
        return Fail(id, Msg::CreateRoom, JoinFailure::InvalidOperation, "the password must be text");
    }
    Room room;
    room.name = name;
    room.partition = connection.partition;
    // A negative limit becomes 0, which the join checks read as no limit.
    if (auto* v = MapValue<std::int32_t>(options, "MaxPlayers")) room.maxPlayers = std::max(0, *v);
    if (auto* v = MapValue<bool>(options, "IsVisible")) room.visible = *v;
    if (auto* v = MapValue<bool>(options, "IsOpen")) room.open = *v;
    if (auto* v = MapValue<bool>(options, "CleanupCacheOnLeave")) room.cleanupCacheOnLeave = *v;
    if (auto* v = MapValue<bool>(options, "PublishUserId")) room.publishUserId = *v;
    if (auto* v = MapValue<std::int32_t>(options, "EmptyRoomTtl")) room.emptyTtlMs = std::max(0, *v);
    if (room.emptyTtlMs > m_limits.maxEmptyRoomTtlMs) {
        LogWarning("Relay cut the empty-room lifetime of \"{}\" from {} ms to {} ms", name, room.emptyTtlMs,
                   m_limits.maxEmptyRoomTtlMs);
        room.emptyTtlMs = m_limits.maxEmptyRoomTtlMs;
    }
    if (lobbyKeys) {
        for (const Variant& k : *lobbyKeys) {
            if (auto* text = k.TryGet<std::string>(); text && NameFits(*text))
                room.lobbyKeys.push_back(*text);
        }
    }
    if (masterKeys) {
        for (const Variant& k : *masterKeys) {
            if (auto* text = k.TryGet<std::string>(); text && NameFits(*text))
                room.masterOnlyKeys.insert(*text);
        }
    }
    // Goes through ApplyRoomProperties so that an initial password is hashed and masked like a
    // later one. The visible changes are dropped, since nobody is in the room yet to be told.
    if (initial) {
        PropertyMap visible;
        ApplyRoomProperties(room, *initial, visible);
    }
    // The local room has been moved from after this line, so what follows must use stored.
    Room& stored = m_rooms.emplace(key, std::move(room)).first->second;
    LogInfo("Room \"{}\" created by \"{}\" ({})", stored.name, connection.nickName, stored.partition);
    EnterRoom(id, connection, stored, true);
}

void RelayCore::JoinRoom(ConnectionId id, Connection& connection, const std::string& name,
                         const std::string& password) {
    if (!connection.room.empty())
        return Fail(id, Msg::JoinRoom, JoinFailure::InvalidOperation, "already in a room");
    // Visibility is not asked here: a hidden room can be joined by anyone in the partition who
    // knows its name. JoinRandom skips such rooms.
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
        // The first room that fits is taken, in the map's order, without weighing how full the
        // rooms are.
        return EnterRoom(id, connection, room, false);
    }
    Fail(id, Msg::JoinRandom, JoinFailure::NoRandomMatchFound, "no open room fits");
}

void RelayCore::EnterRoom(ConnectionId id, Connection& connection, Room& room, bool created) {
    Player player;
    // Numbers count up and are not handed out again when a player leaves. The view id ranges are
    // built on them, so a reused number would let a newcomer into the range of someone who left.
    player.actor = room.nextActor++;
    player.connection = id;
    // Kill credit goes by nickname: two players of one room must never share one.
    connection.nickName = UniqueNickName(room, connection.nickName, id);
    // Stamped here and never writable by a client: staff badges cannot be worn by choice.
    player.properties.insert_or_assign(std::string(kUserRoleKey), connection.staffRole);
    room.players.push_back(player);
    // LeaveRoom sets master to 0 when the last player goes, so whoever first enters a new room, or
    // an empty one still waiting, becomes its master.
    if (room.master == 0) room.master = player.actor;
    room.emptySince = -1.0;
    connection.room = RoomKey(room.partition, room.name);
    connection.actor = player.actor;
    SetInLobby(id, connection, false);

    VariantArray players;
    // The joiner is already in room.players and so finds itself in the list. Its own record
    // carries its user id even where the room does not publish them.
    for (const Player& p : room.players) players.push_back(PlayerRecord(room, p, p.actor == player.actor));
    // Joined has to go out before the cache is replayed, because the replayed objects and calls
    // belong to the room it describes.
    SendTo(id, Msg::Joined,
           {RoomRecord(room, false), player.actor, created, std::move(players), room.master});
    // Objects and buffered calls replay in the order they were sent.
    for (const CachedMessage& cached : room.cache) SendRaw(id, cached.packet);
    Broadcast(room, wire::Encode(Msg::PlayerJoined, {PlayerRecord(room, room.players.back(), false)}),
              player.actor);
    MarkRoomDirty(room);
}

void RelayCore::LeaveRoom(ConnectionId id, Connection& connection) {
    Room* room = FindRoom(connection.room);
    connection.room.clear();
    const ActorNumber actor = std::exchange(connection.actor, 0);
    if (!room) return;
    // Done before the steps below, which must no longer see the leaver: the new master is picked
    // from those who remain, and TrackRelease keeps no ids for a creator that is gone.
    std::erase_if(room->players, [&](const Player& p) { return p.connection == id; });
    ForgetReleasesOf(*room, actor);
    // Players are added at the end, so the front is the one who has been in the room longest. If
    // actors 1, 2 and 3 are in and master 1 leaves, actor 2 takes over. The PlayerLeft message
    // carries the result.
    if (room->master == actor) room->master = room->players.empty() ? 0 : room->players.front().actor;
    Broadcast(*room, wire::Encode(Msg::PlayerLeft, {actor, room->master}));
    if (room->cleanupCacheOnLeave) {
        // The ids are collected first because DestroyView erases from room->views, which would
        // break the loop over it.
        std::vector<int> owned;
        for (const auto& [viewId, view] : room->views) {
            if (view.owner == actor) owned.push_back(viewId);
        }
        for (int viewId : owned) DestroyView(*room, viewId, 0);
        // Takes what the destroys left behind: calls the leaver buffered on views that stay. Room
        // objects are cached under owner 0 and so survive.
        Uncache(*room, [&](const CachedMessage& c) { return c.sender == actor; });
    }
    MarkRoomDirty(*room);
    if (room->players.empty()) {
        if (room->emptyTtlMs <= 0) {
            // This erases the room, so the pointer must not be used afterwards.
            CloseRoom(RoomKey(room->partition, room->name), "its last player left");
        } else {
            room->emptySince = m_now;
        }
    }
}

// False means the packet was malformed or its changes go over the limits. A refused write, a
// failed condition or a player who has left returns true, as the packet has been dealt with.
// Target 0 is the room itself, any other number an actor.
bool RelayCore::SetProperties(ConnectionId id, Connection& connection, Room& room, const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Map, VariantType::Map})) return false;
    const ActorNumber target = *args[0].TryGet<std::int32_t>();
    const PropertyMap& changes = *args[1].TryGet<VariantMap>();
    const PropertyMap& expected = *args[2].TryGet<VariantMap>();
    if (const std::string why = WriteRefusal(connection, room, target, changes); !why.empty()) {
        DropBad(id, fmt::format("actor {} may not change {}", connection.actor, why));
        return true;
    }
    PropertyMap visible;
    if (target == 0) {
        if (!ExpectedHolds(room.properties, expected)) return true;  // a lost check-and-set is no fault
        if (!PropertiesFit(room.properties, changes)) return false;
        ApplyRoomProperties(room, changes, visible);
        for (const auto& [key, value] : changes) {
            // Lobby records carry just these keys, so a change to another property causes no list
            // update here.
            if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end()) {
                MarkRoomDirty(room);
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

// An empty result allows the write. Otherwise the text completes the sentence "actor N may not
// change ..." in SetProperties. Room properties are open to every player in the room, apart from
// the password and the keys named as master-only when the room was created. One refused key
// refuses the whole set.
std::string RelayCore::WriteRefusal(const Connection& connection, const Room& room, ActorNumber target,
                                    const PropertyMap& changes) const {
    if (target != 0) {
        // Each player writes its own properties; the relay alone writes the staff role.
        if (target != connection.actor) return fmt::format("the properties of player {}", target);
        if (changes.contains(kUserRoleKey)) return fmt::format("\"{}\"", kUserRoleKey);
        return {};
    }
    const bool master = connection.actor == room.master;
    for (const auto& [key, value] : changes) {
        const bool masterOnly = key == kRoomPasswordKey || room.masterOnlyKeys.contains(key);
        if (masterOnly && !master) return fmt::format("the room's \"{}\": only the master client may", key);
    }
    if (!PasswordValueFits(changes)) return "the room's password to something that is not text";
    return {};
}

bool RelayCore::PasswordValueFits(const PropertyMap& changes) {
    auto it = changes.find(kRoomPasswordKey);
    return it == changes.end() || it->second.IsNone() || it->second.Is<std::string>();
}

// Works on a copy in which a password text is replaced by the mask. That copy goes into the room's
// properties and, through visibleChanges, to the clients, so neither holds the text. Callers check
// the type with PasswordValueFits beforehand, because a value that is not text would end in the
// branch that clears the password.
void RelayCore::ApplyRoomProperties(Room& room, const PropertyMap& changes, PropertyMap& visibleChanges) {
    PropertyMap applied = changes;
    if (auto it = applied.find(kRoomPasswordKey); it != applied.end()) {
        const std::string* text = it->second.TryGet<std::string>();
        if (text && !text->empty()) {
            unsigned char salt[16];
            // A new salt with each password set, so two rooms with the same password have
            // different hashes.
            randombytes_buf(salt, sizeof salt);
            room.passwordSalt.assign(reinterpret_cast<const char*>(salt), sizeof salt);
            room.passwordHash = HashPassword(room.passwordSalt, *text);
            it->second = std::string(kRoomPasswordMask);
        } else {
            // "" opens the room and stays listed as ""; none opens it and removes the key.
            room.passwordHash.clear();
        }
    }
    ApplyPropertyChanges(room.properties, applied);
    visibleChanges = std::move(applied);
}

bool RelayCore::PasswordMatches(const Room& room, const std::string& password) const {
    // An empty hash means the room has no password, and whatever the joiner sent is ignored.
    if (room.passwordHash.empty()) return true;
    return HashPassword(room.passwordSalt, password) == room.passwordHash;
}

void RelayCore::Rpc(Connection& connection, Room& room, const VariantArray& args) {
    const int viewId = *args[0].TryGet<std::int32_t>();
    const int target = *args[2].TryGet<std::int32_t>();
    const ActorNumber targetActor = *args[3].TryGet<std::int32_t>();
    // The sender is the relay's word, never the payload's.
    const Bytes packet = wire::Encode(Msg::RpcIn, {connection.actor, viewId, args[1], args[4]});
    // A named actor takes precedence over the target kind. If that actor has left, the call is
    // dropped without a warning.
    if (targetActor != 0) {
        if (targetActor == connection.actor) return;  // ran on the sender already
        if (ConnectionId to = ConnectionOf(room, targetActor)) SendRaw(to, packet);
        return;
    }
    switch (static_cast<RpcTarget>(target)) {
        case RpcTarget::All:
        // All and Others are the same to the relay: the sender is left out because it runs its own
        // call locally.
        case RpcTarget::Others:
            Broadcast(room, packet, connection.actor);
            return;
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
            // Past a cap the call still goes out; only late joiners miss it.
            Cache(room, {viewId, connection.actor, false, packet});
            Broadcast(room, packet, connection.actor);
            return;
        case RpcTarget::AllViaServer:
            // Actor 0 excludes nobody, so the sender gets its call back and runs it in the relay's
            // order with the rest.
            Broadcast(room, packet, 0);
            return;
        case RpcTarget::MasterClient:
            if (room.master != connection.actor) SendRaw(ConnectionOf(room, room.master), packet);
            return;
    }
    // Reached when the number from the wire matches no case, since the cast does not check it.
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
    // The id must lie in the sender's own range, belong to no live view and not be waiting in
    // releasing. Reusing it too early could let late calls for the old object reach the new one.
    if (!ViewInRange(viewId, connection.actor) || room.views.contains(viewId) ||
        room.releasing.contains(viewId)) {
        LogWarning("Relay refused view id {} from actor {}", viewId, connection.actor);
        return true;
    }
    if (roomObject && connection.actor != room.master) {
        LogWarning("Relay refused a room object from actor {}, who is not the master client",
                   connection.actor);
        return true;
    }
    // Owner 0 marks a room object. LeaveRoom destroys the views whose owner is the leaver, so
    // these are passed over.
    const ActorNumber owner = roomObject ? 0 : connection.actor;
    Bytes packet = wire::Encode(Msg::InstantiateIn,
                                {owner, viewId, args[1], args[2], args[3], args[4], args[5], roomObject});
    // An object late joiners could not see would split the room, so it is refused outright.
    // Room objects stay when their creator leaves, so they are not cached under its name.
    if (!Cache(room, {viewId, owner, true, packet})) return true;
    // Recorded after the cache has accepted the message, so a refused object leaves no view behind
    // and its id stays free.
    room.views[viewId] = ViewRecord{owner};
    Broadcast(room, packet, connection.actor);
    return true;
}

// Adds the size to the room's count and to the total. Uncache and CloseRoom take it off again, and
// the caps hold only while the three agree. The size is read before the message is moved away.
bool RelayCore::Cache(Room& room, CachedMessage message) {
    if (CacheFull(room, message.packet.size())) return false;
    room.cacheBytes += message.packet.size();
    m_cachedBytes += message.packet.size();
    room.cache.push_back(std::move(message));
    return true;
}

template <typename Predicate>
void RelayCore::Uncache(Room& room, Predicate forget) {
    // The counts are lowered inside the erase, while the packet and its size still exist.
    const std::size_t forgotten = std::erase_if(room.cache, [&](const CachedMessage& c) {
        if (!forget(c)) return false;
        room.cacheBytes -= c.packet.size();
        m_cachedBytes -= c.packet.size();
        return true;
    });
    // Room again: the next time a cap is reached is news worth a line.
    if (forgotten > 0) room.cacheFullLogged = false;
}

bool RelayCore::CacheFull(Room& room, std::size_t moreBytes) {
    const char* cap = nullptr;
    // The message cap is reached at its number, the byte caps when the new message would pass
    // them. With a cap of 100 bytes and 90 held, 10 more fit and 11 do not.
    if (room.cache.size() >= m_limits.maxCachedPerRoom)
        cap = "its message count";
    else if (room.cacheBytes + moreBytes > m_limits.maxCachedBytesPerRoom)
        cap = "its bytes";
    else if (m_cachedBytes + moreBytes > m_limits.maxCachedBytesTotal)
        cap = "the bytes of all rooms";
    if (!cap) return false;
    // Once per room until something is forgotten again: a full room would flood the log.
    if (!room.cacheFullLogged) {
        LogWarning(
            "Relay room \"{}\" keeps no more messages for late joiners: {} reached the cap "
            "({} messages, {} bytes; {} bytes in all rooms)",
            room.name, cap, room.cache.size(), room.cacheBytes, m_cachedBytes);
        room.cacheFullLogged = true;
    }
    return true;
}

void RelayCore::CloseRoom(const std::string& key, std::string_view why) {
    auto it = m_rooms.find(key);
    if (it == m_rooms.end()) return;
    LogInfo("Room \"{}\" closed: {}", it->second.name, why);
    // The cache goes with the room, so its bytes leave the total in one step. Skipping this would
    // use up the shared cap for good.
    m_cachedBytes -= it->second.cacheBytes;
    // Must come before the erase, while the room still exists. The next lobby flush then no longer
    // finds it and names it as removed.
    MarkRoomDirty(it->second);
    m_rooms.erase(it);
}

// Measures the result of the change, not the change alone. A target that is at the key limit can
// therefore swap one key for another in a single set. Value sizes are those of the encoded form,
// and the total adds the key lengths.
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

// Clears the cached creation and the buffered calls of the view, so late joiners hear nothing of
// it. The destroy goes to everyone but except, and TrackRelease waits for those same players
// before the id is free again.
void RelayCore::DestroyView(Room& room, int viewId, ActorNumber except) {
    room.views.erase(viewId);
    Uncache(room, [&](const CachedMessage& c) { return c.viewId == viewId; });
    Broadcast(room, wire::Encode(Msg::DestroyIn, {viewId}), except);
    TrackRelease(room, viewId, except);
}

void RelayCore::RaiseEvent(Connection& connection, Room& room, const VariantArray& args, Channel channel) {
    const Bytes packet = wire::Encode(Msg::EventIn, {connection.actor, args[0], args[1]});
    const VariantArray& targets = *args[3].TryGet<VariantArray>();
    // A list of actors overrides the receiver kind. Entries that are not numbers or name nobody in
    // the room are skipped, and the sender gets the event too if it is listed.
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
        // Unlike All in Rpc, this includes the sender. MasterClient likewise reaches a master who
        // raised the event itself.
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

std::string RelayCore::UniqueNickName(const Room& room, const std::string& wanted, ConnectionId self) const {
    auto taken = [&](const std::string& name) {
        return std::ranges::any_of(room.players, [&](const Player& p) {
            const auto it = m_connections.find(p.connection);
            return p.connection != self && it != m_connections.end() && it->second.nickName == name;
        });
    };
    std::string name = wanted;
    // Counts up from 2 until the name is free: with "Ann" and "Ann (2)" in the room, a third Ann
    // becomes "Ann (3)". EnterRoom stores the result on the connection, so the player keeps it
    // after leaving.
    for (int n = 2; taken(name); ++n) name = wanted + " (" + std::to_string(n) + ")";
    return name;
}

Variant RelayCore::PlayerRecord(const Room& room, const Player& player, bool forSelf) const {
    std::string nickName;
    std::string userId;
    // Names and user ids live on the connection, not on the player. If the connection is gone,
    // both stay empty. The user id also stays empty for others unless the room publishes it.
    if (auto it = m_connections.find(player.connection); it != m_connections.end()) {
        nickName = it->second.nickName;
        if (room.publishUserId || forSelf) userId = it->second.userId;
    }
    return VariantArray{player.actor, nickName, userId, false, player.properties};
}

}  // namespace skirmish::platform
