/*
 * Binds each type name to its component class; content that uses a name stops matching if its
 * string changes.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"

namespace skirmish::platform {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator");
    registry.Register<Ragdoll>("Ragdoll");
}

}  // namespace skirmish::platform
