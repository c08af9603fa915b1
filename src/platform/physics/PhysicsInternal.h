/*
 * Carries data between the engine's types and Bullet's, and decides which colliders Bullet looks
 * at. Each Bullet object leads back to its Collider through its user pointer, and the filters here
 * all rest on that link. Query callbacks apply their filter in needsCollision, before the costly
 * shape test, and their results are turned into engine hits afterwards. Simulated pairs go through
 * a separate filter that asks the PhysicsWorld. The Bullet world itself, with the parts it points
 * to and the list of colliders waiting to be built, is held together in one struct.
 */
#pragma once
// Bullet-side helpers shared by the physics world's source files; not for use elsewhere.
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldRayTest.h"

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <set>
#include <vector>

namespace skirmish::platform::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 FromBt(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
// Component order differs: Bullet's constructor takes w last, glm's takes it first. Identity is
// (0,0,0,1) here and (1,0,0,0) in the conversion back.
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat FromBt(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// PhysicsWorld::Build stores a Collider pointer as the user pointer, which is what makes this cast
// valid. A temporary query probe has none and yields null.
inline Collider* ColliderOf(const btCollisionObject* object) {
    return object ? static_cast<Collider*>(object->getUserPointer()) : nullptr;
}
inline Collider* ColliderOf(const btBroadphaseProxy* proxy) {
    return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Compares each axis on its own: a difference of 0.000009 on all three still counts as near,
// 0.00002 on one does not. NaN compares false and so counts as moved.
inline bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f)));
}

// Which colliders a query sees.
struct QueryFilter {
    std::uint32_t layerMask;
    QueryTriggers triggers;
    bool Accept(const Collider* collider) const {
        if (!collider) return false;
        if (collider->IsTrigger() && triggers == QueryTriggers::Ignore) return false;
        // Reads the object's current layer, whereas pair filtering uses the layer recorded when
        // the collider was built. A mask of zero accepts nothing.
        return (LayerBit(collider->Object().Layer()) & layerMask) != 0;
    }
};

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    // Overriding this replaces Bullet's own group and mask test, so the filter alone decides.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(ColliderOf(proxy)); }
    QueryFilter filter;
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
    AllRays(const btVector3& from, const btVector3& to, QueryFilter f)
        : AllHitsRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(ColliderOf(proxy)); }
    QueryFilter filter;
};

// Takes a function and not a QueryFilter because character sweeps also depend on the layer matrix
// and on ignored pairs, which a layer mask cannot express.
struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, std::function<bool(const Collider*)> accept)
        : ClosestConvexResultCallback(from, to), accept(std::move(accept)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(ColliderOf(proxy)); }
    std::function<bool(const Collider*)> accept;
};

// Collects serials, not pointers: the set drops repeated contacts and iterates in serial order,
// which keeps results independent of memory addresses.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
    explicit ContactCollector(std::function<bool(const Collider*)> accept) : accept(std::move(accept)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(ColliderOf(proxy)); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() > 0.0f) return 0;
        // Bullet may pass the tested object on either side, so both are looked at. The tested
        // collider is dropped by the comparison with self, and a bare probe by having no collider.
        for (const btCollisionObjectWrapper* side : {a, b}) {
            Collider* collider = ColliderOf(side->getCollisionObject());
            if (collider && collider != self) found.insert(collider->Serial());
        }
        return 0;
    }
    std::function<bool(const Collider*)> accept;
    const Collider* self = nullptr;
    std::set<std::uint64_t> found;
};

inline RaycastHit MakeHit(const btVector3& point, const btVector3& normal, float distance,
                          const btCollisionObject* object) {
    RaycastHit hit;
    hit.point = FromBt(point);
    const glm::vec3 n = FromBt(normal);
    // A zero normal cannot be normalized without producing NaN, so straight up stands in for it.
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
    hit.distance = distance;
    hit.collider = ColliderOf(object);
    return hit;
}

}  // namespace skirmish::platform::physics_detail

namespace skirmish::platform {

// Decides which bodies Bullet pairs up at all, so filtered pairs cost nothing.
struct PairFilter : btOverlapFilterCallback {
    // Has to be set before the first body is added, as the callback follows it unchecked.
    const PhysicsWorld* owner = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const Collider* ca = physics_detail::ColliderOf(a);
        const Collider* cb = physics_detail::ColliderOf(b);
        return ca && cb && owner->PairAllowed(*ca, *cb);
    }
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Takes pointers to the four members above, so they must be declared first: they are then
    // built before the world and destroyed after it.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Colliders marked dirty and waiting for BuildPending. The pointers are raw, so Unregister has
    // to remove a collider from here too.
    std::vector<Collider*> pending;
    physics_detail::WorldRayTest rays;
};

}  // namespace skirmish::platform
