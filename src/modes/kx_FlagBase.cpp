/*
 * Finds the flag's network view and announces a touch through it to all clients, the sender's own
 * included.
 */
#include "modes/kx_FlagBase.h"

#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerSettings.h"

namespace skirmish {

platform::NetworkView* kx_FlagBase::TovoView() {
    if (!m_TovoView) {
        if (auto* view = Object().GetComponent<platform::NetworkView>()) m_TovoView = *view;
    }
    return m_TovoView.Get();
}

void kx_FlagBase::PickupObject(const kx_PlayerSettings& logic) {
    platform::NetworkView* flag = TovoView();
    const auto* avatar = logic.Object().GetComponentInParent<platform::NetworkView>();
    platform::NetworkClient* client = Client();
    // The character's view may sit on a parent object; without it receivers could not tell who
    // touched the flag, so nothing is sent.
    if (!flag || !avatar || !client) return;
    flag->Rpc("OnPickup", platform::RpcTarget::All, {client->LocalActor(), avatar->ViewID()});
}

}  // namespace skirmish
