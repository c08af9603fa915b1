#pragma once
// The physics world's ray test, with Bullet's answers at a fraction of Bullet's cost: the
// broadphase trees are walked with a stack kept from ray to ray (Bullet's own walk allocates
// one per ray), and heightfield terrain is traced by its grid march (Heightmap::Raycast)
// instead of a callback per triangle. Not for use outside the physics world.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace skirmish::platform::physics_detail {

class WorldRayTest {
public:
    // Reports every collider the segment meets to `callback`, as btCollisionWorld::rayTest
    // does: only colliders the callback's needsCollision accepts, each at its nearest crossing,
    // and none beyond the callback's closest hit so far.
    void Run(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& callback);

private:
    std::vector<const btDbvtNode*> m_stack;
};

}  // namespace skirmish::platform::physics_detail
