// Hit zones: the kinematic bodies on animated bones. Every character's bones move every
// frame, but only what comes near a zone needs it where its bone is: a ray, a sweep, a
// trigger, a body moving under physics. So zones are placed a character at a time, when
// something comes near that character, at most once per pose change.
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <unordered_map>

namespace skirmish::platform {

using namespace physics_detail;

namespace {

// How much further than at its last placing a character may reach before it is placed again:
// a limb's swing, a crouch coming up.
constexpr float kReachSlack = 1.0f;

// The bone whose body carries the others: the top of the chain of rigid bodies above `zone`.
const Transform* TopBody(const Collider& zone) {
    const Transform* top = &zone.GetTransform();
    while (top->Parent() && top->Parent()->Object().GetComponent<Rigidbody>()) top = top->Parent();
    return top;
}

// Distance from `point` to the segment from `a` to `b`.
float DistanceToSegment(const glm::vec3& point, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0.0f ? std::clamp(glm::dot(point - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(point, a + ab * t);
}

}  // namespace

bool PhysicsWorld::IsHitZone(const Collider& collider) {
    return collider.m_hitZone;
}

void PhysicsWorld::ZonesChanged() {
    m_zoneGroupsDirty = true;
}

void PhysicsWorld::NewPoseEpoch() {
    ++m_poseEpoch;
}

void PhysicsWorld::RegroupZones() {
    if (!m_zoneGroupsDirty) return;
    m_zoneGroupsDirty = false;
    m_zoneGroups.clear();
    std::unordered_map<const Transform*, std::size_t> byTop;
    for (Collider* collider : m_colliders) {
        if (!IsHitZone(*collider)) continue;
        const Transform* top = TopBody(*collider);
        auto [it, added] = byTop.emplace(top, m_zoneGroups.size());
        if (added) m_zoneGroups.emplace_back();
        ZoneGroup& group = m_zoneGroups[it->second];
        group.zones.push_back(collider);
        if (!group.anchor || &collider->GetTransform() == top) group.anchor = collider;
    }
}

void PhysicsWorld::PlaceZones(ZoneGroup& group) {
    for (Collider* zone : group.zones) PushPose(*zone, false);
    group.placedAnchor = group.anchorNow = group.anchor->GetTransform().Position();
    group.anchorEpoch = m_poseEpoch;
    float reach = 0.0f;
    for (Collider* zone : group.zones) {
        const btBroadphaseProxy* proxy = zone->m_body ? zone->m_body->getBroadphaseHandle() : nullptr;
        if (!proxy) continue;
        const glm::vec3 lo = FromBt(proxy->m_aabbMin), hi = FromBt(proxy->m_aabbMax);
        reach = std::max(reach,
                         glm::distance((lo + hi) * 0.5f, group.placedAnchor) + glm::distance(lo, hi) * 0.5f);
    }
    group.reach = reach + kReachSlack;
    group.placedEpoch = m_poseEpoch;
}

template <typename Near>
void PhysicsWorld::PlaceZonesWhere(Near near) {
    RegroupZones();
    for (ZoneGroup& group : m_zoneGroups) {
        if (group.placedEpoch == m_poseEpoch) continue;
        // Many queries follow one pose change: the anchor is looked up once per change. Within
        // one it moves far less than the reach leaves room for.
        if (group.anchorEpoch != m_poseEpoch) {
            group.anchorNow = group.anchor->GetTransform().Position();
            group.anchorEpoch = m_poseEpoch;
        }
        // A group not yet placed has no known reach. Where a character was matters as much as
        // where it is: its zones are still there.
        if (group.placedEpoch == 0 || near(group.placedAnchor, group.reach) ||
            near(group.anchorNow, group.reach))
            PlaceZones(group);
    }
    // Placing may find a zone rescaled, which rebuilds it.
    BuildPending();
}

void PhysicsWorld::PlaceZonesNearSegment(const glm::vec3& from, const glm::vec3& to, float radius) {
    PlaceZonesWhere([&](const glm::vec3& centre, float reach) {
        return DistanceToSegment(centre, from, to) <= reach + radius;
    });
}

void PhysicsWorld::PlaceZonesNearBox(const glm::vec3& lo, const glm::vec3& hi) {
    PlaceZonesWhere([&](const glm::vec3& centre, float reach) {
        return glm::distance(glm::clamp(centre, lo, hi), centre) <= reach;
    });
}

void PhysicsWorld::Synchronize() {
    BuildPending();
    PlaceZonesWhere([](const glm::vec3&, float) { return true; });
}

void PhysicsWorld::Synchronize(const glm::vec3& centre, float radius) {
    PrepareRegion(centre, centre, radius);
}

void PhysicsWorld::PrepareRegion(const glm::vec3& from, const glm::vec3& to, float radius) {
    BuildPending();
    PlaceZonesNearSegment(from, to, radius);
}

void PhysicsWorld::PlaceZonesNearMovingBodies(float dt) {
    for (Collider* collider : m_colliders) {
        if (!collider->m_dynamic || !collider->m_inWorld || !collider->m_body->isActive()) continue;
        const btBroadphaseProxy* proxy = collider->m_body->getBroadphaseHandle();
        const auto* body = btRigidBody::upcast(collider->m_body.get());
        // Whatever the body can cover in this step.
        const float travel = (body ? body->getLinearVelocity().length() * dt : 0.0f) + 0.1f;
        PlaceZonesNearBox(FromBt(proxy->m_aabbMin) - travel, FromBt(proxy->m_aabbMax) + travel);
    }
}

}  // namespace skirmish::platform
