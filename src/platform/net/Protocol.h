#pragma once
// Message codes of the wire protocol. A packet is a MessagePack array: the code, then the
// arguments listed beside it. Codes below 64 go from a client to the relay, the rest back.
#include <cstdint>

namespace skirmish::platform::wire {

enum class Msg : std::uint8_t {
    // client -> relay
    Hello = 1,          // appVersion, region, nickName, userId, optional staff password
    JoinLobby = 2,      //
    LeaveLobby = 3,     //
    CreateRoom = 4,     // name, options map
    JoinRoom = 5,       // name, password
    JoinRandom = 6,     // expected properties map
    LeaveRoom = 7,      //
    SetProperties = 8,  // target actor (0: room), changes map, expected map
    Rpc = 9,            // viewId, name, target (RpcTarget), target actor, args
    Instantiate = 10,   // viewId, template, position, rotation, group, data, room object
    Destroy = 11,       // viewId
    Stream = 12,        // viewId, sequence, send time (synchronised ms), values
    RaiseEvent = 13,    // code, content, receivers, target actors
    Ping = 14,          // client ms
    FindFriends = 15,   // user ids
    SetRoomFlags = 16,  // open, visible
    SetNickName = 17,   // nickName
    DestroyDone = 18,   // viewId: this client has applied that DestroyIn

    // relay -> client
    Welcome = 64,            // staff role ("" for everybody but a signed-in staff account)
    LobbyJoined = 65,        //
    RoomList = 66,           // rooms (array of maps), room count, player count, players in rooms
    Joined = 67,             // room map, local actor, created, players, master
    OperationFailed = 68,    // operation code, JoinFailure, message
    PlayerJoined = 69,       // player
    PlayerLeft = 70,         // actor, new master
    PropertiesChanged = 71,  // target actor (0: room), changes map, sender
    RpcIn = 72,              // sender, viewId, name, args
    InstantiateIn = 73,      // owner, viewId, template, position, rotation, group, data, room object
    DestroyIn = 74,          // viewId
    StreamIn = 75,           // sender, viewId, sequence, send time (synchronised ms), values
    EventIn = 76,            // sender, code, content
    Pong = 77,               // client ms, relay ms
    FriendsResult = 78,      // array of [userId, online, room]
    LeftRoom = 79,           //
    RoomFlags = 80,          // open, visible
    NickNameChanged = 81,    // actor, nickName
    RoomListUpdate = 82,     // changed rooms (array of maps), removed room names, counts as RoomList
    Batch = 83,              // messages, each a bin holding one whole message (unreliable only)
    ViewIdFreed = 84,        // viewId: everyone applied its destroy, the id may be used again
};

}  // namespace skirmish::platform::wire
