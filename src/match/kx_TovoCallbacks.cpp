/*
 * Relays five of the network client's events to events kept per runtime, which listeners reach
 * through the static accessors without holding this component. The relay works only between
 * OnEnable and OnDisable; the events themselves live outside the component, so listeners may
 * subscribe while it is disabled but hear nothing from it. Two enabled components in one runtime
 * would raise each event twice.
 */
#include "match/kx_TovoCallbacks.h"

#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetworkClient.h"

namespace skirmish {

namespace {

const platform::RuntimeLocal<kx_TovoCallbacks::EPlayerPropertiesUpdate> g_playerPropertiesUpdate;
const platform::RuntimeLocal<kx_TovoCallbacks::EPlayerLeftRoom> g_playerLeftRoom;
const platform::RuntimeLocal<kx_TovoCallbacks::EPlayerEnteredRoom> g_playerEnteredRoom;
const platform::RuntimeLocal<kx_TovoCallbacks::ERoomPropertiesUpdate> g_roomPropertiesUpdate;
const platform::RuntimeLocal<kx_TovoCallbacks::EEvent> g_leftRoom;

}  // namespace

// Like the other accessors, this takes the event of the runtime that is current at the call, so a
// listener must subscribe while its own runtime is current.
kx_TovoCallbacks::EPlayerPropertiesUpdate& kx_TovoCallbacks::PlayerPropertiesUpdate() {
    return g_playerPropertiesUpdate.Get();
}
kx_TovoCallbacks::EPlayerLeftRoom& kx_TovoCallbacks::PlayerLeftRoom() {
    return g_playerLeftRoom.Get();
}
kx_TovoCallbacks::EPlayerEnteredRoom& kx_TovoCallbacks::PlayerEnteredRoom() {
    return g_playerEnteredRoom.Get();
}
kx_TovoCallbacks::ERoomPropertiesUpdate& kx_TovoCallbacks::RoomPropertiesUpdate() {
    return g_roomPropertiesUpdate.Get();
}
kx_TovoCallbacks::EEvent& kx_TovoCallbacks::LeftRoom() {
    return g_leftRoom.Get();
}

void kx_TovoCallbacks::OnEnable() {
    // The handlers capture this reference and not the component, so the runtime must outlive the
    // subscriptions.
    platform::Runtime& runtime = GetRuntime();
    platform::NetworkClient& client = runtime.System<platform::NetworkClient>();
    // Raised into this component's runtime, whichever runtime is current when the client calls.
    m_playerProperties = {client.OnPlayerPropertiesUpdate, [&runtime](const platform::NetPlayer& target,
                                                                      const platform::PropertyMap& changed) {
                              g_playerPropertiesUpdate.Get(runtime).Raise(target, changed);
                          }};
    m_playerLeft = {client.OnPlayerLeftRoom, [&runtime](const platform::NetPlayer& other) {
                        g_playerLeftRoom.Get(runtime).Raise(other);
                    }};
    m_playerEntered = {client.OnPlayerEnteredRoom, [&runtime](const platform::NetPlayer& newPlayer) {
                           g_playerEnteredRoom.Get(runtime).Raise(newPlayer);
                       }};
    m_roomProperties = {client.OnRoomPropertiesUpdate, [&runtime](const platform::PropertyMap& changed) {
                            g_roomPropertiesUpdate.Get(runtime).Raise(changed);
                        }};
    m_leftRoom = {client.OnLeftRoom, [&runtime] { g_leftRoom.Get(runtime).Raise(); }};
}

void kx_TovoCallbacks::OnDisable() {
    // Each subscription made in OnEnable is dropped here; one left out would go on relaying while
    // the component is disabled.
    m_playerProperties.Reset();
    m_playerLeft.Reset();
    m_playerEntered.Reset();
    m_roomProperties.Reset();
    m_leftRoom.Reset();
}

void RegisterTovoComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_TovoCallbacks>("kx_TovoCallbacks");
}

}  // namespace skirmish
