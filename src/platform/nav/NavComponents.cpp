/*
 * Ties the content names of the two navigation components to their C++ types in the given
 * registry.
 */
#include "platform/nav/NavComponents.h"

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"

namespace skirmish::platform {

void RegisterNavComponents(ComponentRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshSurface>("NavMeshSurface");
}

}  // namespace skirmish::platform
