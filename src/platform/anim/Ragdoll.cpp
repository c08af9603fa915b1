/*
 * Gathers the rigid bodies below an object, keeps them kinematic until Activate hands them to
 * physics, and puts them to sleep together once they have nearly stopped. Awake fills the list of
 * handles that the other methods walk, so they have nothing to act on before it runs. Each walk
 * skips handles that no longer resolve. Activate starts a repeating check whose quiet time builds
 * up in m_stillFor.
 */
#include "platform/anim/Ragdoll.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <glm/geometric.hpp>

namespace skirmish::platform {
namespace {

// Each quiet check adds this same value to m_stillFor, so the timer and the count must share it.
constexpr float kSettleCheckPeriod = 0.1f;
// Mean speed of the bodies, in metres per second, under which the ragdoll counts as lying still.
constexpr float kSettledSpeed = 0.2f;
constexpr float kSettleTime = 0.5f;

}  // namespace

void Ragdoll::Awake() {
    m_bodies.clear();
    for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true)) m_bodies.emplace_back(body);
    SetKinematic(true);
    // The character's own capsule wraps its hit zones; the two must never push each other.
    for (Transform* up = GetTransform().Parent(); up; up = up->Parent()) {
        // Needs m_bodies already filled, because IgnoreCollisions finds the hit zones through it.
        for (Collider* own : up->Object().GetComponents<Collider>()) IgnoreCollisions(*own);
    }
}

std::vector<Collider*> Ragdoll::HitZones() const {
    std::vector<Collider*> zones;
    for (const Handle<Rigidbody>& body : m_bodies) {
        if (Rigidbody* rb = body.Get()) {
            if (Collider* collider = rb->Object().GetComponent<Collider>()) zones.push_back(collider);
        }
    }
    return zones;
}

void Ragdoll::SetKinematic(bool kinematic) {
    for (const Handle<Rigidbody>& body : m_bodies) {
        if (Rigidbody* rb = body.Get()) rb->SetKinematic(kinematic);
    }
}

void Ragdoll::Activate(const glm::vec3& velocity) {
    if (Animator* animator = Object().GetComponentInChildren<Animator>(true)) animator->SetEnabled(false);
    m_ragdolled = true;
    for (const Handle<Rigidbody>& body : m_bodies) {
        Rigidbody* rb = body.Get();
        if (!rb) continue;
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->SetVelocity(velocity);
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    m_stillFor = 0.0f;
    // A second Activate keeps the running watch and only restarts the still time.
    if (!m_settleWatch.Running())
        m_settleWatch = Every(kSettleCheckPeriod, kSettleCheckPeriod, [this] { WatchSettling(); });
}

void Ragdoll::WatchSettling() {
    float speeds = 0.0f;
    int moving = 0;
    bool awake = false;
    for (const Handle<Rigidbody>& body : m_bodies) {
        Rigidbody* rb = body.Get();
        // Kinematic bodies stay out of the mean, which they would distort.
        if (!rb || rb->IsKinematic()) continue;
        awake = awake || !rb->IsSleeping();
        speeds += glm::length(rb->Velocity());
        ++moving;
    }
    // Also keeps the division below from dividing by zero.
    if (!awake || moving == 0) {
        m_stillFor = 0.0f;
        return;
    }
    // One check at or above the limit starts the count again: speeds of 0.1 and 0.2 average 0.15
    // and count, 0.1 and 0.5 average 0.3 and reset it.
    m_stillFor = speeds / static_cast<float>(moving) < kSettledSpeed ? m_stillFor + kSettleCheckPeriod : 0.0f;
    // Five quiet checks of 0.1 s reach 0.5 s; the small margin absorbs float rounding, so a sixth
    // is not needed.
    if (m_stillFor < kSettleTime - 1e-4f) return;
    m_stillFor = 0.0f;
    for (const Handle<Rigidbody>& body : m_bodies) {
        if (Rigidbody* rb = body.Get()) rb->Sleep();
    }
}

void Ragdoll::IgnoreCollisions(Collider& other, bool ignore) {
    PhysicsWorld& world = GetRuntime().System<PhysicsWorld>();
    for (Collider* zone : HitZones()) world.IgnoreCollision(*zone, other, ignore);
}

}  // namespace skirmish::platform
