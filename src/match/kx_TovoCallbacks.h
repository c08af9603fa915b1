#pragma once
// Re-raises five room notifications of the realtime service as static events, so components
// need not register with the service themselves. The events live once per runtime.
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Event.h"
#include "platform/net/NetTypes.h"

namespace skirmish {

class kx_TovoCallbacks : public platform::Component {
public:
    using EPlayerPropertiesUpdate = platform::Event<const platform::NetPlayer&, const platform::PropertyMap&>;
    using EPlayerLeftRoom = platform::Event<const platform::NetPlayer&>;
    using EPlayerEnteredRoom = platform::Event<const platform::NetPlayer&>;
    using ERoomPropertiesUpdate = platform::Event<const platform::PropertyMap&>;
    using EEvent = platform::Event<>;

    // The events of the current runtime.
    static EPlayerPropertiesUpdate& PlayerPropertiesUpdate();
    static EPlayerLeftRoom& PlayerLeftRoom();
    static EPlayerEnteredRoom& PlayerEnteredRoom();
    static ERoomPropertiesUpdate& RoomPropertiesUpdate();
    static EEvent& LeftRoom();

    // Listens to the service while enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Subscription<const platform::NetPlayer&, const platform::PropertyMap&> m_playerProperties;
    platform::Subscription<const platform::NetPlayer&> m_playerLeft;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::Subscription<const platform::PropertyMap&> m_roomProperties;
    platform::Subscription<> m_leftRoom;
};

// Component types of this group that content files may name ("kx_TovoCallbacks").
void RegisterTovoComponents(platform::ComponentRegistry& registry);

}  // namespace skirmish
