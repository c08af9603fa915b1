#pragma once
// How the client reaches a region's relay: the region table names "embedded" (the relay inside
// this process) or "host:port" (a skirmish-relay over UDP).
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"

#include <memory>

namespace skirmish {

// Sets the runtime's transport factory from the region table. `embedded` serves the regions
// mapped to "embedded"; it must outlive the runtime's connections.
void UseRegionRelays(platform::Runtime& runtime, std::shared_ptr<platform::LoopbackNetwork> embedded);

}  // namespace skirmish
