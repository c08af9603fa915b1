// The receiving side of the client: packets from the relay, in arrival order.
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/DatagramBatch.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <algorithm>

namespace skirmish::platform {

using wire::Msg;

namespace {

// A missing key and a value of another type both give the fallback, with no conversion: a
// MaxPlayers sent as text reads as the default.
template <typename T>
T MapOr(const VariantMap& map, std::string_view key, T fallback) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    const T* value = it->second.TryGet<T>();
    return value ? *value : fallback;
}

// Keeps the order of the array and skips entries that are not strings. A missing key, or one that
// holds no array, gives an empty list.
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

// Fields are read by position: actor, nickname, user id, inactive flag, properties. The shape
// check has to come first, because it is what makes the unchecked dereferences below valid.
// IsLocal is not part of the record; HandleJoined works it out.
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

// Lenient on purpose of its fallbacks: a record without some keys still gives a room, open,
// visible and without a password unless it says otherwise.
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

// ---- delivery -----------------------------------------------------------------------------

void NetworkClient::OnStage(TickStage stage, float dt) {
    // Packets are taken from the link even while delivery is paused, so pongs are still handled
    // and a lost link is still noticed; only the handlers wait. Pings and streams go out after the
    // frame.
    if (stage == TickStage::NetworkDelivery) {
        Receive();
        if (!m_paused) DeliverQueued();
    } else if (stage == TickStage::AfterFrame) {
        if (m_transport) SendPingIfDue();
        SendStreams(dt);
    }
}

// The packet is counted and logged and the connection carries on, so one malformed message does
// not end the session.
void NetworkClient::DropBad(std::string_view why) {
    ++m_badPackets;
    LogWarning("Dropped a bad packet from the relay: {}", why);
}

void NetworkClient::Receive() {
    if (!m_transport) return;
    std::vector<Bytes> raw;
    m_transport->Receive(m_runtime.FrameTime(), raw);
    for (const Bytes& data : raw) Accept(data, true);
    // A link that closed without this client asking for it is noticed here and becomes
    // ConnectionLost. EnterDisconnected lets go of the transport, so the loss is reported once.
    if (m_transport && !m_transport->IsOpen() && IsConnected()) {
        EnterDisconnected(DisconnectCause::ConnectionLost);
    }
}

// Receive passes true for whole datagrams, and the entries of a batch come back through here with
// false. That limits nesting to one level and so bounds the recursion.
void NetworkClient::Accept(const Bytes& data, bool mayBeBatch) {
    auto packet = wire::Decode(data, ClientDecoderLimits());
    if (!packet) return DropBad("undecodable");
    if (packet->type == Msg::Batch) {
        // One datagram of the relay's tick: its messages count as if they came one by one.
        auto entries = mayBeBatch ? BatchEntries(packet->args) : std::nullopt;
        if (!entries) return DropBad(mayBeBatch ? "malformed batch" : "batch inside a batch");
        // Each entry is decoded by itself, so a bad one is dropped and counted while the others
        // are still queued in their order.
        for (const Bytes& entry : *entries) Accept(entry, false);
        return;
    }
    // The clock keeps running while delivery is paused.
    if (packet->type == Msg::Pong) return HandlePong(packet->args);
    m_incoming.push_back(std::move(*packet));
}

void NetworkClient::DeliverQueued() {
    // A handler may pause delivery (the lobby does before a scene load): stop right there.
    while (!m_incoming.empty() && !m_paused) {
        // Moved out and removed before it is handled, because a handler may disconnect, which
        // clears m_incoming. The local packet also keeps alive the arguments that handlers receive
        // by reference.
        wire::Packet packet = std::move(m_incoming.front());
        m_incoming.pop_front();
        HandlePacket(packet);
    }
}

// Connection and lobby messages are tried first, in whatever state the client is. Room messages
// count only while joined; outside a room they are ignored without being counted as bad.
void NetworkClient::HandlePacket(const wire::Packet& packet) {
    if (HandleLobbyPacket(packet)) return;
    if (m_state != ClientState::Joined || !m_room) return;  // late traffic of a room we left
    if (!HandleRoomPacket(packet)) DropBad("unexpected message");
}

// True means that the message type belongs here, even if its content was malformed and dropped.
// False is kept for other types, which HandlePacket then offers to HandleRoomPacket, so a bad
// lobby packet is not counted twice.
bool NetworkClient::HandleLobbyPacket(const wire::Packet& packet) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::Welcome:
            m_staffRole = !args.empty() && args[0].Is<std::string>() ? *args[0].TryGet<std::string>() : "";
            // This ends the sign-in that Connect began. The state changes before the event, so a
            // handler can join a lobby or create a room straight away.
            m_state = ClientState::ConnectedToMaster;
            LogInfo("Connected to the realtime service, region {}", m_settings.Region);
            OnConnectedToMaster.Raise();
            return true;
        case Msg::LobbyJoined:
            // Only a pending lobby join moves the state, so the message cannot pull the client out
            // of a room or a join in progress.
            if (m_state == ClientState::JoiningLobby) m_state = ClientState::JoinedLobby;
            OnJoinedLobby.Raise();
            return true;
        case Msg::RoomList: {
            if (!wire::HasShape(args, {VariantType::Array, VariantType::Int, VariantType::Int})) {
                DropBad("room list");
                return true;
            }
            // This message carries the full list and replaces the old one, whereas RoomListUpdate
            // changes it entry by entry.
            m_roomList.clear();
            for (const Variant& entry : *args[0].TryGet<VariantArray>()) {
                if (const VariantMap* map = entry.TryGet<VariantMap>())
                    m_roomList.push_back(ReadRoomInfo(*map));
            }
            ReadLobbyCounts(args, 1);
            OnRoomListUpdate.Raise(m_roomList);
            return true;
        }
        case Msg::RoomListUpdate:
            HandleRoomListUpdate(args);
            return true;
        case Msg::Joined:
            HandleJoined(args);
            return true;
        case Msg::OperationFailed:
            HandleFailure(args);
            return true;
        case Msg::LeftRoom:
            // Completes LeaveRoom; in any other state the message is ignored. The state is set
            // first, so handlers of both events already find the client ready for a new lobby or
            // room.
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
                // A malformed friend record is passed over and the rest of the answer is still
                // reported.
                if (!f || !wire::HasShape(*f, {VariantType::String, VariantType::Bool, VariantType::String}))
                    continue;
                friends.push_back({*(*f)[0].TryGet<std::string>(), *(*f)[1].TryGet<bool>(),
                                   *(*f)[2].TryGet<std::string>()});
            }
            OnFriendListUpdate.Raise(friends);
            return true;
        }
        default:
            return false;
    }
}

// Reads three consecutive numbers starting at index first: rooms, players, players in rooms. A
// list followed by 4, 30, 12 with first = 1 means 4 rooms and 30 players, 12 of them in rooms,
// which leaves 18 on the master. A missing or non-integer count reads as 0, so an older value does
// not linger.
void NetworkClient::ReadLobbyCounts(const VariantArray& args, std::size_t first) {
    auto count = [&](std::size_t i) {
        return args.size() > i && args[i].Is<std::int32_t>() ? *args[i].TryGet<std::int32_t>() : 0;
    };
    m_countOfRooms = count(first);
    m_countOfPlayers = count(first + 1);
    m_countOfPlayersInRooms = count(first + 2);
}

// Applies a change to the stored list: the first array holds new or changed rooms, the second the
// names of removed ones. Rooms are matched by name, and listeners get the whole updated list
// rather than the difference.
void NetworkClient::HandleRoomListUpdate(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Array, VariantType::Array, VariantType::Int, VariantType::Int})) {
        return DropBad("room list update");
    }
    auto forget = [&](const std::string& name) {
        std::erase_if(m_roomList, [&](const RoomInfo& room) { return room.Name == name; });
    };
    // Removals run before additions, so a name found in both arrays ends up in the list with its
    // new record.
    for (const Variant& entry : *args[1].TryGet<VariantArray>()) {
        if (const std::string* name = entry.TryGet<std::string>()) forget(*name);
    }
    for (const Variant& entry : *args[0].TryGet<VariantArray>()) {
        const VariantMap* map = entry.TryGet<VariantMap>();
        if (!map) continue;
        RoomInfo info = ReadRoomInfo(*map);
        auto it = std::find_if(m_roomList.begin(), m_roomList.end(),
                               [&](const RoomInfo& room) { return room.Name == info.Name; });
        // A known room is replaced in place and keeps its position; a new one goes to the end.
        if (it != m_roomList.end())
            *it = std::move(info);
        else
            m_roomList.push_back(std::move(info));
    }
    ReadLobbyCounts(args, 2);
    OnRoomListUpdate.Raise(m_roomList);
}

// Takes the room record, this client's actor number, whether it created the room, the players and
// the master's actor number. The room is built in a local variable and stored only after every
// player record has been read, so m_room never holds half a player list.
void NetworkClient::HandleJoined(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Map, VariantType::Int, VariantType::Bool, VariantType::Array,
                               VariantType::Int})) {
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
    // Needed before the loop below, which marks the local player by comparing with it.
    m_localActor = *args[1].TryGet<std::int32_t>();
    for (const Variant& entry : *args[3].TryGet<VariantArray>()) {
        auto player = ReadPlayer(entry);
        if (!player) return DropBad("player record");
        player->IsLocal = player->ActorNumber == m_localActor;
        // The relay keeps nicknames unique in a room; the name it gave is ours from now on.
        if (player->IsLocal) m_settings.NickName = player->NickName;
        room.Players.push_back(std::make_shared<NetPlayer>(std::move(*player)));
    }
    // Room and state are in place before the events, because handlers are likely to call Room,
    // LocalPlayer or the methods that require InRoom.
    m_room = std::move(room);
    m_state = ClientState::Joined;
    ResetViewIds();
    LogInfo("Joined room \"{}\" as actor {}", m_room->Name, m_localActor);
    // The creator gets both events, OnCreatedRoom first; someone who joins an existing room gets
    // only OnJoinedRoom.
    if (*args[2].TryGet<bool>()) OnCreatedRoom.Raise();
    OnJoinedRoom.Raise();
}

// Handles a refusal made of the refused message type, a reason code and a text. Create, join and
// random join each have their own event, a refused hello ends the connection, and other refusals
// are only logged.
void NetworkClient::HandleFailure(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Int, VariantType::String}))
        return DropBad("failure");
    const auto operation = static_cast<Msg>(*args[0].TryGet<std::int32_t>());
    const std::int32_t code = *args[1].TryGet<std::int32_t>();
    // The range is checked before the cast, so a negative code or one above InvalidOperation
    // becomes InvalidOperation instead of an enum value without a name.
    const JoinFailure reason = code >= 0 && code <= static_cast<int>(JoinFailure::InvalidOperation)
                                   ? static_cast<JoinFailure>(code)
                                   : JoinFailure::InvalidOperation;
    const std::string& message = *args[2].TryGet<std::string>();
    // Restored before the events, so a handler can try another room at once: CreateRoom and
    // JoinRoom refuse to run while the state is still Joining. Refusals in other states leave the
    // state as it is.
    if (m_state == ClientState::Joining) m_state = m_stateBeforeJoin;
    LogWarning("The relay refused a request: {} ({})", ToString(reason), message);
    switch (operation) {
        case Msg::Hello:
            // A refused hello matters only while sign-in is pending; once the client is welcomed,
            // it does not break the connection.
            if (m_state != ClientState::ConnectingToMaster) break;
            // Told first, so the disconnection that follows is known for what it is.
            OnSignInRefused.Raise(message);
            EnterDisconnected(DisconnectCause::DisconnectByServerLogic);
            break;
        case Msg::CreateRoom:
            OnCreateRoomFailed.Raise(reason, message);
            break;
        case Msg::JoinRoom:
            OnJoinRoomFailed.Raise(reason, message);
            break;
        case Msg::JoinRandom:
            OnJoinRandomFailed.Raise(reason, message);
            break;
        default:
            break;
    }
}

// Runs only while the client is joined and m_room is set, which HandlePacket checks. False, for an
// unknown type or for malformed room flags or nicknames, makes the caller count a bad packet; the
// other cases report their own errors and return true.
bool NetworkClient::HandleRoomPacket(const wire::Packet& packet) {
    const VariantArray& args = packet.args;
    switch (packet.type) {
        case Msg::PlayerJoined: {
            auto player = args.empty() ? std::nullopt : ReadPlayer(args[0]);
            if (!player) {
                DropBad("player joined");
                return true;
            }
            // The local shared pointer keeps the player alive through the event, even if a handler
            // leaves the room and so empties the list.
            auto shared = std::make_shared<NetPlayer>(std::move(*player));
            m_room->Players.push_back(shared);
            OnPlayerEnteredRoom.Raise(*shared);
            return true;
        }
        case Msg::PlayerLeft:
            HandlePlayerLeft(args);
            return true;
        case Msg::PropertiesChanged:
            HandleProperties(args);
            return true;
        case Msg::RpcIn: {
            if (!wire::HasShape(
                    args, {VariantType::Int, VariantType::Int, VariantType::String, VariantType::Array})) {
                DropBad("call");
                return true;
            }
            const int viewId = *args[1].TryGet<std::int32_t>();
            const std::string& name = *args[2].TryGet<std::string>();
            NetworkView* view = FindView(viewId);
            // A call may name a view that this client no longer has or never had. It is logged and
            // dropped, but not counted as a bad packet.
            if (!view) {
                LogWarning("Dropped call \"{}\" for the unknown view {}", name, viewId);
                return true;
            }
            // The arguments are sender, view, name and call arguments; the sender's actor number
            // is passed on last.
            view->Dispatch(name, *args[3].TryGet<VariantArray>(), *args[0].TryGet<std::int32_t>());
            return true;
        }
        case Msg::InstantiateIn:
            HandleInstantiate(args);
            return true;
        case Msg::DestroyIn:
            HandleDestroy(args);
            return true;
        case Msg::ViewIdFreed:
            HandleViewIdFreed(args);
            return true;
        case Msg::StreamIn:
            HandleStream(args);
            return true;
        case Msg::EventIn: {
            // Checked by hand because the third entry, the event's content, may be of any type.
            if (args.size() < 3 || !args[0].Is<std::int32_t>() || !args[1].Is<std::int32_t>()) {
                DropBad("event");
                return true;
            }
            const std::int32_t code = *args[1].TryGet<std::int32_t>();
            // Checked before narrowing to a byte; otherwise 256 would arrive as event 0.
            if (code < 0 || code > 255) {
                DropBad("event code");
                return true;
            }
            OnEvent.Raise(static_cast<std::uint8_t>(code), args[2], *args[0].TryGet<std::int32_t>());
            return true;
        }
        case Msg::RoomFlags:
            if (!wire::HasShape(args, {VariantType::Bool, VariantType::Bool})) return false;
            // This is where a change asked for with SetRoomOpen or SetRoomVisible reaches the
            // local room. No event is raised for it.
            m_room->IsOpen = *args[0].TryGet<bool>();
            m_room->IsVisible = *args[1].TryGet<bool>();
            return true;
        case Msg::NickNameChanged: {
            if (!wire::HasShape(args, {VariantType::Int, VariantType::String})) return false;
            for (auto& player : m_room->Players) {
                if (player->ActorNumber != *args[0].TryGet<std::int32_t>()) continue;
                player->NickName = *args[1].TryGet<std::string>();
                // The settings follow the relay's name for the local player, so NickName and a
                // later hello agree with what the room shows.
                if (player->IsLocal) m_settings.NickName = player->NickName;
            }
            return true;
        }
        default:
            return false;
    }
}

// The list and the master are both updated before the first event, so a handler of
// OnPlayerLeftRoom sees the room without the leaver and with its new master.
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
    // Compared before the next line overwrites the old master.
    const bool masterChanged = m_room->MasterClientId != newMaster;
    m_room->MasterClientId = newMaster;
    OnPlayerLeftRoom.Raise(*leaver);
    // The room is tested again because a handler of OnPlayerLeftRoom may have left it. No switch
    // is announced if the new master is not among the players.
    if (masterChanged && m_room) {
        if (const NetPlayer* master = m_room->Player(newMaster)) OnMasterClientSwitched.Raise(*master);
    }
}

// Target 0 means the room and any other number a player; an actor who is not in the room is
// ignored. Changes are merged before the event, so a handler finds the new values in the
// properties and the changed keys in its argument.
void NetworkClient::HandleProperties(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int, VariantType::Map})) return DropBad("properties");
    const ActorNumber target = *args[0].TryGet<std::int32_t>();
    const PropertyMap& changes = *args[1].TryGet<VariantMap>();
    if (target == 0) {
        ApplyPropertyChanges(m_room->CustomProperties, changes);
        OnRoomPropertiesUpdate.Raise(changes);
        return;
    }
    for (const auto& player : m_room->Players) {
        if (player->ActorNumber != target) continue;
        // A copy of the pointer, not the loop's reference: a handler that leaves the room destroys
        // the list while the player is still in use.
        const std::shared_ptr<NetPlayer> keep = player;
        ApplyPropertyChanges(keep->CustomProperties, changes);
        OnPlayerPropertiesUpdate.Raise(*keep, changes);
        // Returning right after the event also means that the loop does not go on over a list the
        // handler may have changed.
        return;
    }
}

}  // namespace skirmish::platform
