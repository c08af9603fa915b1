/*
 * Keeps the settings colliders share and ties a collider's life to the physics world: enabling
 * registers it, while disabling, destroying or deleting takes it out. Changes to the centre or
 * trigger state go through MarkDirty, whereas bounciness and friction are written straight to an
 * existing body.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace skirmish::platform {

Collider::Collider() = default;

Collider::~Collider() {
    if (m_world) m_world->Unregister(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    MarkDirty();
}

void Collider::SetCenter(const glm::vec3& center) {
    m_center = center;
    MarkDirty();
}

void Collider::SetBounciness(float bounciness) {
    m_bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    if (m_body) m_body->setRestitution(m_bounciness);
}

void Collider::SetFriction(float friction) {
    m_friction = std::max(friction, 0.0f);
    if (m_body) m_body->setFriction(m_friction);
}

// A disabled body counts as none, so IsStaticGeometry can change when the body is switched on or
// off.
Rigidbody* Collider::AttachedRigidbody() const {
    Rigidbody* body = Object().GetComponent<Rigidbody>();
    return body && body->IsActiveAndEnabled() ? body : nullptr;
}

bool Collider::IsStaticGeometry() const {
    // AsController is not const, hence the cast. CharacterController returns itself there, so it
    // never counts as static.
    return !m_isTrigger && !const_cast<Collider*>(this)->AsController() && !AttachedRigidbody();
}

void Collider::ReadFields(FieldReader& fields) {
    fields.Read("isTrigger", m_isTrigger);
    fields.Read("center", m_center);
    fields.Read("bounciness", m_bounciness);
    fields.Read("friction", m_friction);
    // Loaded values out of range are reported, whereas the setters clamp them.
    if (m_bounciness < 0.0f || m_bounciness > 1.0f) fields.Fail("bounciness", "expected a value in [0, 1]");
    if (m_friction < 0.0f) fields.Fail("friction", "the friction may not be negative");
}

void Collider::OnEnable() {
    GetRuntime().System<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (m_world) m_world->Unregister(*this);
}

void Collider::OnDestroy() {
    if (m_world) m_world->Unregister(*this);
    // Unlike OnEnable, this allows for there being no physics world.
    if (auto* world = GetRuntime().FindSystem<PhysicsWorld>()) world->Forget(*this);
}

void Collider::MarkDirty() {
    // The flag is set even when no world is attached.
    m_dirty = true;
    if (m_world) m_world->MarkDirty(*this);
}

}  // namespace skirmish::platform
