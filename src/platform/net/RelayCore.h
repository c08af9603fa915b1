#pragma once
// The relay: lobby, rooms, actors, master client, properties, buffered calls and networked
// objects. It routes and stamps; game rules stay in the clients. It knows nothing of the
// transport: packets come in through the On* calls and leave through the RelaySink.
#include "platform/core/Variant.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetTypes.h"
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

    // `now` is the relay's clock in seconds; it is the synchronised clock clients estimate.
    void OnConnect(ConnectionId connection, double now);
    void OnPacket(ConnectionId connection, const Bytes& packet, Channel channel, double now);
    void OnDisconnect(ConnectionId connection, double now);
    // Closes rooms whose empty time to live has run out.
    void Update(double now);

    std::uint64_t BadPackets() const { return m_badPackets; }
    // Peers cut off for sending too many bad or over-rate packets.
    std::uint64_t DisconnectedPeers() const { return m_disconnectedPeers; }
    const NetLimits& Limits() const { return m_limits; }
    std::size_t RoomCount() const { return m_rooms.size(); }
    std::size_t ConnectionCount() const { return m_connections.size(); }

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
        PropertyMap properties;
        std::string passwordHash;  // empty: no password
        std::string passwordSalt;
        std::vector<Player> players;  // join order; the first is the master client
        ActorNumber master = 0;
        ActorNumber nextActor = 1;
        std::vector<CachedMessage> cache;
        std::map<int, ViewRecord> views;
        double emptySince = -1.0;
    };
    struct Connection {
        bool greeted = false;
        std::string partition;  // application version and region: only equals meet
        std::string nickName;
        std::string userId;
        bool inLobby = false;
        std::string room;
        ActorNumber actor = 0;
        // Message budget (token bucket) and recent faults of this peer.
        double tokens = 0.0;
        double lastRefill = 0.0;
        int strikes = 0;
        double strikesSince = 0.0;
        bool cutOff = false;
    };

    bool Admit(Connection& connection);
    void Strike(ConnectionId id, Connection& connection, std::string_view why);
    void CutOff(ConnectionId id);
    // The changes keep the target within the key, value and total size limits.
    bool PropertiesFit(const PropertyMap& current, const PropertyMap& changes) const;
    bool NameFits(const std::string& name) const { return name.size() <= m_limits.maxNameBytes; }
    bool CacheFull(const Room& room) const;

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

    bool SetProperties(Connection& connection, Room& room, const VariantArray& args);
    void Rpc(Connection& connection, Room& room, const VariantArray& args);
    bool Instantiate(Connection& connection, Room& room, const VariantArray& args);
    void DestroyView(Room& room, int viewId, ActorNumber except);
    void RaiseEvent(Connection& connection, Room& room, const VariantArray& args, Channel channel);
    void FindFriends(ConnectionId id, const VariantArray& userIds);

    // Room-property changes: the password is hashed and masked before anyone sees it.
    void ApplyRoomProperties(Room& room, const PropertyMap& changes, PropertyMap& visibleChanges);
    bool PasswordMatches(const Room& room, const std::string& password) const;

    Variant PlayerRecord(const Room& room, const Player& player, bool forSelf) const;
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
    void FlushLobbies();
    void MarkLobbyDirty(const std::string& partition) { m_dirtyLobbies.push_back(partition); }
    void SetInLobby(ConnectionId id, Connection& connection, bool inLobby);
    void DropBad(ConnectionId id, std::string_view why);

    RelaySink& m_sink;
    NetLimits m_limits;
    double m_now = 0.0;
    std::uint64_t m_badPackets = 0;
    std::uint64_t m_disconnectedPeers = 0;
    std::map<ConnectionId, Connection> m_connections;
    std::map<std::string, Room, std::less<>> m_rooms;
    std::vector<std::string> m_dirtyLobbies;
    // Kept per partition so a join or a hello costs the lobby's members, not every connection.
    std::map<std::string, std::set<ConnectionId>, std::less<>> m_lobbyMembers;
    std::map<std::string, std::int32_t, std::less<>> m_partitionPlayers;
};

}  // namespace skirmish::platform
