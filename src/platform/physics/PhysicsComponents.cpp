/*
 * Ties the collider, character controller, rigid body and joint classes to the string names the
 * component registry knows them by. Each name is a literal separate from the C++ type, so a
 * renamed class must keep its string for existing content to match.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"

namespace skirmish::platform {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<TerrainCollider>("TerrainCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<CharacterController>("CharacterController");
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<Joint>("Joint");
}

}  // namespace skirmish::platform
