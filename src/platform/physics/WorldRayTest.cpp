#include "platform/physics/WorldRayTest.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/TerrainCollider.h"

namespace skirmish::platform::physics_detail {
namespace {

// The segment against a terrain collider's heights, in the frame Bullet places its shape in.
void TestTerrain(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback) {
    // Heightfield shapes are built by terrain colliders alone.
    const auto* terrain = static_cast<const TerrainCollider*>(ColliderOf(&object));
    if (!terrain) return;
    const btTransform& pose = object.getWorldTransform();
    const glm::vec3 corner = terrain->ShapeOffset(glm::vec3(1.0f));
    auto hit =
        terrain->Heights().Raycast(FromBt(pose.invXform(from)) + corner, FromBt(pose.invXform(to)) + corner);
    if (!hit || !(hit->fraction < callback.m_closestHitFraction)) return;
    btCollisionWorld::LocalRayResult result(&object, nullptr, pose.getBasis() * ToBt(hit->normal),
                                            hit->fraction);
    callback.addSingleResult(result, true);
}

// The segment with what Bullet's box tests need, computed once per ray.
struct Segment {
    Segment(const btVector3& from, const btVector3& to)
        : from(from),
          to(to),
          fromPose(btQuaternion::getIdentity(), from),
          toPose(btQuaternion::getIdentity(), to) {
        lo = from;
        lo.setMin(to);
        hi = from;
        hi.setMax(to);
        length = (to - from).length();
        const btVector3 direction = (to - from) / length;
        for (int axis = 0; axis < 3; ++axis) {
            inverse[axis] = direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
            signs[axis] = inverse[axis] < 0.0f;
        }
    }
    // Whether the segment's own box meets the node's: cheap, and enough to prune the tree.
    bool NearBox(const btDbvtNode& node) const {
        const btVector3& mi = node.volume.Mins();
        const btVector3& mx = node.volume.Maxs();
        // One branch per node: the outcome is hard to predict, so the tests are not short-circuited.
        return (lo.x() <= mx.x()) & (hi.x() >= mi.x()) & (lo.y() <= mx.y()) & (hi.y() >= mi.y()) &
               (lo.z() <= mx.z()) & (hi.z() >= mi.z());
    }
    // Whether the segment itself passes through the node's box.
    bool CrossesBox(const btDbvtNode& node) const {
        const btVector3 bounds[2] = {node.volume.Mins(), node.volume.Maxs()};
        btScalar t = 1.0f;
        return btRayAabb2(from, inverse, signs, bounds, t, 0.0f, length);
    }

    btVector3 from, to, lo, hi;
    btTransform fromPose, toPose;
    btVector3 inverse;
    unsigned int signs[3];
    btScalar length;
};

void TestLeaf(const btDbvtNode& leaf, const Segment& segment, btCollisionWorld::RayResultCallback& callback) {
    if (!segment.CrossesBox(leaf)) return;
    auto* object =
        static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf.data)->m_clientObject);
    if (!callback.needsCollision(object->getBroadphaseHandle())) return;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        TestTerrain(*object, segment.from, segment.to, callback);
    else
        btCollisionWorld::rayTestSingle(segment.fromPose, segment.toPose, object, shape,
                                        object->getWorldTransform(), callback);
}

}  // namespace

void WorldRayTest::Run(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& callback) {
    if (!((to - from).length2() > 0.0f)) return;
    const Segment segment(from, to);
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root || !segment.NearBox(*tree.m_root)) continue;
        // Nodes go on the stack only once their box passed, so both children of a node are
        // tested together rather than each after a trip through the stack.
        m_stack.clear();
        m_stack.push_back(tree.m_root);
        while (!m_stack.empty() && callback.m_closestHitFraction > 0.0f) {
            const btDbvtNode* node = m_stack.back();
            m_stack.pop_back();
            if (node->isleaf()) {
                TestLeaf(*node, segment, callback);
                continue;
            }
            const btDbvtNode* first = node->childs[0];
            const btDbvtNode* second = node->childs[1];
            const bool nearFirst = segment.NearBox(*first), nearSecond = segment.NearBox(*second);
            if (nearFirst) m_stack.push_back(first);
            if (nearSecond) m_stack.push_back(second);
        }
    }
}

}  // namespace skirmish::platform::physics_detail
