#pragma once
// An object a player takes by touching it. The toucher's own client sees the touch and
// announces it; every client then judges the announcement on its own copy.
#include "match/kx_TovoHelper.h"
#include "platform/core/Handle.h"

namespace skirmish::platform {
class NetworkView;
}

namespace skirmish {

class kx_PlayerSettings;

class kx_FlagBase : public kx_TovoHelper {
public:
    // The network view of the flag's own object, found on first use and kept.
    platform::NetworkView* TovoView();

    virtual bool CanBePickedUpBy(const kx_PlayerSettings& logic) const = 0;
    virtual void OnPickup(kx_PlayerSettings& logic) = 0;
    // Sends "OnPickup" naming the local player and the touching character's view.
    void PickupObject(const kx_PlayerSettings& logic);

protected:
    platform::Handle<platform::NetworkView> m_TovoView;
};

}  // namespace skirmish
