/*
 * Looks up the runtime's one shared registry of live render components.
 */
#include "platform/render/RenderRegistry.h"

#include "platform/core/Runtime.h"

namespace skirmish::platform {

RenderRegistry& RenderRegistry::Of(Runtime& runtime) {
    return runtime.System<RenderRegistry>();
}

}  // namespace skirmish::platform
