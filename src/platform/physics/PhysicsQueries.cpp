// Ray, sweep and overlap queries of the physics world.
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace skirmish::platform {

using namespace physics_detail;

namespace {

// Guards the normalize calls in the queries: a near-zero direction would give NaN, and an infinite
// length an endless end point. A NaN distance fails the first comparison. Callers answer a refused
// ray with an empty result.
bool UsableRay(const glm::vec3& direction, float maxDistance) {
    return maxDistance > 0.0f && std::isfinite(maxDistance) && glm::length(direction) > 1e-6f;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                QueryTriggers triggers) {
    if (!UsableRay(direction, maxDistance)) return std::nullopt;
    const glm::vec3 end = origin + glm::normalize(direction) * maxDistance;
    // Has to come before the test and cover the same segment: PushPoses skips hit zones, so one
    // could otherwise still stand where an earlier step left it.
    PrepareRegion(origin, end, 0.0f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(end);
    ClosestRay callback(from, to, QueryFilter{layerMask, triggers});
    m_bullet->rays.Run(m_bullet->broadphase, from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    // The fraction is a share of the whole ray, and the direction was normalized, so the product
    // is a world distance. With direction (0,0,2) and a maximum of 10, a fraction of 0.25 means
    // 2.5.
    return MakeHit(callback.m_hitPointWorld, callback.m_hitNormalWorld,
                   callback.m_closestHitFraction * maxDistance, callback.m_collisionObject);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    if (!UsableRay(direction, maxDistance)) return hits;
    const glm::vec3 end = origin + glm::normalize(direction) * maxDistance;
    PrepareRegion(origin, end, 0.0f);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(end);
    AllRays callback(from, to, QueryFilter{layerMask, triggers});
    m_bullet->rays.Run(m_bullet->broadphase, from, to, callback);
    // Meshes report each triangle crossed; keep the nearest per collider.
    std::map<const Collider*, RaycastHit> nearest;
    // Bullet's result arrays run in parallel: index i is the same hit in each of them.
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i) {
        RaycastHit hit = MakeHit(callback.m_hitPointWorld[i], callback.m_hitNormalWorld[i],
                                 callback.m_hitFractions[i] * maxDistance, callback.m_collisionObjects[i]);
        if (!hit.collider) continue;
        // emplace leaves an existing entry alone and returns it, so the next line replaces it only
        // for a nearer hit. A mesh crossed at 7 and then at 4 ends up with 4, as it would in the
        // other order.
        auto [it, inserted] = nearest.emplace(hit.collider, hit);
        if (!inserted && hit.distance < it->second.distance) it->second = hit;
    }
    for (const auto& [collider, hit] : nearest) hits.push_back(hit);
    // The map is ordered by address, which can differ from run to run. Sorting by distance, with
    // the serial to settle ties, gives a repeatable order.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->Serial() < b.collider->Serial();
    });
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const glm::vec3& start, const glm::vec3& end,
                                                 std::uint32_t layerMask, QueryTriggers triggers) {
    // The direction may keep its full length because Raycast normalizes it. When both ends
    // coincide the length is zero and the result is no hit.
    return Raycast(start, end - start, glm::length(end - start), layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   std::uint32_t layerMask, QueryTriggers triggers) {
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!UsableRay(direction, maxDistance) || !(radius > 0.0f)) return std::nullopt;
    const glm::vec3 end = origin + glm::normalize(direction) * maxDistance;
    // Widened by the radius, since the sphere can touch things that its centre line misses.
    PrepareRegion(origin, end, radius);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(end));
    const QueryFilter filter{layerMask, triggers};
    ClosestSweep callback(from.getOrigin(), to.getOrigin(),
                          [filter](const Collider* c) { return filter.Accept(c); });
    m_bullet->world.convexSweepTest(&sphere, from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    // The distance is how far the centre travels, not how far away the touched point is. A sphere
    // of radius 0.5 cast at a wall 10 away stops after about 9.5; with a maximum of 20 that is a
    // fraction of 0.475.
    return MakeHit(callback.m_hitPointWorld, callback.m_hitNormalWorld,
                   callback.m_closestHitFraction * maxDistance, callback.m_hitCollisionObject);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   std::uint32_t layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f)) return out;
    PrepareRegion(center, center, radius);
    btSphereShape sphere(radius);
    // A probe that lives only for this call and is never added to the world. It has no user
    // pointer, so the collector does not report it as a collider.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    const QueryFilter filter{layerMask, triggers};
    ContactCollector collector([filter](const Collider* c) { return filter.Accept(c); });
    m_bullet->world.contactTest(&probe, collector);
    // Results come out in serial order, each collider once however many contacts it had.
    for (std::uint64_t serial : collector.found) {
        if (Collider* collider = FindBySerial(serial)) out.push_back(collider);
    }
    return out;
}

// Shared by the controller's sweep, ray and penetration test, so that all three agree on what
// blocks it. The returned function refers to the controller and to this world and must not outlive
// either, while the controller's layer is copied when the filter is made.
std::function<bool(const Collider*)> PhysicsWorld::ControllerFilter(
    const CharacterController& controller) const {
    const int layer = controller.Object().Layer();
    return [this, &controller, layer](const Collider* other) {
        return other && other != &controller && !other->IsTrigger() &&
               LayersCollide(layer, other->m_builtLayer) && !IsIgnored(controller, *other);
    };
}

// Moves the shape without turning it and reports the first obstacle. The fraction is a share of
// the motion: 0.25 of a 0.4 move leaves 0.1 free. Unlike Raycast it does not call PrepareRegion,
// so hit zones are met where they were last placed.
std::optional<PhysicsWorld::SweepHit> PhysicsWorld::SweepController(const CharacterController& controller,
                                                                    const btConvexShape& shape,
                                                                    const glm::vec3& from,
                                                                    const glm::vec3& motion) const {
    // A motion this short has no useful direction to sweep along and counts as unobstructed.
    if (glm::length(motion) < 1e-7f) return std::nullopt;
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(from + motion));
    ClosestSweep callback(start.getOrigin(), end.getOrigin(), ControllerFilter(controller));
    m_bullet->world.convexSweepTest(&shape, start, end, callback);
    if (!callback.hasHit()) return std::nullopt;
    SweepHit hit;
    hit.fraction = callback.m_closestHitFraction;
    hit.normal = glm::normalize(FromBt(callback.m_hitNormalWorld));
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.collider = ColliderOf(callback.m_hitCollisionObject);
    return hit;
}

std::optional<PhysicsWorld::SweepHit> PhysicsWorld::ControllerRay(const CharacterController& controller,
                                                                  const glm::vec3& from,
                                                                  const glm::vec3& to) const {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        std::function<bool(const Collider*)> accept;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(ColliderOf(proxy)); }
    } callback(ToBt(from), ToBt(to));
    // Must be set before the ray runs, because needsCollision calls it and an empty std::function
    // throws.
    callback.accept = ControllerFilter(controller);
    m_bullet->world.rayTest(ToBt(from), ToBt(to), callback);
    if (!callback.hasHit()) return std::nullopt;
    SweepHit hit;
    hit.fraction = callback.m_closestHitFraction;
    hit.normal = glm::normalize(FromBt(callback.m_hitNormalWorld));
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.collider = ColliderOf(callback.m_collisionObject);
    return hit;
}

// Adds up the push that would bring the shape out of what it overlaps at this position. It moves
// nothing itself, and the result is zero when nothing overlaps.
glm::vec3 PhysicsWorld::ControllerPenetration(const CharacterController& controller,
                                              const btConvexShape& shape, const glm::vec3& position) const {
    struct Callback : btCollisionWorld::ContactResultCallback {
        std::function<bool(const Collider*)> accept;
        const btCollisionObject* probe = nullptr;
        glm::vec3 push{0.0f};
        bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(ColliderOf(proxy)); }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet gives overlap as a negative distance, so -0.1 becomes a depth of 0.1. Shapes
            // that merely touch need no push.
            const float depth = -point.getDistance();
            if (depth <= 0.0f) return 0;
            // The normal points from the second object to the first: out of the other one.
            glm::vec3 out = FromBt(point.m_normalWorldOnB);
            // If the probe is the second object, the normal points into the obstacle and has to be
            // turned round.
            if (a->getCollisionObject() != probe) out = -out;
            if (glm::dot(out, out) < 1e-12f) return 0;
            out = glm::normalize(out);
            // Contacts of one surface share a direction: count what this one still needs.
            const float missing = depth - glm::dot(push, out);
            // Only the part not yet covered along this direction is added. Floor contacts 0.1 and
            // 0.15 deep give 0.1, then 0.05 more, so 0.15 in all and not 0.25. A wall at right
            // angles to that push has no share in it and is added in full.
            if (missing > 0.0f) push += out * missing;
            return 0;
        }
    } callback;
    callback.accept = ControllerFilter(controller);
    btCollisionObject probe;
    // Bullet's setter wants a non-const shape; the cast lets callers pass theirs as const, and the
    // probe holding it is gone when this call returns.
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    // Needed before the test runs: the callback compares against it to learn which side of a
    // contact the controller is on.
    callback.probe = &probe;
    m_bullet->world.contactTest(&probe, callback);
    return callback.push;
}

}  // namespace skirmish::platform
