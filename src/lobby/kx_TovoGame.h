#pragma once
// The network session object: one per client, kept across scene loads, carrying why the
// player came back to the lobby (ping or idle kick) from the match to the next lobby.
#include "platform/core/Component.h"

namespace skirmish {

class kx_TovoGame : public platform::Component {
public:
    bool hasPingKick = false;
    bool hasAFKKick = false;

    // The registered object, else the first one found in the scene; none when there is none.
    static kx_TovoGame* Instance();

    void OnPingKick() { hasPingKick = true; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace skirmish
