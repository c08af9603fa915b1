#pragma once
// One row of the lobby's room list: the room's name, map, players, mode, ping and kill limits,
// whether it is private, and its join button.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/net/NetTypes.h"

namespace skirmish::platform {
class Button;
class Text;
}  // namespace skirmish::platform

namespace skirmish {

class kx_Lobby;

class kx_RoomInfo : public platform::Component {
public:
    platform::Handle<platform::Text> RoomNameText, MapNameText, PlayersText, GameModeText, PingText,
        MaxKillText;
    platform::Handle<platform::Button> JoinButton;
    platform::Handle<platform::SceneObject> FullText, PrivateUI;

    platform::RoomInfo cacheInfo;
    platform::Handle<kx_Lobby> Lobby;

    void GetInfo(const platform::RoomInfo& room);
    void JoinRoom();

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
