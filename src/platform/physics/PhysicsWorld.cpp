#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace skirmish::platform {

using namespace physics_detail;

namespace {

constexpr int kJointSolverIterations = 15;
// How far past its shape a hit zone's broadphase bounds reach, in metres: a zone moving with
// its bone stays inside them for several steps, and until it leaves them the broadphase has
// nothing to do for it.
constexpr float kHitZoneBoundsMargin = 0.25f;

// Bullet multiplies the two restitutions, so a bouncy grenade would die on a plain floor.
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// A kinematic rigid body: a hit zone on an animated bone. Character controllers are kinematic
// objects without a body.
bool IsKinematicBody(const btCollisionObject& object) {
    return btRigidBody::upcast(&object) && object.isKinematicObject();
}

void LimitSpin(btCollisionObject& object) {
    // A torque meant for a heavier body (a thrown grenade's spin) would otherwise turn a light one
    // tens of thousands of times a second.
    btRigidBody* body = btRigidBody::upcast(&object);
    if (!body) return;
    const btVector3 spin = body->getAngularVelocity();
    const btScalar speed = spin.length();
    if (speed > kMaxAngularSpeed) body->setAngularVelocity(spin * (kMaxAngularSpeed / speed));
}

}  // namespace

SceneObject& RaycastHit::Object() const {
    return collider->Object();
}
Rigidbody* RaycastHit::AttachedRigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}
const std::string& RaycastHit::Tag() const {
    return collider->Object().Tag();
}

PhysicsWorld::PhysicsWorld(Runtime& runtime) : m_runtime(runtime), m_bullet(std::make_unique<Bullet>()) {
    m_layerMatrix.fill(kAllLayers);
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    m_bullet->filter.owner = this;
    m_bullet->world.getPairCache()->setOverlapFilterCallback(&m_bullet->filter);
    m_bullet->world.setGravity(ToBt(m_gravity));
    // Same inputs, same results: no solver randomisation, pairs in a stable order.
    m_bullet->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    m_bullet->world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Only bodies that move under physics need their bounds each step; whatever the scene
    // moves gets its bounds when its pose is pushed.
    m_bullet->world.setForceUpdateAllAabbs(false);
    // Pairs are searched for what moves, as it moves. Hit zones keep loose bounds and are
    // placed only where something comes near, so they seldom move in the broadphase, and
    // pairing the whole moving set every step would cost far more than the few that do move.
    m_bullet->broadphase.m_deferedcollide = false;
}

PhysicsWorld::~PhysicsWorld() {
    for (Joint* joint : m_joints) DestroyConstraint(*joint);
    for (Collider* collider : std::vector<Collider*>(m_colliders)) Unregister(*collider);
}

PhysicsWorld& PhysicsWorld::Current() {
    return Runtime::Current().System<PhysicsWorld>();
}

void PhysicsWorld::OnStage(TickStage stage, float dt) {
    if (stage == TickStage::PhysicsStep) Step(dt);
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    m_gravity = gravity;
    m_bullet->world.setGravity(ToBt(gravity));
    for (Collider* collider : m_colliders) {
        if (auto* body = btRigidBody::upcast(collider->m_body.get())) {
            if (!(body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) body->setGravity(ToBt(gravity));
            body->activate(true);
        }
    }
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) {
        LogWarning("Layer collision between {} and {} ignored: no such layer", layerA, layerB);
        return;
    }
    auto set = [&](int a, int b) {
        if (collide)
            m_layerMatrix[a] |= LayerBit(b);
        else
            m_layerMatrix[a] &= ~LayerBit(b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    for (Collider* collider : m_colliders) {
        const int layer = collider->m_builtLayer;
        if (layer == layerA || layer == layerB) RefreshFilter(*collider);
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount) return false;
    return (m_layerMatrix[layerA] & LayerBit(layerB)) != 0;
}

PhysicsWorld::PairKey PhysicsWorld::KeyOf(const Collider& a, const Collider& b) {
    return a.Serial() < b.Serial() ? PairKey{a.Serial(), b.Serial()} : PairKey{b.Serial(), a.Serial()};
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    // Serials are given on registration; a collider not yet enabled gets one now.
    for (Collider* c : {&a, &b}) {
        if (c->m_serial == 0) c->m_serial = m_nextSerial++;
    }
    if (ignore)
        m_ignored.insert(KeyOf(a, b));
    else
        m_ignored.erase(KeyOf(a, b));
    RefreshFilter(a);
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
    return m_ignored.contains(KeyOf(a, b));
}

bool PhysicsWorld::PairAllowed(const Collider& a, const Collider& b) const {
    if (a.IsTrigger() || b.IsTrigger()) return false;  // triggers are tested on their own after the step
    if (!a.m_dynamic && !b.m_dynamic) return false;
    if (!LayersCollide(a.m_builtLayer, b.m_builtLayer)) return false;
    return !IsIgnored(a, b);
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.m_world == this) return;
    collider.m_world = this;
    if (collider.m_serial == 0) collider.m_serial = m_nextSerial++;
    m_colliders.push_back(&collider);
    m_bySerial[collider.m_serial] = &collider;
    MarkDirty(collider);
}

void PhysicsWorld::Unregister(Collider& collider) {
    if (collider.m_world != this) return;
    RemoveFromWorld(collider);
    collider.m_body.reset();
    collider.m_shape.reset();
    collider.m_world = nullptr;
    collider.m_dirty = true;
    std::erase(m_colliders, &collider);
    std::erase(m_bullet->pending, &collider);
    m_bySerial.erase(collider.m_serial);
    const std::uint64_t serial = collider.m_serial;
    auto involves = [serial](const PairKey& key) { return key.first == serial || key.second == serial; };
    std::erase_if(m_triggerPairs, involves);
    std::erase_if(m_contactPairs, involves);
}

void PhysicsWorld::Forget(Collider& collider) {
    const std::uint64_t serial = collider.m_serial;
    std::erase_if(m_ignored,
                  [serial](const PairKey& key) { return key.first == serial || key.second == serial; });
}

void PhysicsWorld::MarkDirty(Collider& collider) {
    collider.m_dirty = true;
    if (collider.m_world != this) return;
    if (std::find(m_bullet->pending.begin(), m_bullet->pending.end(), &collider) == m_bullet->pending.end()) {
        m_bullet->pending.push_back(&collider);
    }
}

void PhysicsWorld::RemoveFromWorld(Collider& collider) {
    if (!collider.m_inWorld) return;
    // A constraint must leave the world before either of its bodies does.
    DropJointsOf(collider.m_body.get());
    if (auto* body = btRigidBody::upcast(collider.m_body.get()))
        m_bullet->world.removeRigidBody(body);
    else
        m_bullet->world.removeCollisionObject(collider.m_body.get());
    if (IsHitZone(collider)) ZonesChanged();
    collider.m_inWorld = false;
    collider.m_hitZone = false;
    if (Rigidbody* rb = collider.m_rigidbody.Get()) rb->Attach(nullptr);
    collider.m_rigidbody.Reset();
}

void PhysicsWorld::Build(Collider& collider) {
    RemoveFromWorld(collider);
    collider.m_body.reset();
    const glm::vec3 scale = glm::abs(collider.GetTransform().LossyScale());
    collider.m_shape = collider.CreateShape(scale);
    collider.m_dirty = false;
    collider.m_pushedScale = scale;
    collider.m_builtLayer = collider.Object().Layer();
    if (!collider.m_shape) {
        LogError("Collider on \"{}\" has no usable shape", collider.Object().Name());
        return;
    }
    Rigidbody* rb = collider.AsController() ? nullptr : collider.AttachedRigidbody();
    if (rb && !collider.CanMove()) {
        LogWarning("\"{}\": terrain and mesh colliders cannot move; the rigid body is ignored",
                   collider.Object().Name());
        rb = nullptr;
    }
    collider.m_dynamic = rb && !rb->IsKinematic();
    if (rb) {
        const float mass = rb->IsKinematic() ? 0.0f : rb->Mass();
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) collider.m_shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, collider.m_shape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        if (rb->IsKinematic()) {
            // Kinematic bodies are the hit zones on animated bones: rays and sweeps must find
            // them, but the step has nothing to do for them. Asleep, the step skips them.
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(ISLAND_SLEEPING);
        }
        if (!rb->UseGravity()) {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        collider.m_body = std::move(body);
    } else {
        collider.m_body = std::make_unique<btCollisionObject>();
        collider.m_body->setCollisionShape(collider.m_shape.get());
        const int kind = collider.AsController() ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT;
        collider.m_body->setCollisionFlags(collider.m_body->getCollisionFlags() | kind);
        if (collider.AsController()) collider.m_body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (collider.IsTrigger()) {
        collider.m_body->setCollisionFlags(collider.m_body->getCollisionFlags() |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    collider.m_body->setUserPointer(&collider);
    collider.m_body->setRestitution(collider.m_bounciness);
    collider.m_body->setFriction(collider.m_friction);
    PushPose(collider, true);
    if (auto* body = btRigidBody::upcast(collider.m_body.get()))
        m_bullet->world.addRigidBody(body);
    else
        m_bullet->world.addCollisionObject(collider.m_body.get());
    // The map sleeps, as Bullet's static bodies do: a body that has come to rest on it then
    // costs no contacts until something wakes it.
    if (!rb && !collider.AsController()) collider.m_body->setActivationState(ISLAND_SLEEPING);
    collider.m_inWorld = true;
    collider.m_hitZone = !collider.IsTrigger() && rb && rb->IsKinematic();
    if (IsHitZone(collider)) ZonesChanged();
    if (rb) {
        collider.m_rigidbody.Reset(rb);
        rb->Attach(btRigidBody::upcast(collider.m_body.get()));
        m_jointsPending = true;
    }
}

void PhysicsWorld::BuildPending() {
    while (!m_bullet->pending.empty()) {
        auto pending = std::exchange(m_bullet->pending, {});
        for (Collider* collider : pending) {
            if (collider->m_world == this && collider->m_dirty) Build(*collider);
        }
    }
    BuildJoints();
}

void PhysicsWorld::AddJoint(Joint& joint) {
    if (std::find(m_joints.begin(), m_joints.end(), &joint) == m_joints.end()) m_joints.push_back(&joint);
    m_jointsPending = true;
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    DestroyConstraint(joint);
    std::erase(m_joints, &joint);
}

void PhysicsWorld::DestroyConstraint(Joint& joint) {
    if (!joint.Constraint()) return;
    m_bullet->world.removeConstraint(joint.Constraint().get());
    joint.Constraint().reset();
    joint.SetBuiltBodies(nullptr, nullptr);
    m_jointsPending = true;
}

void PhysicsWorld::DropJointsOf(const btCollisionObject* body) {
    if (!body) return;
    for (Joint* joint : m_joints) {
        if (joint->BuiltOwn() == body || joint->BuiltConnected() == body) DestroyConstraint(*joint);
    }
}

void PhysicsWorld::BuildJoints() {
    // Joints wait on bodies: only a new joint or a body built or lost can change what is possible.
    if (!m_jointsPending) return;
    m_jointsPending = false;
    for (Joint* joint : m_joints) {
        if (joint->Constraint() || !joint->IsActiveAndEnabled()) continue;
        Rigidbody* own = joint->Object().GetComponent<Rigidbody>();
        Rigidbody* connected = joint->connectedBody.Get();
        if (!own || !connected || own == connected) continue;
        btRigidBody* a = own->Body();
        btRigidBody* b = connected->Body();
        if (!a || !b || !a->isInWorld() || !b->isInWorld()) continue;
        // Between two bodies that physics does not move a constraint would only cost time.
        if (own->IsKinematic() && connected->IsKinematic()) continue;
        joint->Constraint() = joint->CreateConstraint(*a, *b);
        if (!joint->Constraint()) continue;
        joint->SetBuiltBodies(a, b);
        // Chains of joints stretch under a hard landing unless they are solved more often.
        joint->Constraint()->setOverrideNumSolverIterations(kJointSolverIterations);
        // Jointed neighbours overlap at the joint; they must not push each other apart.
        m_bullet->world.addConstraint(joint->Constraint().get(), true);
        a->activate(true);
        b->activate(true);
    }
}

void PhysicsWorld::PosesMoved() {
    // Bones move after the frame's steps; a shot fired before the next step must meet the
    // zones where they are drawn, not where the last step left them.
    NewPoseEpoch();
}

void PhysicsWorld::RefreshFilter(Collider& collider) {
    if (!collider.m_inWorld) return;
    btCollisionObject* object = collider.m_body.get();
    m_bullet->world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
        object->getBroadphaseHandle(), &m_bullet->dispatcher);
    // Re-adding makes the broadphase pair the body afresh through the filter.
    if (auto* body = btRigidBody::upcast(object)) {
        m_bullet->world.removeRigidBody(body);
        m_bullet->world.addRigidBody(body);
    } else {
        m_bullet->world.removeCollisionObject(object);
        m_bullet->world.addCollisionObject(object);
    }
}

void PhysicsWorld::PushPose(Collider& collider, bool force) {
    if (!collider.m_body) return;
    const Transform& transform = collider.GetTransform();
    const glm::vec3 position = transform.Position();
    const glm::quat rotation = transform.Rotation();
    if (!force) {
        if (!Near(glm::abs(transform.LossyScale()), collider.m_pushedScale)) {
            MarkDirty(collider);
            return;
        }
        if (collider.Object().Layer() != collider.m_builtLayer) {
            collider.m_builtLayer = collider.Object().Layer();
            RefreshFilter(collider);
        }
        const glm::vec4 q0(rotation.x, rotation.y, rotation.z, rotation.w);
        const glm::vec4 q1(collider.m_pushedRotation.x, collider.m_pushedRotation.y,
                           collider.m_pushedRotation.z, collider.m_pushedRotation.w);
        const bool sameRotation = glm::all(glm::lessThan(glm::abs(q0 - q1), glm::vec4(1e-6f)));
        if (Near(position, collider.m_pushedPosition) && sameRotation) return;
    }
    collider.m_pushedPosition = position;
    collider.m_pushedRotation = rotation;
    const glm::vec3 origin = position + rotation * collider.ShapeOffset(collider.m_pushedScale);
    btTransform pose(ToBt(rotation), ToBt(origin));
    collider.m_body->setWorldTransform(pose);
    collider.m_body->setInterpolationWorldTransform(pose);
    if (collider.m_inWorld) {
        if (IsKinematicBody(*collider.m_body))
            UpdateHitZoneBounds(*collider.m_body);
        else
            m_bullet->world.updateSingleAabb(collider.m_body.get());
        // Only what physics moves has something to wake; the map and hit zones stay asleep.
        if (collider.m_dynamic) collider.m_body->activate(true);
    }
}

void PhysicsWorld::UpdateHitZoneBounds(btCollisionObject& body) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
    const btVector3 contact(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= contact;
    hi += contact;
    // Queries and pairs only ever look at the broadphase's bounds, so bounds that still hold
    // the shape need no update.
    const auto* proxy = static_cast<const btDbvtProxy*>(body.getBroadphaseHandle());
    if (proxy->leaf && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) return;
    const btVector3 margin(kHitZoneBoundsMargin, kHitZoneBoundsMargin, kHitZoneBoundsMargin);
    m_bullet->broadphase.setAabb(body.getBroadphaseHandle(), lo - margin, hi + margin, &m_bullet->dispatcher);
}

void PhysicsWorld::RefreshPose(Collider& collider) {
    PushPose(collider, false);
}

void PhysicsWorld::PushPoses() {
    // Hit zones are placed where something comes near them.
    for (std::size_t i = 0; i < m_colliders.size(); ++i) {
        if (!IsHitZone(*m_colliders[i])) PushPose(*m_colliders[i], false);
    }
    BuildPending();
}

void PhysicsWorld::PullPoses() {
    // Parents first: placing a parent moves its children, so a child placed before its parent
    // would be carried off its body's pose.
    m_pullOrder.clear();
    bool nested = false;
    for (Collider* collider : m_colliders) {
        if (!collider->m_dynamic || !collider->m_body || !collider->m_body->isActive()) continue;
        LimitSpin(*collider->m_body);
        int depth = 0;
        for (const Transform* t = collider->GetTransform().Parent(); t; t = t->Parent()) ++depth;
        nested = nested || depth > 0;
        m_pullOrder.emplace_back(depth, collider);
    }
    if (nested) {
        std::stable_sort(m_pullOrder.begin(), m_pullOrder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (const auto& [depth, collider] : m_pullOrder) {
        const btTransform& pose = collider->m_body->getWorldTransform();
        const glm::quat rotation = FromBt(pose.getRotation());
        const glm::vec3 position =
            FromBt(pose.getOrigin()) - rotation * collider->ShapeOffset(collider->m_pushedScale);
        Transform& transform = collider->GetTransform();
        transform.SetPositionAndRotation(position, rotation);
        // Remember what the transform reads back, so an untouched object is not teleported.
        collider->m_pushedPosition = transform.Position();
        collider->m_pushedRotation = transform.Rotation();
    }
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0.0f) return;
    BuildPending();
    PushPoses();
    NewPoseEpoch();
    PlaceZonesNearMovingBodies(dt);
    m_bullet->world.stepSimulation(dt, 0, dt);
    PullPoses();
    DeliverCollisionEvents();
    DeliverTriggerEvents();
}

Collider* PhysicsWorld::FindBySerial(std::uint64_t serial) const {
    auto it = m_bySerial.find(serial);
    return it == m_bySerial.end() ? nullptr : it->second;
}

}  // namespace skirmish::platform
