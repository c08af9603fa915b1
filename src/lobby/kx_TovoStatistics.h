#pragma once
// The lobby's network statistics panel: rooms and players counted by the service, and the
// own ping as a number and a coloured meter.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/net/NetTypes.h"

#include <glm/vec4.hpp>

namespace skirmish::platform {
class Image;
class Text;
}  // namespace skirmish::platform

namespace skirmish {

// Colour of the ping meter: green up to 150 ms, yellow up to 224 ms, red from 225 ms.
glm::vec4 PingColor(int ping);
// 1 - (ping * 100 / 500 in whole numbers) / 100, kept to 0..1 by the image.
float PingFill(int ping);

class kx_TovoStatistics : public platform::Component {
public:
    float RandomTime = 2.0f;
    float UpdateEach = 10.0f;
    platform::Handle<platform::SceneObject> RootUI;
    platform::Handle<platform::Text> AllRoomText, AllPlayerText, AllPlayerInRoomText, AllPlayerInLobbyText,
        PingText;
    platform::Handle<platform::Image> PingImage;
    int AllRooms = 0, AllPlayers = 0, AllPlayerInRoom = 0, AllPlayerInLobby = 0;
    float GetTime = 0.0f;
    bool Started = false;

    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::Sequence Counting();
    void ShowCounts();
    // The service's rooms, players, players in rooms and players on the master server.
    void ShowServiceCounts();
    void ShowRoot(bool visible);

    platform::SequenceHandle m_counting, m_repeat;
    platform::Subscription<> m_onConnected;
    platform::Subscription<platform::DisconnectCause> m_onDisconnected;
    platform::Subscription<const std::vector<platform::RoomInfo>&> m_onRoomList;
};

}  // namespace skirmish
