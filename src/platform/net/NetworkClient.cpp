/*
 * Carries out the requests made of the client: it opens and closes the link, turns lobby, room,
 * property and event calls into wire messages, and estimates the relay's clock. A request checks
 * m_state, sends its message through Send and returns at once; joins and creates first move the
 * state to Joining, and the relay's answer, handled later as a packet, completes or undoes that
 * step. Connect must come first, since the room calls are refused until the relay has welcomed the
 * client. Offline mode swaps the link for an in-process relay and leaves the rest of the path
 * alike. EnterDisconnected ends a connection and drops the room and queue that belonged to it.
 */
#include "platform/net/NetworkClient.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetworkView.h"
#include "platform/net/StaffAccounts.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

using wire::Msg;

namespace {

constexpr double kPingIntervalMs = 1000.0;

}  // namespace

// A linear search through the join-ordered list; null when nobody in the room has that number. The
// room owns the player, so the pointer must not be kept after that player leaves.
const NetPlayer* NetRoom::Player(ActorNumber actor) const {
    for (const auto& player : Players) {
        if (player->ActorNumber == actor) return player.get();
    }
    return nullptr;
}

// The pointer leads into CustomProperties itself, so it should be used at once and not held across
// a property change.
const Variant* NetRoom::Property(std::string_view key) const {
    auto it = CustomProperties.find(key);
    return it == CustomProperties.end() ? nullptr : &it->second;
}

NetworkClient::NetworkClient(Runtime& runtime) : m_runtime(runtime) {}

// Closes the link without raising any event, unlike EnterDisconnected, so no handler runs against
// a client that is being destroyed.
NetworkClient::~NetworkClient() {
    if (m_transport) m_transport->Close();
}

// Looked up through the current runtime on every call, so a reference kept while another runtime
// becomes current still means the earlier client.
NetworkClient& Network() {
    return Runtime::Current().System<NetworkClient>();
}

double NetworkClient::LocalMs() const {
    return m_runtime.FrameTime() * 1000.0;
}

// ---- connection ------------------------------------------------------------------------

bool NetworkClient::ConnectUsingSettings(ConnectSettings settings) {
    // No factory is needed offline: Connect makes its own link and ignores the null one.
    if (m_offline) return Connect(nullptr, std::move(settings));
    if (!m_factory) {
        LogError("The network client has no transport to connect with");
        return false;
    }
    auto transport = m_factory(settings);
    if (!transport) {
        LogError("The network client could not open a link to region \"{}\"", settings.Region);
        return false;
    }
    // The settings are moved only here, after the factory and the error message have read them.
    return Connect(std::move(transport), std::move(settings));
}

// True means that the hello was handed to Send, not that sign-in succeeded: the state stays
// ConnectingToMaster until a Welcome is handled. In offline mode the given transport is replaced,
// so null is allowed there and refused otherwise.
bool NetworkClient::Connect(std::unique_ptr<ClientTransport> transport, ConnectSettings settings) {
    if (IsConnected()) {
        LogWarning("Connect ignored: the client is already connected");
        return false;
    }
    if (m_offline) {
        // Offline play runs against a relay of our own, so every path behaves the same.
        m_offlineNetwork = std::make_unique<LoopbackNetwork>();
        // m_offlineNetwork holds the relay for as long as the link made from it is in use;
        // EnterDisconnected releases the link first, then the relay.
        transport = m_offlineNetwork->Connect();
    }
    if (!transport) return false;
    m_transport = std::move(transport);
    m_settings = std::move(settings);
    m_state = ClientState::ConnectingToMaster;
    m_cause = DisconnectCause::None;
    m_incoming.clear();
    // A negative value means no round trip measured yet, so the first pong of the new link sets
    // the clock offset however slow it was.
    m_bestRttMs = -1.0;
    m_staffRole.clear();
    // The order is the wire layout: version, region, nickname, user id, then the password as an
    // optional fifth entry.
    VariantArray hello{m_settings.AppVersion, m_settings.Region, m_settings.NickName, m_settings.UserId};
    // A staff password goes to the relay once, in the hello, and is not kept. Offline play
    // has no staff accounts to sign in to.
    if (!m_settings.StaffPassword.empty() && !m_offline) hello.emplace_back(m_settings.StaffPassword);
    WipeSecret(m_settings.StaffPassword);
    Send(Msg::Hello, hello);
    // Far enough in the past that the interval check passes at once, so the first ping follows the
    // hello without a second's wait.
    m_lastPingMs = -1e9;
    SendPingIfDue();
    return true;
}

void NetworkClient::Disconnect() {
    if (!IsConnected()) return;
    EnterDisconnected(DisconnectCause::DisconnectByClientLogic);
}

// The old link is dropped while m_offline still has its old value, and the flag is set before
// Connect reads it. Going offline connects at once with the stored settings; going back online
// leaves the client disconnected until someone connects it.
void NetworkClient::SetOfflineMode(bool offline) {
    if (offline == m_offline) return;
    if (IsConnected()) EnterDisconnected(DisconnectCause::DisconnectByClientLogic);
    m_offline = offline;
    if (offline) Connect(nullptr, m_settings);
}

// The state, room and queue are cleared before any event is raised, so handlers already see a
// disconnected client. OnLeftRoom comes before OnDisconnected, and only if there was a room to
// leave.
void NetworkClient::EnterDisconnected(DisconnectCause cause) {
    const bool wasInRoom = m_room.has_value();
    if (m_transport) m_transport->Close();
    m_transport.reset();
    m_offlineNetwork.reset();
    m_state = ClientState::Disconnected;
    m_cause = cause;
    // What was still queued belongs to the old connection.
    m_incoming.clear();
    m_room.reset();
    m_localActor = 0;
    m_roomList.clear();
    if (wasInRoom) OnLeftRoom.Raise();
    LogInfo("Disconnected from the realtime service: {}", ToString(cause));
    OnDisconnected.Raise(cause);
}

// True only in the settled states. Connecting, joining and leaving count as connected but not as
// ready, because an answer from the relay is still due.
bool NetworkClient::IsConnectedAndReady() const {
    return m_state == ClientState::ConnectedToMaster || m_state == ClientState::JoinedLobby ||
           m_state == ClientState::Joined;
}

// The name is stored even without a connection, so the next hello carries it. In a room the local
// copy changes at once, and a later NickNameChanged from the relay can still replace it.
void NetworkClient::SetNickName(std::string nickName) {
    m_settings.NickName = std::move(nickName);
    if (IsConnected()) Send(Msg::SetNickName, {m_settings.NickName});
    if (m_room) {
        for (auto& player : m_room->Players) {
            if (player->IsLocal) player->NickName = m_settings.NickName;
        }
    }
}

// Without a link this does nothing. The size limit applies to the encoded packet, and an oversized
// one is only logged: the caller is not told.
void NetworkClient::Send(Msg type, const VariantArray& args, Channel channel) {
    if (!m_transport) return;
    Bytes packet = wire::Encode(type, args);
    // The relay cuts off a peer that sends more; refusing it here keeps this client playing.
    if (packet.size() > NetLimits{}.maxMessageBytes) {
        LogError("Message {} of {} bytes not sent: the relay takes at most {} bytes", static_cast<int>(type),
                 packet.size(), NetLimits{}.maxMessageBytes);
        return;
    }
    m_transport->Send(std::move(packet), channel);
}

// ---- lobby and rooms --------------------------------------------------------------------

void NetworkClient::JoinLobby() {
    // Joined counts as ready too, hence the separate check for being in a room.
    if (!IsConnectedAndReady() || InRoom()) {
        LogWarning("JoinLobby ignored in state {}", ToString(m_state));
        return;
    }
    m_state = ClientState::JoiningLobby;
    Send(Msg::JoinLobby, {});
}

void NetworkClient::LeaveLobby() {
    if (m_state != ClientState::JoinedLobby) return;
    Send(Msg::LeaveLobby, {});
    m_state = ClientState::ConnectedToMaster;
}

bool NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (m_state != ClientState::ConnectedToMaster && m_state != ClientState::JoinedLobby) {
        LogWarning("CreateRoom ignored in state {}", ToString(m_state));
        return false;
    }
    VariantArray lobbyKeys(options.CustomRoomPropertiesForLobby.begin(),
                           options.CustomRoomPropertiesForLobby.end());
    VariantMap map{{"MaxPlayers", options.MaxPlayers},
                   {"IsVisible", options.IsVisible},
                   {"IsOpen", options.IsOpen},
                   {"CleanupCacheOnLeave", options.CleanupCacheOnLeave},
                   {"PublishUserId", options.PublishUserId},
                   {"EmptyRoomTtl", options.EmptyRoomTtl},
                   {"LobbyProperties", std::move(lobbyKeys)},
                   {"MasterOnlyProperties",
                    VariantArray(options.MasterOnlyProperties.begin(), options.MasterOnlyProperties.end())},
                   {"Properties", options.CustomRoomProperties}};
    // Remembered so that HandleFailure can undo the step: from JoinedLobby the state goes to
    // Joining and, if the relay refuses, back to JoinedLobby.
    m_stateBeforeJoin = m_state;
    m_state = ClientState::Joining;
    Send(Msg::CreateRoom, {name, std::move(map)});
    return true;
}

bool NetworkClient::JoinRoom(const std::string& name, const std::string& password) {
    // Offline the room is created under the given name and the password is not used. A refusal is
    // therefore reported as a failed create, not a failed join.
    if (m_offline) return CreateRoom(name, {});
    if (m_state != ClientState::ConnectedToMaster && m_state != ClientState::JoinedLobby) {
        LogWarning("JoinRoom ignored in state {}", ToString(m_state));
        return false;
    }
    m_stateBeforeJoin = m_state;
    m_state = ClientState::Joining;
    Send(Msg::JoinRoom, {name, password});
    return true;
}

bool NetworkClient::JoinRandomRoom(const PropertyMap& expectedProperties) {
    if (m_offline) return CreateRoom("", {});
    if (m_state != ClientState::ConnectedToMaster && m_state != ClientState::JoinedLobby) {
        LogWarning("JoinRandomRoom ignored in state {}", ToString(m_state));
        return false;
    }
    m_stateBeforeJoin = m_state;
    m_state = ClientState::Joining;
    Send(Msg::JoinRandom, {expectedProperties});
    return true;
}

bool NetworkClient::LeaveRoom() {
    if (!InRoom()) return false;
    // The room is gone locally before the relay confirms. Room packets still on their way are
    // discarded by HandlePacket, and OnLeftRoom waits for the relay's LeftRoom.
    ClearRoom();
    m_state = ClientState::Leaving;
    Send(Msg::LeaveRoom, {});
    return true;
}

void NetworkClient::ClearRoom() {
    // Networked objects belong to the room; scene views stay with their scene.
    for (auto& [viewId, handle] : m_views) {
        NetworkView* view = handle.Get();
        if (view && !view->IsSceneView()) m_runtime.GetScene().Destroy(view->Object());
    }
    // Entries are erased in a second pass, so this function does not change the map while walking
    // it. What remains are the scene views that still exist.
    std::erase_if(m_views, [](const auto& entry) { return !entry.second || !entry.second->IsSceneView(); });
    m_room.reset();
    m_localActor = 0;
    ResetViewIds();
}

void NetworkClient::SetRoomOpen(bool open) {
    // The message carries both flags, so the one not being changed is filled in from the room:
    // closing a visible room sends false, true. The local copy changes when RoomFlags comes back.
    if (CanSendInRoom("SetRoomOpen")) Send(Msg::SetRoomFlags, {open, m_room->IsVisible});
}

void NetworkClient::SetRoomVisible(bool visible) {
    if (CanSendInRoom("SetRoomVisible")) Send(Msg::SetRoomFlags, {m_room->IsOpen, visible});
}

// A true result also guarantees that m_room has a value, which callers rely on when they
// dereference it.
bool NetworkClient::CanSendInRoom(std::string_view what) const {
    if (InRoom()) return true;
    LogWarning("{} ignored: the client is not in a room", what);
    return false;
}

// ---- players and properties -------------------------------------------------------------

const NetPlayer* NetworkClient::LocalPlayer() const {
    return m_room ? m_room->Player(m_localActor) : nullptr;
}

const NetPlayer* NetworkClient::Player(ActorNumber actor) const {
    return m_room ? m_room->Player(actor) : nullptr;
}

// The pointers are borrowed from the room, in join order, so the list is for immediate use.
// Outside a room it is empty.
std::vector<const NetPlayer*> NetworkClient::PlayerList() const {
    std::vector<const NetPlayer*> out;
    if (m_room) {
        for (const auto& player : m_room->Players) out.push_back(player.get());
    }
    return out;
}

std::vector<const NetPlayer*> NetworkClient::PlayerListOthers() const {
    std::vector<const NetPlayer*> out = PlayerList();
    std::erase_if(out, [](const NetPlayer* p) { return p->IsLocal; });
    return out;
}

const NetPlayer* NetworkClient::MasterClient() const {
    return m_room ? m_room->Player(m_room->MasterClientId) : nullptr;
}

bool NetworkClient::IsMasterClient() const {
    // Zero means no actor and is also the default MasterClientId, so without the middle test two
    // unset values would compare as equal.
    return m_room && m_localActor != 0 && m_room->MasterClientId == m_localActor;
}

void NetworkClient::SetPlayerProperties(ActorNumber actor, const PropertyMap& changes,
                                        const PropertyMap& expected) {
    if (CanSendInRoom("SetPlayerProperties")) Send(Msg::SetProperties, {actor, changes, expected});
}

void NetworkClient::SetLocalPlayerProperties(const PropertyMap& changes, const PropertyMap& expected) {
    // Outside a room m_localActor is 0, the number that addresses the room itself, but the
    // callee's room check refuses the call before it is sent.
    SetPlayerProperties(m_localActor, changes, expected);
}

void NetworkClient::SetRoomProperties(const PropertyMap& changes, const PropertyMap& expected) {
    // Target 0 stands for the room, and HandleProperties reads it the same way.
    if (CanSendInRoom("SetRoomProperties")) Send(Msg::SetProperties, {0, changes, expected});
}

// The code and receiver group travel as 32-bit integers, and the receiving side checks that the
// code fits a byte again. Options.Reliable picks the channel.
void NetworkClient::RaiseEvent(std::uint8_t code, const Variant& content, const EventOptions& options) {
    if (!CanSendInRoom("RaiseEvent")) return;
    VariantArray targets(options.TargetActors.begin(), options.TargetActors.end());
    Send(Msg::RaiseEvent,
         {static_cast<std::int32_t>(code), content, static_cast<std::int32_t>(options.Receivers), targets},
         options.Reliable ? Channel::Reliable : Channel::Unreliable);
}

void NetworkClient::FindFriends(const std::vector<std::string>& userIds) {
    if (!IsConnected()) {
        LogWarning("FindFriends ignored: the client is not connected");
        return;
    }
    // Wrapped: a lone array in braces would become the argument list itself.
    Send(Msg::FindFriends, {Variant(VariantArray(userIds.begin(), userIds.end()))});
}

// ---- clock --------------------------------------------------------------------------------

double NetworkClient::ServerTime() const {
    // Seconds on the relay's clock: a local 10000 ms with an offset of 2500 ms gives 12.5. Until
    // the first pong the offset is 0 and this is plain local time.
    return (LocalMs() + m_clockOffsetMs) / 1000.0;
}

void NetworkClient::SendPingIfDue() {
    const double now = LocalMs();
    if (now - m_lastPingMs < kPingIntervalMs) return;
    m_lastPingMs = now;
    // The send time travels inside the ping and HandlePong reads it back from the reply, so no
    // list of pending pings is kept.
    Send(Msg::Ping, {static_cast<std::int32_t>(std::llround(now))});
}

// Derives ping and clock offset from one reply. For a ping sent at 5000, answered with relay time
// 9000 and handled at 5060, the round trip is 60 and the offset is 9000 + 30 - 5060 = 3970, which
// assumes that both directions take equally long.
void NetworkClient::HandlePong(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Int})) return DropBad("pong");
    const double now = LocalMs();
    // The send time was rounded to a whole millisecond, possibly upwards, so a very fast reply
    // could otherwise give a negative round trip.
    const double rtt = std::max(0.0, now - *args[0].TryGet<std::int32_t>());
    // Zero means no sample yet, so the first one is taken whole. Later ones are smoothed: a ping
    // of 50 followed by a round trip of 100 gives 35 + 30 = 65.
    m_ping = m_ping == 0 ? static_cast<int>(std::lround(rtt))
                         : static_cast<int>(std::lround(m_ping * 0.7 + rtt * 0.3));
    // The shortest round trip says the most about the offset; later ones only refine it when
    // they are about as short (a relay clock that moved on is caught by the +10%).
    if (m_bestRttMs < 0.0 || rtt <= m_bestRttMs * 1.1 + 1.0) {
        m_bestRttMs = m_bestRttMs < 0.0 ? rtt : std::min(m_bestRttMs, rtt);
        m_clockOffsetMs = *args[1].TryGet<std::int32_t>() + rtt / 2.0 - now;
    }
}

}  // namespace skirmish::platform
