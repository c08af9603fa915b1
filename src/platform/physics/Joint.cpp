/*
 * Ties two rigid bodies together by remembering their relative pose and turning it into a Bullet
 * constraint. CaptureRest stores that pose, on waking or else on enabling, and enabling then
 * registers the joint with the physics world. CreateConstraint later expresses the one anchor and
 * axis in both bodies' frames, so it depends on the rest pose having been captured first.
 * ConnectedAnchor uses the same stored position to show where the other body expects the joint to
 * be.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

namespace skirmish::platform {

using namespace physics_detail;

namespace {

glm::vec3 ShapeOffsetOf(const SceneObject& object) {
    const Collider* collider = object.GetComponent<Collider>();
    return collider ? collider->ShapeOffset(glm::abs(object.GetTransform().LossyScale())) : glm::vec3(0.0f);
}

// Turns `from` onto the unit vector `to`.
glm::quat TurnOnto(const glm::vec3& from, const glm::vec3& to) {
    const float d = glm::dot(from, to);
    if (d > 0.99999f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // For opposite vectors the cross product vanishes and gives no axis, so a half turn about a
    // fixed one is used: up, unless `from` itself is close to vertical.
    if (d < -0.99999f) return glm::angleAxis(glm::radians(180.0f), std::abs(from.y) < 0.9f ? kUp : kRight);
    const glm::vec3 c = glm::cross(from, to);
    // Normalizing (1 + cos, sin * axis) gives the half-angle quaternion without trigonometry. At
    // 90 degrees, (1, axis) becomes (0.707, 0.707 * axis). Both inputs must be unit length.
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

btTransform Frame(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace

Joint::Joint() = default;
Joint::~Joint() = default;

void Joint::ReadFields(FieldReader& fields) {
    fields.Read("connectedBody", connectedBody);
    fields.ReadEnum("kind", kind, {{"ConeTwist", JointKind::ConeTwist}, {"Hinge", JointKind::Hinge}});
    fields.Read("axis", axis);
    fields.Read("swingLimit", swingLimit);
    fields.Read("twistLimit", twistLimit);
    fields.Read("lowLimit", lowLimit);
    fields.Read("highLimit", highLimit);
    // CreateConstraint normalizes the axis, which a zero vector would turn into NaN.
    if (glm::length(axis) < 1e-4f) fields.Fail("axis", "the axis needs a direction");
    if (swingLimit < 0.0f || swingLimit > 180.0f) fields.Fail("swingLimit", "expected 0 to 180 degrees");
    if (twistLimit < 0.0f || twistLimit > 180.0f) fields.Fail("twistLimit", "expected 0 to 180 degrees");
    if (lowLimit > highLimit) fields.Fail("lowLimit", "the low limit lies above the high limit");
}

void Joint::Awake() {
    CaptureRest();
}

// Stores this object's pose relative to the connected one, in world units with rotation but no
// scale. With an unrotated base at (0, 1, 0) and this object at (0, 3, 0), the rest position is
// (0, 2, 0). With no connected body the flag stays false, so the next enable tries again.
void Joint::CaptureRest() {
    Rigidbody* other = connectedBody.Get();
    if (!other) return;
    const Transform& self = GetTransform();
    const Transform& base = other->GetTransform();
    const glm::quat baseRotation = base.Rotation();
    m_restRotation = glm::inverse(baseRotation) * self.Rotation();
    m_restPosition = glm::inverse(baseRotation) * (self.Position() - base.Position());
    m_restCaptured = true;
}

void Joint::OnEnable() {
    // A rest pose already captured is kept, so enabling the joint again in a bent pose does not
    // shift its limits.
    if (!m_restCaptured) CaptureRest();
    GetRuntime().System<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* world = GetRuntime().FindSystem<PhysicsWorld>()) world->RemoveJoint(*this);
}

glm::vec3 Joint::Anchor() const {
    return GetTransform().Position();
}

glm::vec3 Joint::ConnectedAnchor() const {
    const Rigidbody* other = connectedBody.Get();
    if (!other) return Anchor();
    const Transform& base = other->GetTransform();
    return base.Position() + base.Rotation() * m_restPosition;
}

std::unique_ptr<btTypedConstraint> Joint::CreateConstraint(btRigidBody& own, btRigidBody& connected) const {
    const Rigidbody* other = connectedBody.Get();
    if (!other) return nullptr;
    // Cone twists turn about the frame's X axis, hinges about its Z axis.
    const glm::vec3 frameAxis = kind == JointKind::ConeTwist ? kRight : kForward;
    const glm::quat axisTurn = TurnOnto(frameAxis, glm::normalize(axis));
    // Bodies sit at their object's origin plus the collider's shape offset.
    const btTransform frameOwn = Frame(-ShapeOffsetOf(Object()), axisTurn);
    // The same anchor and axes seen from the connected body. In the rest pose both frames coincide
    // in the world, so the limits are measured from there.
    const btTransform frameConnected =
        Frame(m_restPosition - ShapeOffsetOf(other->Object()), m_restRotation * axisTurn);
    if (kind == JointKind::Hinge) {
        // The constraint refers to both bodies without owning them, so it must be destroyed before
        // either body is.
        auto hinge = std::make_unique<btHingeConstraint>(own, connected, frameOwn, frameConnected);
        hinge->setLimit(glm::radians(lowLimit), glm::radians(highLimit));
        return hinge;
    }
    auto cone = std::make_unique<btConeTwistConstraint>(own, connected, frameOwn, frameConnected);
    cone->setLimit(glm::radians(swingLimit), glm::radians(swingLimit), glm::radians(twistLimit));
    return cone;
}

}  // namespace skirmish::platform
