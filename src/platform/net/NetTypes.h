#pragma once
// The vocabulary of the realtime service shared by the client, the relay and the transports.
#include "platform/core/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

// A transport's name for one client link; 0 is never a link.
using ConnectionId = std::uint32_t;

// A player's number in its room; 0 stands for "the room" (room properties, room objects).
using ActorNumber = std::int32_t;

enum class Channel : std::uint8_t { Reliable, Unreliable };

enum class ClientState : std::uint8_t {
    Created,
    ConnectingToMaster,
    ConnectedToMaster,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnected,
};
std::string_view ToString(ClientState state);

enum class DisconnectCause : std::uint8_t {
    None,
    DisconnectByClientLogic,
    DisconnectByServerLogic,
    ConnectionLost,
    InvalidPacket,
};
std::string_view ToString(DisconnectCause cause);

// Why a create, join or join-random request was refused.
enum class JoinFailure : std::uint8_t {
    None,
    GameFull,
    GameClosed,
    GameDoesNotExist,
    GameIdAlreadyExists,
    NoRandomMatchFound,
    PasswordWrong,
    InvalidOperation,
};
std::string_view ToString(JoinFailure reason);

// Who receives a remote call.
// AllViaServer does not run at once on the sender: the relay hands it back to the sender in
// the same order as to everybody else, so every client sees one order of such calls.
enum class RpcTarget : std::uint8_t { All, Others, MasterClient, AllBuffered, OthersBuffered, AllViaServer };

// Who may send a remote call to a view; checked by the receiving client's dispatcher.
enum class RpcSender : std::uint8_t { Anyone, MasterClient, Owner };

// Who receives a custom event when no actors are named.
enum class EventReceivers : std::uint8_t { Others, All, MasterClient };

struct RoomOptions {
    int MaxPlayers = 0;  // 0: no limit
    bool IsVisible = true;
    bool IsOpen = true;
    bool CleanupCacheOnLeave = true;
    bool PublishUserId = true;
    int EmptyRoomTtl = 0;  // milliseconds the room outlives its last player
    std::vector<std::string> CustomRoomPropertiesForLobby;
    PropertyMap CustomRoomProperties;
    // Room properties only the master client may change; the relay enforces the list.
    std::vector<std::string> MasterOnlyProperties;
};

// One entry of the lobby's room list.
struct RoomInfo {
    std::string Name;
    int PlayerCount = 0;
    int MaxPlayers = 0;
    bool IsOpen = true;
    bool IsVisible = true;
    bool HasPassword = false;
    PropertyMap CustomProperties;  // the lobby-visible ones only
};

// A player of the current room as this client knows it.
struct NetPlayer {
    std::int32_t ActorNumber = 0;
    std::string NickName;
    std::string UserId;
    bool IsLocal = false;
    bool IsInactive = false;
    PropertyMap CustomProperties;

    const Variant* Property(std::string_view key) const {
        auto it = CustomProperties.find(key);
        return it == CustomProperties.end() ? nullptr : &it->second;
    }
};

struct FriendInfo {
    std::string UserId;
    bool IsOnline = false;
    std::string Room;  // empty when not in a room
    bool IsInRoom() const { return !Room.empty(); }
};

struct EventOptions {
    EventReceivers Receivers = EventReceivers::Others;
    std::vector<ActorNumber> TargetActors;  // when not empty, only these receive it
    bool Reliable = true;
};

// The room property the lobby uses for a room's password. The relay keeps only a hash and
// lists this mask instead of the text.
inline constexpr std::string_view kRoomPasswordKey = "RoomPassworld";
inline constexpr std::string_view kRoomPasswordMask = "********";

// The player property that carries a staff role badge. Only the relay writes it: the role of
// a staff account it signed in, "" for everybody else.
inline constexpr std::string_view kUserRoleKey = "UserRole";

// Each actor instantiates views with ids actor * kViewIdsPerActor + n; ids below
// kViewIdsPerActor belong to objects placed in scenes.
inline constexpr int kViewIdsPerActor = 1000;

// Applies one property change set: a none value removes its key, anything else sets it.
void ApplyPropertyChanges(PropertyMap& target, const PropertyMap& changes);

}  // namespace skirmish::platform
