/*
 * Holds a body's motion settings and passes velocities, forces and torques to a Bullet body that
 * is present only while attached. Without one, velocities are read from stored copies and pushes
 * add up in pending sums. Changing mass, gravity use or the kinematic flag marks the object's
 * collider dirty in PhysicsWorld instead of altering the Bullet body here. Detaching saves the
 * velocities and attaching restores them to a non-kinematic body, so motion can survive a rebuild.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace skirmish::platform {
namespace {

btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
glm::vec3 FromBt(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}

}  // namespace

void Rigidbody::SetMass(float mass) {
    // Bullet treats a mass of zero as a static body, so non-positive values become a tiny positive
    // mass.
    m_mass = mass > 0.0f ? mass : 0.001f;
    RebuildBody();
}

void Rigidbody::SetKinematic(bool kinematic) {
    // An unchanged value returns early, which spares the body a needless rebuild.
    if (m_isKinematic == kinematic) return;
    m_isKinematic = kinematic;
    RebuildBody();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (m_useGravity == useGravity) return;
    m_useGravity = useGravity;
    RebuildBody();
}

glm::vec3 Rigidbody::Velocity() const {
    return m_body ? FromBt(m_body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    // Stored even when no body is attached, so that Attach can hand it over later.
    m_velocity = velocity;
    if (!m_body) return;
    m_body->setLinearVelocity(ToBt(velocity));
    // A sleeping body is not moved by the simulation, so it must be woken for the new velocity to
    // show.
    m_body->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return m_body ? FromBt(m_body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    m_angularVelocity = velocity;
    if (!m_body) return;
    m_body->setAngularVelocity(ToBt(velocity));
    m_body->activate(true);
}

// Four modes reduce to two sums: forces, which act over the step, and impulses, which change
// velocity at once. The mass-independent modes multiply by mass to cancel Bullet's division: an
// acceleration of 3 on mass 2 is stored as a force of 6.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            m_pendingForce += force;
            break;
        case ForceMode::Acceleration:
            m_pendingForce += force * m_mass;
            break;
        case ForceMode::Impulse:
            m_pendingImpulse += force;
            break;
        case ForceMode::VelocityChange:
            m_pendingImpulse += force * m_mass;
            break;
    }
    ApplyPending();
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    AddForce(force, mode);
    // The off-centre part of a push turns the body.
    const glm::vec3 centre = m_body ? FromBt(m_body->getCenterOfMassPosition()) : GetTransform().Position();
    // Both the position and the force are in world space. A force of (0, 10, 0) applied 2 units
    // along X from the centre gives a torque of (0, 0, 20); a push through the centre gives none.
    const glm::vec3 torque = glm::cross(position - centre, force);
    AddTorque(torque, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            m_pendingTorque += torque;
            break;
        case ForceMode::Acceleration:
            m_pendingTorque += torque * m_mass;
            break;
        case ForceMode::Impulse:
            m_pendingTorqueImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            m_pendingTorqueImpulse += torque * m_mass;
            break;
    }
    ApplyPending();
}

void Rigidbody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    // AddTorque works in world axes, so the object's local torque is rotated first.
    AddTorque(GetTransform().TransformDirection(torque), mode);
}

bool Rigidbody::IsSleeping() const {
    return m_body && !m_body->isActive();
}

void Rigidbody::WakeUp() {
    if (m_body) m_body->activate(true);
}

void Rigidbody::Sleep() {
    m_velocity = m_angularVelocity = glm::vec3(0.0f);
    // With no body or a kinematic one, only the stored velocities are cleared.
    if (!m_body || m_isKinematic) return;
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    // The velocities are zeroed before this, so a later wake does not resume the old motion.
    m_body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::ReadFields(FieldReader& fields) {
    fields.Read("mass", m_mass);
    fields.Read("drag", m_drag);
    fields.Read("angularDrag", m_angularDrag);
    fields.Read("useGravity", m_useGravity);
    fields.Read("isKinematic", m_isKinematic);
    fields.Read("velocity", m_velocity);
    if (m_mass <= 0.0f) fields.Fail("mass", "the mass must be positive");
    if (m_drag < 0.0f) fields.Fail("drag", "the drag may not be negative");
    if (m_angularDrag < 0.0f) fields.Fail("angularDrag", "the drag may not be negative");
}

void Rigidbody::OnEnable() {
    RebuildBody();
}

void Rigidbody::OnDisable() {
    if (m_body) {
        // Copied while the body is still attached, before the rebuild is requested.
        m_velocity = FromBt(m_body->getLinearVelocity());
        m_angularVelocity = FromBt(m_body->getAngularVelocity());
    }
    RebuildBody();
}

// Null detaches and saves the live velocities. Passing a new body straight over an old one skips
// that save and applies the stored values, so detach first to carry motion across.
void Rigidbody::Attach(btRigidBody* body) {
    if (m_body && !body) {
        m_velocity = FromBt(m_body->getLinearVelocity());
        m_angularVelocity = FromBt(m_body->getAngularVelocity());
    }
    m_body = body;
    if (!m_body) return;
    m_body->setDamping(m_drag, m_angularDrag);
    if (!m_isKinematic) {
        m_body->setLinearVelocity(ToBt(m_velocity));
        m_body->setAngularVelocity(ToBt(m_angularVelocity));
    }
    // Pushes made before the body existed reach it here.
    ApplyPending();
}

// Only requests the rebuild. Without a collider or a physics world nothing is marked, but the
// changed settings stay in the fields.
void Rigidbody::RebuildBody() {
    if (Collider* collider = Object().GetComponent<Collider>()) {
        if (PhysicsWorld* world = GetRuntime().FindSystem<PhysicsWorld>()) world->MarkDirty(*collider);
    }
}

void Rigidbody::ApplyPending() {
    // Returning here keeps the sums, so they wait for a later call with a non-kinematic body.
    if (!m_body || m_isKinematic) return;
    const bool any = m_pendingForce != glm::vec3(0.0f) || m_pendingImpulse != glm::vec3(0.0f) ||
                     m_pendingTorque != glm::vec3(0.0f) || m_pendingTorqueImpulse != glm::vec3(0.0f);
    // Without this check, every Attach would wake its body even with nothing to apply.
    if (!any) return;
    m_body->applyCentralForce(ToBt(m_pendingForce));
    m_body->applyCentralImpulse(ToBt(m_pendingImpulse));
    m_body->applyTorque(ToBt(m_pendingTorque));
    m_body->applyTorqueImpulse(ToBt(m_pendingTorqueImpulse));
    m_body->activate(true);
    // Bullet has taken the pushes by now; leaving the sums would apply them again on the next
    // call.
    m_pendingForce = m_pendingImpulse = m_pendingTorque = m_pendingTorqueImpulse = glm::vec3(0.0f);
}

}  // namespace skirmish::platform
