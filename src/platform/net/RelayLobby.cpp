// The lobby side of the relay: sign-in, room lists and the friends query.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <algorithm>

namespace skirmish::platform {
namespace {

using wire::Msg;

}  // namespace

// Signs connections in and tells them about rooms, lobby counts and friends. A hello must come
// first, because it sets the connection's partition, the key by which lobby members, player counts
// and rooms are matched. The staff check runs before any of that state is written, so a refused
// hello is counted in no lobby. Full lists and updates share the same room records and counts.
// Updates are gathered in m_dirtyLobbies and sent by a timed flush to the connections in
// m_lobbyMembers.
void RelayCore::Greet(ConnectionId id, Connection& connection, const VariantArray& args) {
    if (!wire::HasShape(
            args, {VariantType::String, VariantType::String, VariantType::String, VariantType::String})) {
        return DropBad(id, "hello");
    }
    if (connection.greeted) return DropBad(id, "second hello");
    for (int i = 0; i < 4; ++i) {
        if (!NameFits(*args[i].TryGet<std::string>())) return DropBad(id, "hello with an over-long name");
    }
    const std::string& nickName = *args[2].TryGet<std::string>();
    std::string why;
    const auto role = SignIn(nickName, args.size() > 4 ? &args[4] : nullptr, why);
    if (!role) {
        // The connection stays, unsigned: it may say hello again, and its strikes add up.
        Strike(id, connection, why);
        connection.signInRefused = true;
        return Fail(id, Msg::Hello, JoinFailure::PasswordWrong, "staff sign-in refused");
    }
    connection.greeted = true;
    connection.signInRefused = false;
    // The first two strings joined form the partition, so "a" and "b" give "a|b". Players see and
    // join rooms of their own partition.
    connection.partition = *args[0].TryGet<std::string>() + "|" + *args[1].TryGet<std::string>();
    connection.nickName = nickName;
    connection.userId = *args[3].TryGet<std::string>();
    connection.staffRole = *role;
    if (!role->empty()) LogInfo("Relay signed in staff account \"{}\" on connection {}", nickName, id);
    ++m_partitionPlayers[connection.partition];
    SendTo(id, Msg::Welcome, {connection.staffRole});
    MarkLobbyDirty(connection.partition);  // the lobby's player count changed
}

// Gives three outcomes: an empty string for an ordinary player, the account's role for staff, and
// nullopt for a refusal, with the reason left in why. A password of none counts as no password.
std::optional<std::string> RelayCore::SignIn(const std::string& nickName, const Variant* password,
                                             std::string& why) {
    const bool hasPassword = password && !password->IsNone();
    auto account = m_staff.find(nickName);
    if (account == m_staff.end()) {
        if (!hasPassword) return std::string();
        why = "a staff password for a name that is no staff account";
        return std::nullopt;
    }
    // A staff name is only worn with its password, so nobody can pose as staff by name.
    const std::string* text = hasPassword ? password->TryGet<std::string>() : nullptr;
    if (!text) {
        why = "a staff account's name without a password";
        return std::nullopt;
    }
    // One token bucket is shared by all connections. With a limit of 5 per second and an empty
    // bucket, 0.4 seconds add 2 tokens, and a long quiet spell stops at 5. The max keeps a clock
    // that steps back from taking tokens away.
    const double elapsed = std::max(0.0, m_now - m_staffRefill);
    m_staffRefill = m_now;
    m_staffTokens =
        std::min(m_limits.staffChecksPerSecond, m_staffTokens + elapsed * m_limits.staffChecksPerSecond);
    if (m_staffTokens < 1.0) {
        why = "too many staff sign-ins at once";
        return std::nullopt;
    }
    // Paid before the password is compared, so a wrong one costs a token too. The refusals above,
    // for a plain name or a missing password, cost none.
    m_staffTokens -= 1.0;
    // A copy: the packet's own buffer is the caller's, and the copy is wiped after the check.
    std::string secret = *text;
    if (!StaffPasswordMatches(account->second, secret)) {
        why = "a wrong staff password";
        return std::nullopt;
    }
    return account->second.role;
}

// Files the connection under its current partition, so that must be set first and be the same on
// leaving. The last member out removes the whole entry, which lets FlushLobbies skip a lobby
// nobody watches.
void RelayCore::SetInLobby(ConnectionId id, Connection& connection, bool inLobby) {
    connection.inLobby = inLobby;
    if (inLobby) {
        m_lobbyMembers[connection.partition].insert(id);
    } else if (auto it = m_lobbyMembers.find(connection.partition); it != m_lobbyMembers.end()) {
        it->second.erase(id);
        if (it->second.empty()) m_lobbyMembers.erase(it);
    }
}

// The same tests as JoinRoom for a caller without a password. A maxPlayers of 0 means no limit.
bool RelayCore::MayJoin(const Room& room) const {
    const bool full = room.maxPlayers > 0 && static_cast<int>(room.players.size()) >= room.maxPlayers;
    return room.open && !full && room.passwordHash.empty();
}

void RelayCore::FindFriends(ConnectionId id, const Connection& asker, const VariantArray& userIds) {
    VariantArray results;
    for (const Variant& entry : userIds) {
        const std::string* userId = entry.TryGet<std::string>();
        // Entries that are not text get no result, so the answer can be shorter than the question.
        // A friend in another partition shows as online with an empty room name.
        if (!userId) continue;
        bool online = false;
        std::string roomName;
        for (const auto& [otherId, other] : m_connections) {
            if (!other.greeted || other.userId != *userId) continue;
            online = true;
            // A room is named only where the asker could find it anyway: listed in its lobby,
            // or one it could join by name now (same partition, open, not full, no password).
            auto room = m_rooms.find(other.room);
            if (room == m_rooms.end() || room->second.partition != asker.partition) continue;
            if (room->second.visible || MayJoin(room->second)) roomName = room->second.name;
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

// With lobbyOnly the record carries just the properties the room lists in lobbyKeys, for those
// outside it. EnterRoom asks for the full set. The password shows as a yes or no.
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

// The order is part of the message: rooms, signed-in players, players in rooms. Two rooms holding
// 3 and 1 of 6 players give 2, 6, 4. Hidden rooms count too, though SendRoomList leaves them out.
VariantArray RelayCore::LobbyCounts(const std::string& partition) const {
    std::int32_t roomCount = 0;
    std::int32_t inRooms = 0;
    for (const auto& [key, room] : m_rooms) {
        if (room.partition != partition) continue;
        ++roomCount;
        inRooms += static_cast<std::int32_t>(room.players.size());
    }
    auto players = m_partitionPlayers.find(partition);
    const std::int32_t playerCount = players == m_partitionPlayers.end() ? 0 : players->second;
    return {roomCount, playerCount, inRooms};
}

void RelayCore::SendRoomList(ConnectionId id, const std::string& partition) {
    VariantArray rooms;
    for (const auto& [key, room] : m_rooms) {
        if (room.partition == partition && room.visible) rooms.push_back(RoomRecord(room, true));
    }
    VariantArray args{std::move(rooms)};
    for (Variant& count : LobbyCounts(partition)) args.push_back(std::move(count));
    SendTo(id, Msg::RoomList, args);
}

void RelayCore::FlushLobbies() {
    // Changes wait in m_dirtyLobbies until the interval is over. With an interval of 1 second and
    // a flush at 10.0, changes at 10.2 and 10.7 leave together in the first call from 11.0 on.
    if (m_dirtyLobbies.empty() || m_now - m_lastLobbyFlush < m_limits.roomListIntervalSeconds) return;
    m_lastLobbyFlush = m_now;
    auto dirty = std::exchange(m_dirtyLobbies, {});
    for (const auto& [partition, changes] : dirty) {
        auto members = m_lobbyMembers.find(partition);
        if (members == m_lobbyMembers.end()) continue;
        // Only what changed since the last list; a room gone or hidden is named as removed.
        VariantArray changed;
        VariantArray removed;
        for (const std::string& name : changes.rooms) {
            // Looked up now rather than when it was marked, so a room that changed several times
            // is sent once, in its latest state.
            const Room* room = FindRoom(RoomKey(partition, name));
            if (room && room->visible)
                changed.push_back(RoomRecord(*room, true));
            else
                removed.emplace_back(name);
        }
        VariantArray args{std::move(changed), std::move(removed)};
        for (Variant& count : LobbyCounts(partition)) args.push_back(std::move(count));
        // Encoded once: every member of the lobby gets the same bytes.
        const Bytes packet = wire::Encode(Msg::RoomListUpdate, args);
        for (ConnectionId id : members->second) SendRaw(id, packet);
    }
}

}  // namespace skirmish::platform
