#include "match/MatchComponents.h"

#include "match/kx_UpdateManager.h"

namespace skirmish {

void RegisterMatchComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_UpdateManager>("kx_UpdateManager");
}

}  // namespace skirmish
