#pragma once
// The relay: lobby, rooms, actors, master client, properties, buffered calls and networked
// objects. It routes and stamps; game rules stay in the clients. It knows nothing of the
// transport: packets come in through the On* calls and leave through the RelaySink.
#include "platform/core/Variant.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetTypes.h"
#include "platform/net/StaffAccounts.h"
#include "platform/net/Transport.h"
#include "platform/net/WireCodec.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace skirmish::platform {

class RelayCore {
public:
    // Longest nickname, user id, version, region or room name taken, in bytes.
    static constexpr std::size_t kMaxNameBytes = NetLimits{}.maxNameBytes;

    explicit RelayCore(RelaySink& sink, NetLimits limits = {});

    // The staff accounts this relay signs in; without any, a hello with a password is refused.
    void SetStaffAccounts(StaffAccounts accounts) { m_staff = std::move(accounts); }

    // `now` is the relay's clock in seconds; it is the synchronised clock clients estimate.
    void OnConnect(ConnectionId connection, double now);
    void OnPacket(ConnectionId connection, const Bytes& packet, Channel channel, double now);
    void OnDisconnect(ConnectionId connection, double now);
    // Closes rooms whose empty time to live has run out and sends the lobbies what changed.
    void Update(double now);

    std::uint64_t BadPackets() const { return m_badPackets; }
    // Peers cut off for sending too many bad or over-rate packets.
    std::uint64_t DisconnectedPeers() const { return m_disconnectedPeers; }
    const NetLimits& Limits() const { return m_limits; }
    std::size_t RoomCount() const { return m_rooms.size(); }
    std::size_t ConnectionCount() const { return m_connections.size(); }
    // Bytes of buffered calls and instantiations kept for late joiners, all rooms together.
    std::size_t CachedBytes() const { return m_cachedBytes; }
    // Stream updates not forwarded: from a player that does not own the view, or for a view
    // that was never instantiated.
    std::uint64_t DroppedStreams() const { return m_droppedStreams; }
    // Whether the connection has said hello; false for one the relay does not know.
    bool IsGreeted(ConnectionId connection) const {
        auto it = m_connections.find(connection);
        return it != m_connections.end() && it->second.greeted;
    }

private:
    struct Player {
        ActorNumber actor = 0;
        ConnectionId connection = 0;
        PropertyMap properties;
    };
    // One entry of a room's replay list: an instantiation or a buffered call, in send order.
    struct CachedMessage {
        int viewId = 0;
        ActorNumber sender = 0;
        bool isInstantiation = false;
        Bytes packet;
    };
    struct ViewRecord {
        ActorNumber owner = 0;  // 0: a room object, owned by the master client
    };
    struct Room {
        std::string name;
        std::string partition;
        int maxPlayers = 0;
        bool open = true;
        bool visible = true;
        bool cleanupCacheOnLeave = true;
        bool publishUserId = true;
        int emptyTtlMs = 0;
        std::vector<std::string> lobbyKeys;
        std::set<std::string, std::less<>> masterOnlyKeys;
        PropertyMap properties;
        std::string passwordHash;  // empty: no password
        std::string passwordSalt;
        std::vector<Player> players;  // join order; the first is the master client
        ActorNumber master = 0;
        ActorNumber nextActor = 1;
        std::vector<CachedMessage> cache;
        std::size_t cacheBytes = 0;
        bool cacheFullLogged = false;
        std::map<int, ViewRecord> views;
        // Destroyed views whose id waits for these actors to apply the destroy.
        std::map<int, std::vector<ActorNumber>> releasing;
        double emptySince = -1.0;
    };
    struct Connection {
        bool greeted = false;
        std::string partition;  // application version and region: only equals meet
        std::string nickName;
        std::string userId;
        std::string staffRole;  // set only by a verified staff sign-in
        bool signInRefused = false;
        bool inLobby = false;
        std::string room;
        ActorNumber actor = 0;
        // Message budget (token bucket) and recent faults of this peer.
        double tokens = 0.0;
        double lastRefill = 0.0;
        int strikes = 0;
        double strikesSince = 0.0;
        bool cutOff = false;
        std::uint64_t droppedStreams = 0;
    };
    // Rooms of one partition whose lobby entry changed since the last list went out.
    struct LobbyChanges {
        std::set<std::string, std::less<>> rooms;
    };

    // Rooms of different partitions may share a name: the key holds both.
    static std::string RoomKey(const std::string& partition, const std::string& name) {
        return partition + '\x1f' + name;
    }

    bool Admit(Connection& connection);
    void Strike(ConnectionId id, Connection& connection, std::string_view why);
    void CutOff(ConnectionId id);
    // The changes keep the target within the key, value and total size limits.
    bool PropertiesFit(const PropertyMap& current, const PropertyMap& changes) const;
    bool NameFits(const std::string& name) const { return name.size() <= m_limits.maxNameBytes; }
    // Keeps a message for late joiners unless a cap is reached (logged once per room).
    bool Cache(Room& room, CachedMessage message);
    template <typename Predicate>
    void Uncache(Room& room, Predicate forget);
    bool CacheFull(Room& room, std::size_t moreBytes);
    void CloseRoom(const std::string& key, std::string_view why);

    void Handle(ConnectionId id, Connection& connection, const wire::Packet& packet, Channel channel);
    bool HandleOutsideRoom(ConnectionId id, Connection& connection, const wire::Packet& packet);
    bool HandleInRoom(ConnectionId id, Connection& connection, Room& room, const wire::Packet& packet,
                      Channel channel);

    void CreateRoom(ConnectionId id, Connection& connection, const VariantArray& args);
    void JoinRoom(ConnectionId id, Connection& connection, const std::string& name,
                  const std::string& password);
    void JoinRandom(ConnectionId id, Connection& connection, const PropertyMap& expected);
    void EnterRoom(ConnectionId id, Connection& connection, Room& room, bool created);
    void LeaveRoom(ConnectionId id, Connection& connection);
    void Fail(ConnectionId id, wire::Msg operation, JoinFailure reason, std::string message);

    bool SetProperties(ConnectionId id, Connection& connection, Room& room, const VariantArray& args);
    // Why a change may not be made by this player; empty when it may.
    std::string WriteRefusal(const Connection& connection, const Room& room, ActorNumber target,
                             const PropertyMap& changes) const;
    void Rpc(Connection& connection, Room& room, const VariantArray& args);
    bool Instantiate(Connection& connection, Room& room, const VariantArray& args);
    void DestroyView(Room& room, int viewId, ActorNumber except);
    // View id reuse: an id goes back to its creator once every other player applied its destroy.
    void TrackRelease(Room& room, int viewId, ActorNumber destroyer);
    void ConfirmDestroy(Room& room, int viewId, ActorNumber actor);
    void ForgetReleasesOf(Room& room, ActorNumber leaver);
    void FinishRelease(Room& room, int viewId);
    void RaiseEvent(Connection& connection, Room& room, const VariantArray& args, Channel channel);
    void FindFriends(ConnectionId id, const Connection& asker, const VariantArray& userIds);
    void Greet(ConnectionId id, Connection& connection, const VariantArray& args);
    // The staff role of a sign-in, "" for a player; none when the sign-in is refused.
    std::optional<std::string> SignIn(const std::string& nickName, const Variant* password, std::string& why);
    void DropStream(Connection& connection, int viewId, std::string_view why);
    bool MayJoin(const Room& room) const;

    // Room-property changes: the password is hashed and masked before anyone sees it.
    // A password is text, or none to remove it.
    static bool PasswordValueFits(const PropertyMap& changes);
    void ApplyRoomProperties(Room& room, const PropertyMap& changes, PropertyMap& visibleChanges);
    bool PasswordMatches(const Room& room, const std::string& password) const;

    Variant PlayerRecord(const Room& room, const Player& player, bool forSelf) const;
    // `wanted`, or "wanted (2)", "(3)"... when another player of the room has that name.
    std::string UniqueNickName(const Room& room, const std::string& wanted, ConnectionId self) const;
    Variant RoomRecord(const Room& room, bool lobbyOnly) const;
    Player* FindPlayer(Room& room, ActorNumber actor);
    Room* FindRoom(const std::string& name);
    ConnectionId ConnectionOf(const Room& room, ActorNumber actor) const;

    void SendTo(ConnectionId id, wire::Msg type, const VariantArray& args,
                Channel channel = Channel::Reliable);
    void SendRaw(ConnectionId id, const Bytes& packet, Channel channel = Channel::Reliable);
    void Broadcast(const Room& room, const Bytes& packet, ActorNumber except = 0,
                   Channel channel = Channel::Reliable);
    void SendRoomList(ConnectionId id, const std::string& partition);
    VariantArray LobbyCounts(const std::string& partition) const;
    void FlushLobbies();
    // The partition's counts changed; with a room, that room's lobby entry too.
    void MarkLobbyDirty(const std::string& partition) { m_dirtyLobbies[partition]; }
    void MarkRoomDirty(const Room& room) { m_dirtyLobbies[room.partition].rooms.insert(room.name); }
    void SetInLobby(ConnectionId id, Connection& connection, bool inLobby);
    void DropBad(ConnectionId id, std::string_view why);

    RelaySink& m_sink;
    NetLimits m_limits;
    double m_now = 0.0;
    std::uint64_t m_badPackets = 0;
    std::uint64_t m_disconnectedPeers = 0;
    std::uint64_t m_droppedStreams = 0;
    std::size_t m_cachedBytes = 0;
    StaffAccounts m_staff;
    double m_staffTokens = 0.0;
    double m_staffRefill = 0.0;
    double m_lastLobbyFlush = -1e9;
    std::map<ConnectionId, Connection> m_connections;
    std::map<std::string, Room, std::less<>> m_rooms;
    std::map<std::string, LobbyChanges, std::less<>> m_dirtyLobbies;
    // Kept per partition so a join or a hello costs the lobby's members, not every connection.
    std::map<std::string, std::set<ConnectionId>, std::less<>> m_lobbyMembers;
    std::map<std::string, std::int32_t, std::less<>> m_partitionPlayers;
};

}  // namespace skirmish::platform
