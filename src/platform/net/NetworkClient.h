#pragma once
// The realtime client of one runtime: connection, lobby, rooms, players, properties,
// networked objects, remote calls, streams, events, clock and ping. Incoming packets are
// handled on the runtime's network-delivery stage, in arrival order, unless paused.
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Transport.h"
#include "platform/net/WireCodec.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skirmish::platform {

class LoopbackNetwork;
class NetworkView;
class Runtime;

struct ConnectSettings {
    std::string AppVersion = "1.0";
    std::string Region = "eu";
    std::string NickName;
    std::string UserId;
    // A staff account's password, checked by the relay at sign-in; wiped once sent.
    std::string StaffPassword;
};

// The room this client is in.
struct NetRoom {
    std::string Name;
    int MaxPlayers = 0;
    bool IsOpen = true;
    bool IsVisible = true;
    bool HasPassword = false;
    PropertyMap CustomProperties;
    std::vector<std::string> CustomRoomPropertiesForLobby;
    ActorNumber MasterClientId = 0;
    std::vector<std::shared_ptr<NetPlayer>> Players;  // room order: join order

    const NetPlayer* Player(ActorNumber actor) const;
    int PlayerCount() const { return static_cast<int>(Players.size()); }
    const Variant* Property(std::string_view key) const;
};

using TransportFactory = std::function<std::unique_ptr<ClientTransport>(const ConnectSettings&)>;

class NetworkClient : public RuntimeSystem {
public:
    static constexpr int kDefaultSendRate = 20;

    explicit NetworkClient(Runtime& runtime);
    ~NetworkClient() override;

    // Connection. ConnectUsingSettings asks the transport factory for a link (the app sets
    // the factory: an embedded relay or UDP); Connect takes a link directly.
    void SetTransportFactory(TransportFactory factory) { m_factory = std::move(factory); }
    bool ConnectUsingSettings(ConnectSettings settings);
    bool Connect(std::unique_ptr<ClientTransport> transport, ConnectSettings settings);
    void Disconnect();
    // Offline: a room lives on this client alone, with the local player as master client.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return m_offline; }

    ClientState State() const { return m_state; }
    DisconnectCause LastDisconnectCause() const { return m_cause; }
    bool IsConnected() const {
        return m_state != ClientState::Created && m_state != ClientState::Disconnected;
    }
    bool IsConnectedAndReady() const;
    bool InLobby() const { return m_state == ClientState::JoinedLobby; }
    bool InRoom() const { return m_state == ClientState::Joined && m_room.has_value(); }
    const ConnectSettings& Settings() const { return m_settings; }
    void SetNickName(std::string nickName);
    const std::string& NickName() const { return m_settings.NickName; }
    // The role the relay signed this client in with ("" for a player), as it stamps it on
    // the local player in every room.
    const std::string& StaffRole() const { return m_staffRole; }

    // Lobby.
    void JoinLobby();
    void LeaveLobby();
    const std::vector<RoomInfo>& RoomList() const { return m_roomList; }
    int CountOfRooms() const { return m_countOfRooms; }
    // Everyone connected with this version and region, those in rooms, and the rest.
    int CountOfPlayers() const { return m_countOfPlayers; }
    int CountOfPlayersInRooms() const { return m_countOfPlayersInRooms; }
    int CountOfPlayersOnMaster() const { return m_countOfPlayers - m_countOfPlayersInRooms; }

    // Rooms; results come back as the On... events below.
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool JoinRoom(const std::string& name, const std::string& password = "");
    bool JoinRandomRoom(const PropertyMap& expectedProperties = {});
    bool LeaveRoom();
    const NetRoom* Room() const { return m_room ? &*m_room : nullptr; }
    void SetRoomOpen(bool open);
    void SetRoomVisible(bool visible);

    // Players.
    const NetPlayer* LocalPlayer() const;
    ActorNumber LocalActor() const { return m_localActor; }
    const NetPlayer* Player(ActorNumber actor) const;
    std::vector<const NetPlayer*> PlayerList() const;
    std::vector<const NetPlayer*> PlayerListOthers() const;
    const NetPlayer* MasterClient() const;
    bool IsMasterClient() const;

    // Properties: applied by the relay, then reported to every client, this one too.
    // `expected` makes it a check-and-set: the change applies only if those keys hold those
    // values (none: the key is absent).
    void SetPlayerProperties(ActorNumber actor, const PropertyMap& changes, const PropertyMap& expected = {});
    void SetLocalPlayerProperties(const PropertyMap& changes, const PropertyMap& expected = {});
    void SetRoomProperties(const PropertyMap& changes, const PropertyMap& expected = {});

    // Networked objects. The template's root carries the view (one is added if it has none).
    Handle<SceneObject> Instantiate(std::string_view templateName, const glm::vec3& position,
                                    const glm::quat& rotation, int group = 0, VariantArray data = {});
    Handle<SceneObject> InstantiateRoomObject(std::string_view templateName, const glm::vec3& position,
                                              const glm::quat& rotation, int group = 0,
                                              VariantArray data = {});
    void Destroy(NetworkView& view);
    void Destroy(SceneObject& object);
    NetworkView* FindView(int viewId) const;
    std::vector<NetworkView*> Views() const;
    // Ids of destroyed views that came back from the relay and wait to be used again.
    std::size_t FreeViewIdCount() const { return m_freeViewIds.size(); }

    // Remote calls; a call to all also runs here at once.
    void Rpc(NetworkView& view, std::string_view name, RpcTarget target, const VariantArray& args);
    void RpcTo(NetworkView& view, std::string_view name, ActorNumber actor, const VariantArray& args);

    // Streams: each owned view with observers writes this often per second.
    int SendRate() const { return m_sendRate; }
    void SetSendRate(int perSecond) { m_sendRate = perSecond < 1 ? 1 : perSecond; }

    // Custom events.
    void RaiseEvent(std::uint8_t code, const Variant& content, const EventOptions& options = {});

    // Clock and ping.
    double ServerTime() const;
    int Ping() const { return m_ping; }

    // While paused, incoming calls, events, property changes and streams wait in order.
    void SetQueuePaused(bool paused) { m_paused = paused; }
    bool QueuePaused() const { return m_paused; }
    std::size_t QueuedCount() const { return m_incoming.size(); }

    void FindFriends(const std::vector<std::string>& userIds);

    std::uint64_t BadPackets() const { return m_badPackets; }
    // Stream updates for a view this client never instantiated.
    std::uint64_t DroppedStreams() const { return m_droppedStreams; }

    // Notifications.
    Event<> OnConnectedToMaster;
    // The relay refused the sign-in (a staff name or password that did not check out); the
    // client is disconnected after it.
    Event<const std::string&> OnSignInRefused;
    Event<> OnJoinedLobby;
    Event<const std::vector<RoomInfo>&> OnRoomListUpdate;
    Event<> OnCreatedRoom;
    Event<> OnJoinedRoom;
    Event<JoinFailure, const std::string&> OnCreateRoomFailed;
    Event<JoinFailure, const std::string&> OnJoinRoomFailed;
    Event<JoinFailure, const std::string&> OnJoinRandomFailed;
    Event<> OnLeftRoom;
    Event<const NetPlayer&> OnPlayerEnteredRoom;
    Event<const NetPlayer&> OnPlayerLeftRoom;
    Event<const NetPlayer&> OnMasterClientSwitched;
    Event<const NetPlayer&, const PropertyMap&> OnPlayerPropertiesUpdate;
    Event<const PropertyMap&> OnRoomPropertiesUpdate;
    Event<DisconnectCause> OnDisconnected;
    Event<std::uint8_t, const Variant&, ActorNumber> OnEvent;
    Event<const std::vector<FriendInfo>&> OnFriendListUpdate;

    void OnStage(TickStage stage, float dt) override;

    // Used by NetworkView.
    void RegisterSceneView(NetworkView& view);
    void ForgetView(int viewId, const NetworkView& view);

private:
    double LocalMs() const;
    void Send(wire::Msg type, const VariantArray& args, Channel channel = Channel::Reliable);
    bool CanSendInRoom(std::string_view what) const;
    void Receive();
    // Decodes one message from the relay (or a batch of them) and queues it for delivery.
    void Accept(const Bytes& data, bool mayBeBatch);
    void DeliverQueued();
    void HandlePacket(const wire::Packet& packet);
    bool HandleLobbyPacket(const wire::Packet& packet);
    bool HandleRoomPacket(const wire::Packet& packet);
    void HandlePong(const VariantArray& args);
    void HandleJoined(const VariantArray& args);
    void HandleFailure(const VariantArray& args);
    void HandlePlayerLeft(const VariantArray& args);
    void HandleProperties(const VariantArray& args);
    void HandleInstantiate(const VariantArray& args);
    void HandleStream(const VariantArray& args);
    void HandleRoomListUpdate(const VariantArray& args);
    void ReadLobbyCounts(const VariantArray& args, std::size_t first);
    void HandleDestroy(const VariantArray& args);
    void HandleViewIdFreed(const VariantArray& args);
    void DropBad(std::string_view why);
    void EnterDisconnected(DisconnectCause cause);
    void ClearRoom();
    void SendStreams(float dt);
    void SendPingIfDue();

    Handle<SceneObject> InstantiateAs(std::string_view templateName, const glm::vec3& position,
                                      const glm::quat& rotation, int group, VariantArray data,
                                      bool roomObject);
    NetworkView* Spawn(ActorNumber owner, int viewId, const std::string& templateName,
                       const glm::vec3& position, const glm::quat& rotation, int group, VariantArray data,
                       bool roomObject);
    int AllocateViewId();
    void ResetViewIds();

    Runtime& m_runtime;
    TransportFactory m_factory;
    std::unique_ptr<ClientTransport> m_transport;
    std::unique_ptr<LoopbackNetwork> m_offlineNetwork;
    bool m_offline = false;
    ConnectSettings m_settings;
    ClientState m_state = ClientState::Created;
    ClientState m_stateBeforeJoin = ClientState::ConnectedToMaster;
    DisconnectCause m_cause = DisconnectCause::None;

    std::vector<RoomInfo> m_roomList;
    int m_countOfRooms = 0;
    int m_countOfPlayers = 0;
    int m_countOfPlayersInRooms = 0;

    std::optional<NetRoom> m_room;
    ActorNumber m_localActor = 0;
    std::map<int, Handle<NetworkView>> m_views;
    int m_nextViewSlot = 1;
    // Ids of destroyed views that every client in the room has let go of, oldest first.
    std::deque<int> m_freeViewIds;

    std::deque<wire::Packet> m_incoming;
    bool m_paused = false;
    std::uint64_t m_badPackets = 0;
    std::uint64_t m_droppedStreams = 0;
    std::string m_staffRole;

    int m_sendRate = kDefaultSendRate;
    double m_streamTimer = 0.0;
    int m_streamSequence = 0;

    double m_lastPingMs = -1e9;
    int m_ping = 0;
    double m_bestRttMs = -1.0;
    double m_clockOffsetMs = 0.0;
};

// The client of the current runtime, created on first use.
NetworkClient& Network();

}  // namespace skirmish::platform
