#include "platform/net/NetworkClient.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

using wire::Msg;

namespace {

constexpr double kPingIntervalMs = 1000.0;

template <typename T>
T MapOr(const VariantMap& map, std::string_view key, T fallback) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    const T* value = it->second.TryGet<T>();
    return value ? *value : fallback;
}

void ApplyChanges(PropertyMap& target, const PropertyMap& changes) {
    for (const auto& [key, value] : changes) {
        if (value.IsNone()) {
            target.erase(key);
        } else {
            target.insert_or_assign(key, value);
        }
    }
}

std::vector<std::string> Strings(const VariantMap& map, std::string_view key) {
    std::vector<std::string> out;
    auto it = map.find(key);
    if (it == map.end()) return out;
    if (const VariantArray* items = it->second.TryGet<VariantArray>()) {
        for (const Variant& item : *items) {
            if (const std::string* text = item.TryGet<std::string>()) out.push_back(*text);
        }
    }
    return out;
}

std::optional<NetPlayer> ReadPlayer(const Variant& record) {
    const VariantArray* fields = record.TryGet<VariantArray>();
    if (!fields || !wire::HasShape(*fields, {VariantType::Int, VariantType::String, VariantType::String,
                                             VariantType::Bool, VariantType::Map})) {
        return std::nullopt;
    }
    NetPlayer player;
    player.ActorNumber = *(*fields)[0].TryGet<std::int32_t>();
    player.NickName = *(*fields)[1].TryGet<std::string>();
    player.UserId = *(*fields)[2].TryGet<std::string>();
    player.IsInactive = *(*fields)[3].TryGet<bool>();
    player.CustomProperties = *(*fields)[4].TryGet<VariantMap>();
    return player;
}

RoomInfo ReadRoomInfo(const VariantMap& map) {
    RoomInfo info;
    info.Name = MapOr<std::string>(map, "Name", "");
    info.PlayerCount = MapOr<std::int32_t>(map, "PlayerCount", 0);
    info.MaxPlayers = MapOr<std::int32_t>(map, "MaxPlayers", 0);
    info.IsOpen = MapOr<bool>(map, "IsOpen", true);
    info.IsVisible = MapOr<bool>(map, "IsVisible", true);
    info.HasPassword = MapOr<bool>(map, "HasPassword", false);
    info.CustomProperties = MapOr<VariantMap>(map, "Properties", {});
    return info;
}

}  // namespace

const NetPlayer* NetRoom::Player(ActorNumber actor) const {
    for (const auto& player : Players) {
        if (player->ActorNumber == actor) return player.get();
    }
    return nullptr;
}

const Variant* NetRoom::Property(std::string_view key) const {
    auto it = CustomProperties.find(key);
    return it == CustomProperties.end() ? nullptr : &it->second;
}

NetworkClient::NetworkClient(Runtime& runtime) : m_runtime(runtime) {}

NetworkClient::~NetworkClient() {
    if (m_transport) m_transport->Close();
}

NetworkClient& Network() { return Runtime::Current().System<NetworkClient>(); }

double NetworkClient::LocalMs() const { return m_runtime.FrameTime() * 1000.0; }

// ---- connection ------------------------------------------------------------------------

bool NetworkClient::ConnectUsingSettings(ConnectSettings settings) {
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
    return Connect(std::move(transport), std::move(settings));
}

bool NetworkClient::Connect(std::unique_ptr<ClientTransport> transport, ConnectSettings settings) {
    if (IsConnected()) {
        LogWarning("Connect ignored: the client is already connected");
        return false;
    }
    if (m_offline) {
        // Offline play runs against a relay of our own, so every path behaves the same.
        m_offlineNetwork = std::make_unique<LoopbackNetwork>();
        transport = m_offlineNetwork->Connect();
    }
    if (!transport) return false;
    m_transport = std::move(transport);
    m_settings = std::move(settings);
    m_state = ClientState::ConnectingToMaster;
    m_cause = DisconnectCause::None;
    m_incoming.clear();
    m_bestRttMs = -1.0;
    Send(Msg::Hello, {m_settings.AppVersion, m_settings.Region, m_settings.NickName, m_settings.UserId});
    m_lastPingMs = -1e9;
    SendPingIfDue();
    return true;
}

void NetworkClient::Disconnect() {
    if (!IsConnected()) return;
    EnterDisconnected(DisconnectCause::DisconnectByClientLogic);
}

void NetworkClient::SetOfflineMode(bool offline) {
    if (offline == m_offline) return;
    if (IsConnected()) EnterDisconnected(DisconnectCause::DisconnectByClientLogic);
    m_offline = offline;
    if (offline) Connect(nullptr, m_settings);
}

void NetworkClient::EnterDisconnected(DisconnectCause cause) {
    const bool wasInRoom = m_room.has_value();
    if (m_transport) m_transport->Close();
    m_transport.reset();
    m_offlineNetwork.reset();
    m_state = ClientState::Disconnected;
    m_cause = cause;
    m_room.reset();
    m_localActor = 0;
    m_roomList.clear();
    if (wasInRoom) OnLeftRoom.Raise();
    LogInfo("Disconnected from the realtime service: {}", ToString(cause));
    OnDisconnected.Raise(cause);
}

bool NetworkClient::IsConnectedAndReady() const {
    return m_state == ClientState::ConnectedToMaster || m_state == ClientState::JoinedLobby ||
           m_state == ClientState::Joined;
}

void NetworkClient::SetNickName(std::string nickName) {
    m_settings.NickName = std::move(nickName);
    if (IsConnected()) Send(Msg::SetNickName, {m_settings.NickName});
    if (m_room) {
        for (auto& player : m_room->Players) {
            if (player->IsLocal) player->NickName = m_settings.NickName;
        }
    }
}

void NetworkClient::Send(Msg type, const VariantArray& args, Channel channel) {
    if (m_transport) m_transport->Send(wire::Encode(type, args), channel);
}

// ---- lobby and rooms --------------------------------------------------------------------

void NetworkClient::JoinLobby() {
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
    VariantArray lobbyKeys(options.CustomRoomPropertiesForLobby.begin(), options.CustomRoomPropertiesForLobby.end());
    VariantMap map{{"MaxPlayers", options.MaxPlayers},
                   {"IsVisible", options.IsVisible},
                   {"IsOpen", options.IsOpen},
                   {"CleanupCacheOnLeave", options.CleanupCacheOnLeave},
                   {"PublishUserId", options.PublishUserId},
                   {"EmptyRoomTtl", options.EmptyRoomTtl},
                   {"LobbyProperties", std::move(lobbyKeys)},
                   {"Properties", options.CustomRoomProperties}};
    m_stateBeforeJoin = m_state;
    m_state = ClientState::Joining;
    Send(Msg::CreateRoom, {name, std::move(map)});
    return true;
}

bool NetworkClient::JoinRoom(const std::string& name, const std::string& password) {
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
    std::erase_if(m_views, [](const auto& entry) { return !entry.second || !entry.second->IsSceneView(); });
    m_room.reset();
    m_localActor = 0;
    m_nextViewSlot = 1;
}

void NetworkClient::SetRoomOpen(bool open) {
    if (CanSendInRoom("SetRoomOpen")) Send(Msg::SetRoomFlags, {open, m_room->IsVisible});
}

void NetworkClient::SetRoomVisible(bool visible) {
    if (CanSendInRoom("SetRoomVisible")) Send(Msg::SetRoomFlags, {m_room->IsOpen, visible});
}

bool NetworkClient::CanSendInRoom(std::string_view what) const {
    if (InRoom()) return true;
    LogWarning("{} ignored: the client is not in a room", what);
    return false;
}

// ---- players and properties -------------------------------------------------------------

const NetPlayer* NetworkClient::LocalPlayer() const { return m_room ? m_room->Player(m_localActor) : nullptr; }

const NetPlayer* NetworkClient::Player(ActorNumber actor) const { return m_room ? m_room->Player(actor) : nullptr; }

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

const NetPlayer* NetworkClient::MasterClient() const { return m_room ? m_room->Player(m_room->MasterClientId) : nullptr; }

bool NetworkClient::IsMasterClient() const { return m_room && m_localActor != 0 && m_room->MasterClientId == m_localActor; }

void NetworkClient::SetPlayerProperties(ActorNumber actor, const PropertyMap& changes, const PropertyMap& expected) {
    if (CanSendInRoom("SetPlayerProperties")) Send(Msg::SetProperties, {actor, changes, expected});
}

void NetworkClient::SetLocalPlayerProperties(const PropertyMap& changes, const PropertyMap& expected) {
    SetPlayerProperties(m_localActor, changes, expected);
}

void NetworkClient::SetRoomProperties(const PropertyMap& changes, const PropertyMap& expected) {
    if (CanSendInRoom("SetRoomProperties")) Send(Msg::SetProperties, {0, changes, expected});
}

void NetworkClient::RaiseEvent(std::uint8_t code, const Variant& content, const EventOptions& options) {
    if (!CanSendInRoom("RaiseEvent")) return;
    VariantArray targets(options.TargetActors.begin(), options.TargetActors.end());
    Send(Msg::RaiseEvent, {static_cast<std::int32_t>(code), content, static_cast<std::int32_t>(options.Receivers), targets},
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

double NetworkClient::ServerTime() const { return (LocalMs() + m_clockOffsetMs) / 1000.0; }

void NetworkClient::SendPingIfDue() {
    const double now = LocalMs();
    if (now - m_lastPingMs < kPingIntervalMs) return;
    m_lastPingMs = now;
    Send(Msg::Ping, {static_cast<std::int32_t>(std::llround(now))});
}

void NetworkClient::HandlePong(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Int})) return DropBad("pong");
    const double now = LocalMs();
    const double rtt = std::max(0.0, now - *args[0].TryGet<std::int32_t>());
    m_ping = m_ping == 0 ? static_cast<int>(std::lround(rtt)) : static_cast<int>(std::lround(m_ping * 0.7 + rtt * 0.3));
    // The shortest round trip says the most about the offset; later ones only refine it when
    // they are about as short (a relay clock that moved on is caught by the +10%).
    if (m_bestRttMs < 0.0 || rtt <= m_bestRttMs * 1.1 + 1.0) {
        m_bestRttMs = m_bestRttMs < 0.0 ? rtt : std::min(m_bestRttMs, rtt);
        m_clockOffsetMs = *args[1].TryGet<std::int32_t>() + rtt / 2.0 - now;
    }
}

// ---- delivery -----------------------------------------------------------------------------

void NetworkClient::OnStage(TickStage stage, float dt) {
    if (stage == TickStage::NetworkDelivery) {
        Receive();
        if (!m_paused) DeliverQueued();
    } else if (stage == TickStage::AfterFrame) {
        if (m_transport) SendPingIfDue();
        SendStreams(dt);
    }
}

void NetworkClient::DropBad(std::string_view why) {
    ++m_badPackets;
    LogWarning("Dropped a bad packet from the relay: {}", why);
}

void NetworkClient::Receive() {
    if (!m_transport) return;
    std::vector<Bytes> raw;
    m_transport->Receive(m_runtime.FrameTime(), raw);
    for (const Bytes& data : raw) {
        auto packet = wire::Decode(data);
        if (!packet) {
            DropBad("undecodable");
            continue;
        }
        // The clock keeps running while delivery is paused.
        if (packet->type == Msg::Pong) {
            HandlePong(packet->args);
            continue;
        }
        m_incoming.push_back(std::move(*packet));
    }
    if (m_transport && !m_transport->IsOpen() && IsConnected()) {
        EnterDisconnected(DisconnectCause::ConnectionLost);
    }
}

void NetworkClient::DeliverQueued() {
    // A handler may pause delivery (the lobby does before a scene load): stop right there.
    while (!m_incoming.empty() && !m_paused) {
        wire::Packet packet = std::move(m_incoming.front());
        m_incoming.pop_front();
        HandlePacket(packet);
    }
}

void NetworkClient::HandlePacket(const wire::Packet& packet) {
    if (HandleLobbyPacket(packet)) return;
    if (m_state != ClientState::Joined || !m_room) return;  // late traffic of a room we left
    if (!HandleRoomPacket(packet)) DropBad("unexpected message");
}

bool NetworkClient::HandleLobbyPacket(const wire::Packet& packet) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::Welcome:
            m_state = ClientState::ConnectedToMaster;
            LogInfo("Connected to the realtime service, region {}", m_settings.Region);
            OnConnectedToMaster.Raise();
            return true;
        case Msg::LobbyJoined:
            if (m_state == ClientState::JoiningLobby) m_state = ClientState::JoinedLobby;
            OnJoinedLobby.Raise();
            return true;
        case Msg::RoomList: {
            if (!wire::HasShape(args, {VariantType::Array, VariantType::Int, VariantType::Int})) {
                DropBad("room list");
                return true;
            }
            m_roomList.clear();
            for (const Variant& entry : *args[0].TryGet<VariantArray>()) {
                if (const VariantMap* map = entry.TryGet<VariantMap>()) m_roomList.push_back(ReadRoomInfo(*map));
            }
            m_countOfRooms = *args[1].TryGet<std::int32_t>();
            m_countOfPlayers = *args[2].TryGet<std::int32_t>();
            OnRoomListUpdate.Raise(m_roomList);
            return true;
        }
        case Msg::Joined: HandleJoined(args); return true;
        case Msg::OperationFailed: HandleFailure(args); return true;
        case Msg::LeftRoom:
            if (m_state == ClientState::Leaving) {
                m_state = ClientState::ConnectedToMaster;
                OnLeftRoom.Raise();
                OnConnectedToMaster.Raise();
            }
            return true;
        case Msg::FriendsResult: {
            if (!wire::HasShape(args, {VariantType::Array})) {
                DropBad("friends");
                return true;
            }
            std::vector<FriendInfo> friends;
            for (const Variant& entry : *args[0].TryGet<VariantArray>()) {
                const VariantArray* f = entry.TryGet<VariantArray>();
                if (!f || !wire::HasShape(*f, {VariantType::String, VariantType::Bool, VariantType::String})) continue;
                friends.push_back({*(*f)[0].TryGet<std::string>(), *(*f)[1].TryGet<bool>(), *(*f)[2].TryGet<std::string>()});
            }
            OnFriendListUpdate.Raise(friends);
            return true;
        }
        default: return false;
    }
}

void NetworkClient::HandleJoined(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Map, VariantType::Int, VariantType::Bool, VariantType::Array, VariantType::Int})) {
        return DropBad("joined");
    }
    const VariantMap& record = *args[0].TryGet<VariantMap>();
    NetRoom room;
    room.Name = MapOr<std::string>(record, "Name", "");
    room.MaxPlayers = MapOr<std::int32_t>(record, "MaxPlayers", 0);
    room.IsOpen = MapOr<bool>(record, "IsOpen", true);
    room.IsVisible = MapOr<bool>(record, "IsVisible", true);
    room.HasPassword = MapOr<bool>(record, "HasPassword", false);
    room.CustomProperties = MapOr<VariantMap>(record, "Properties", {});
    room.CustomRoomPropertiesForLobby = Strings(record, "LobbyProperties");
    room.MasterClientId = *args[4].TryGet<std::int32_t>();
    m_localActor = *args[1].TryGet<std::int32_t>();
    for (const Variant& entry : *args[3].TryGet<VariantArray>()) {
        auto player = ReadPlayer(entry);
        if (!player) return DropBad("player record");
        player->IsLocal = player->ActorNumber == m_localActor;
        room.Players.push_back(std::make_shared<NetPlayer>(std::move(*player)));
    }
    m_room = std::move(room);
    m_state = ClientState::Joined;
    m_nextViewSlot = 1;
    LogInfo("Joined room \"{}\" as actor {}", m_room->Name, m_localActor);
    if (*args[2].TryGet<bool>()) OnCreatedRoom.Raise();
    OnJoinedRoom.Raise();
}

void NetworkClient::HandleFailure(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Int, VariantType::String})) return DropBad("failure");
    const auto operation = static_cast<Msg>(*args[0].TryGet<std::int32_t>());
    const std::int32_t code = *args[1].TryGet<std::int32_t>();
    const JoinFailure reason = code >= 0 && code <= static_cast<int>(JoinFailure::InvalidOperation)
                                   ? static_cast<JoinFailure>(code)
                                   : JoinFailure::InvalidOperation;
    const std::string& message = *args[2].TryGet<std::string>();
    if (m_state == ClientState::Joining) m_state = m_stateBeforeJoin;
    LogWarning("The relay refused a request: {} ({})", ToString(reason), message);
    switch (operation) {
        case Msg::CreateRoom: OnCreateRoomFailed.Raise(reason, message); break;
        case Msg::JoinRoom: OnJoinRoomFailed.Raise(reason, message); break;
        case Msg::JoinRandom: OnJoinRandomFailed.Raise(reason, message); break;
        default: break;
    }
}

bool NetworkClient::HandleRoomPacket(const wire::Packet& packet) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::PlayerJoined: {
            auto player = args.empty() ? std::nullopt : ReadPlayer(args[0]);
            if (!player) {
                DropBad("player joined");
                return true;
            }
            auto shared = std::make_shared<NetPlayer>(std::move(*player));
            m_room->Players.push_back(shared);
            OnPlayerEnteredRoom.Raise(*shared);
            return true;
        }
        case Msg::PlayerLeft: HandlePlayerLeft(args); return true;
        case Msg::PropertiesChanged: HandleProperties(args); return true;
        case Msg::RpcIn: {
            if (!wire::HasShape(args, {VariantType::Int, VariantType::Int, VariantType::String, VariantType::Array})) {
                DropBad("call");
                return true;
            }
            const int viewId = *args[1].TryGet<std::int32_t>();
            const std::string& name = *args[2].TryGet<std::string>();
            NetworkView* view = FindView(viewId);
            if (!view) {
                LogWarning("Dropped call \"{}\" for the unknown view {}", name, viewId);
                return true;
            }
            view->Dispatch(name, *args[3].TryGet<VariantArray>(), *args[0].TryGet<std::int32_t>());
            return true;
        }
        case Msg::InstantiateIn: HandleInstantiate(args); return true;
        case Msg::DestroyIn: {
            if (!wire::HasShape(args, {VariantType::Int})) {
                DropBad("destroy");
                return true;
            }
            const int viewId = *args[0].TryGet<std::int32_t>();
            if (NetworkView* view = FindView(viewId)) m_runtime.GetScene().Destroy(view->Object());
            m_views.erase(viewId);
            return true;
        }
        case Msg::StreamIn: HandleStream(args); return true;
        case Msg::EventIn: {
            if (args.size() < 3 || !args[0].Is<std::int32_t>() || !args[1].Is<std::int32_t>()) {
                DropBad("event");
                return true;
            }
            const std::int32_t code = *args[1].TryGet<std::int32_t>();
            if (code < 0 || code > 255) {
                DropBad("event code");
                return true;
            }
            OnEvent.Raise(static_cast<std::uint8_t>(code), args[2], *args[0].TryGet<std::int32_t>());
            return true;
        }
        case Msg::RoomFlags:
            if (!wire::HasShape(args, {VariantType::Bool, VariantType::Bool})) return false;
            m_room->IsOpen = *args[0].TryGet<bool>();
            m_room->IsVisible = *args[1].TryGet<bool>();
            return true;
        case Msg::NickNameChanged: {
            if (!wire::HasShape(args, {VariantType::Int, VariantType::String})) return false;
            for (auto& player : m_room->Players) {
                if (player->ActorNumber == *args[0].TryGet<std::int32_t>()) player->NickName = *args[1].TryGet<std::string>();
            }
            return true;
        }
        default: return false;
    }
}

void NetworkClient::HandlePlayerLeft(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Int})) return DropBad("player left");
    const ActorNumber actor = *args[0].TryGet<std::int32_t>();
    const ActorNumber newMaster = *args[1].TryGet<std::int32_t>();
    auto it = std::find_if(m_room->Players.begin(), m_room->Players.end(),
                           [&](const auto& p) { return p->ActorNumber == actor; });
    if (it == m_room->Players.end()) return;
    // Kept alive while the handlers look at it.
    const std::shared_ptr<NetPlayer> leaver = *it;
    m_room->Players.erase(it);
    const bool masterChanged = m_room->MasterClientId != newMaster;
    m_room->MasterClientId = newMaster;
    OnPlayerLeftRoom.Raise(*leaver);
    if (masterChanged && m_room) {
        if (const NetPlayer* master = m_room->Player(newMaster)) OnMasterClientSwitched.Raise(*master);
    }
}

void NetworkClient::HandleProperties(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Map})) return DropBad("properties");
    const ActorNumber target = *args[0].TryGet<std::int32_t>();
    const PropertyMap& changes = *args[1].TryGet<VariantMap>();
    if (target == 0) {
        ApplyChanges(m_room->CustomProperties, changes);
        OnRoomPropertiesUpdate.Raise(changes);
        return;
    }
    for (const auto& player : m_room->Players) {
        if (player->ActorNumber != target) continue;
        const std::shared_ptr<NetPlayer> keep = player;
        ApplyChanges(keep->CustomProperties, changes);
        OnPlayerPropertiesUpdate.Raise(*keep, changes);
        return;
    }
}

}  // namespace skirmish::platform
