#include "player/PlayerDamageHud.h"

#include "platform/core/RuntimeLocal.h"

namespace skirmish {
namespace {

platform::RuntimeLocal<PlayerDamageHud> g_hud;

}  // namespace

PlayerDamageHud& PlayerDamageHud::Of(platform::Runtime& runtime) {
    return g_hud.Get(runtime);
}

}  // namespace skirmish
