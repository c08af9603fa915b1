// Trigger and collision events of the physics world, gathered after each step and then
// delivered, so a handler may move, disable or destroy anything without upsetting the scan.
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace skirmish::platform {

using namespace physics_detail;

namespace {

// Collisions have an enter kind only: a lasting contact is reported once, while triggers also
// report each further step and the exit.
enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

// One event for one receiver. Both sides are held as handles because an earlier handler in the
// same batch may have destroyed either collider by the time this one is delivered.
struct PendingEvent {
    EventKind kind;
    Handle<Collider> self;
    Handle<Collider> other;
    Collision collision;
};

void Deliver(const PendingEvent& event) {
    Collider* self = event.self.Get();
    Collider* other = event.other.Get();
    if (!self || !other) return;
    // The listeners are gathered as handles before any is called, since a handler that adds or
    // removes components would upset a loop running over the object's own list.
    std::vector<Handle<Component>> receivers;
    for (const auto& component : self->Object().Components()) {
        if (dynamic_cast<PhysicsListener*>(component.get())) receivers.emplace_back(component.get());
    }
    for (const Handle<Component>& handle : receivers) {
        Component* component = handle.Get();
        // Checked anew for each receiver: the listener before it may have disabled or destroyed
        // this component, or destroyed the other collider that is about to be passed by reference.
        if (!component || !component->IsActiveAndEnabled() || !event.other.Get()) continue;
        auto* listener = dynamic_cast<PhysicsListener*>(component);
        // A standard exception thrown by one listener is logged here, so the remaining receivers
        // and events still get their turn.
        try {
            switch (event.kind) {
                case EventKind::TriggerEnter:
                    listener->OnTriggerEnter(*other);
                    break;
                case EventKind::TriggerStay:
                    listener->OnTriggerStay(*other);
                    break;
                case EventKind::TriggerExit:
                    listener->OnTriggerExit(*other);
                    break;
                case EventKind::CollisionEnter:
                    listener->OnCollisionEnter(event.collision);
                    break;
            }
        } catch (const std::exception& e) {
            LogError("{} on \"{}\" failed in a physics event: {}", component->TypeName(),
                     component->Object().Name(), e.what());
        }
    }
}

// Colliders without a btRigidBody, such as the map and character controllers, count as standing
// still, even when a controller is being moved.
glm::vec3 VelocityOf(const Collider& collider) {
    if (auto* body = btRigidBody::upcast(collider.Body())) return FromBt(body->getLinearVelocity());
    return glm::vec3(0.0f);
}

}  // namespace

void PhysicsWorld::DeliverTriggerEvents() {
    std::set<PairKey> now;
    for (Collider* trigger : m_colliders) {
        if (!trigger->IsTrigger() || !trigger->m_inWorld) continue;
        // Triggers notice moving things only: bodies and characters, not the map.
        ContactCollector collector([this, trigger](const Collider* other) {
            return other && other != trigger && !other->IsTrigger() && !other->IsStaticGeometry() &&
                   LayersCollide(trigger->m_builtLayer, other->m_builtLayer) && !IsIgnored(*trigger, *other);
        });
        collector.self = trigger;
        // Hit zones are moved lazily, so those near the trigger's broadphase bounds are placed
        // first; otherwise the contact test could meet them at an old pose.
        const btBroadphaseProxy* proxy = trigger->m_body->getBroadphaseHandle();
        PlaceZonesNearBox(FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax));
        m_bullet->world.contactTest(trigger->m_body.get(), collector);
        // The key is ordered by role, trigger first, and not by serial as KeyOf does; the lambda
        // below relies on that to tell the two apart. Several contacts with one collider collapse
        // into one pair.
        for (std::uint64_t other : collector.found) now.insert({trigger->Serial(), other});
    }
    std::vector<PendingEvent> events;
    auto add = [&](EventKind kind, const PairKey& key) {
        Collider* trigger = FindBySerial(key.first);
        Collider* other = FindBySerial(key.second);
        if (!trigger || !other) return;
        // Both sides hear of it: the trigger names what entered, the body names the trigger.
        events.push_back({kind, Handle<Collider>(trigger), Handle<Collider>(other), {}});
        events.push_back({kind, Handle<Collider>(other), Handle<Collider>(trigger), {}});
    };
    // With {5,9} known from the last step and {5,9}, {5,12} found now, 9 gets a stay and 12 an
    // enter. If only {5,12} were found, 9 would get an exit. Exits are queued ahead of the rest.
    for (const PairKey& key : m_triggerPairs) {
        if (!now.contains(key)) add(EventKind::TriggerExit, key);
    }
    for (const PairKey& key : now)
        add(m_triggerPairs.contains(key) ? EventKind::TriggerStay : EventKind::TriggerEnter, key);
    // Stored before delivery, so that when a handler unregisters a collider, Unregister strips its
    // pairs from the new set and not from one about to be overwritten.
    m_triggerPairs = std::move(now);
    for (const PendingEvent& event : events) Deliver(event);
}

void PhysicsWorld::DeliverCollisionEvents() {
    std::set<PairKey> now;
    std::vector<PendingEvent> events;
    btCollisionDispatcher& dispatcher = m_bullet->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        int deepest = -1;
        for (int p = 0; p < count; ++p) {
            // Bullet keeps contact points for shapes that are close but still apart. Distance is
            // negative in overlap, so of 0.01, -0.02 and -0.05 the first is skipped and the last
            // becomes the deepest.
            if (manifold->getContactPoint(p).getDistance() > 0.0f) continue;
            if (deepest < 0 || manifold->getContactPoint(p).getDistance() <
                                   manifold->getContactPoint(deepest).getDistance()) {
                deepest = p;
            }
        }
        if (deepest < 0) continue;
        Collider* a = ColliderOf(manifold->getBody0());
        Collider* b = ColliderOf(manifold->getBody1());
        if (!a || !b) continue;
        const PairKey key = KeyOf(*a, *b);
        now.insert(key);
        // A pair already touching after the previous step is recorded above but raises no event.
        // Once it parts it drops out of the set, and its next touch counts as an enter again.
        if (m_contactPairs.contains(key)) continue;
        const btManifoldPoint& point = manifold->getContactPoint(deepest);
        const glm::vec3 normalOnB = FromBt(point.m_normalWorldOnB);
        const glm::vec3 relative = VelocityOf(*a) - VelocityOf(*b);
        // Each side gets the contact from its own view: the normal points towards the receiver and
        // the velocity is the receiver's minus the other's. If A falls at (0,-5,0) onto a still B,
        // A gets (0,-5,0) and B gets (0,5,0).
        Collision forA{b, {FromBt(point.getPositionWorldOnB()), normalOnB}, relative};
        Collision forB{a, {FromBt(point.getPositionWorldOnA()), -normalOnB}, -relative};
        events.push_back({EventKind::CollisionEnter, Handle<Collider>(a), Handle<Collider>(b), forA});
        events.push_back({EventKind::CollisionEnter, Handle<Collider>(b), Handle<Collider>(a), forB});
    }
    m_contactPairs = std::move(now);
    // Manifolds come in Bullet's order; deliver in a stable one.
    std::stable_sort(events.begin(), events.end(), [](const PendingEvent& x, const PendingEvent& y) {
        // The handles are dereferenced unchecked, so the sort has to come before the first
        // delivery. Both events of a pair have the same key, and the stable sort keeps them in the
        // order they were queued.
        const auto kx = KeyOf(*x.self.Get(), *x.other.Get());
        const auto ky = KeyOf(*y.self.Get(), *y.other.Get());
        return kx < ky;
    });
    for (const PendingEvent& event : events) {
        PendingEvent copy = event;
        if (copy.collision.collider && copy.other.Get()) copy.collision.collider = copy.other.Get();
        Deliver(copy);
    }
}

}  // namespace skirmish::platform
