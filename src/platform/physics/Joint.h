#pragma once
// Holds the rigid body on its object to another one (a ragdoll's bone to its parent bone): a
// cone with twist, or a hinge, anchored at this object's origin. The pose the two bodies have
// when the joint wakes is its rest pose. The physics world builds the Bullet constraint while
// at least one of the bodies moves under physics, and rebuilds it when a body is rebuilt.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>

class btRigidBody;
class btTypedConstraint;

namespace skirmish::platform {

class Rigidbody;

enum class JointKind { ConeTwist, Hinge };

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Handle<Rigidbody> connectedBody;
    JointKind kind = JointKind::ConeTwist;
    // In this object's frame: the twist axis of a cone, the turning axis of a hinge.
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float swingLimit = 30.0f;  // degrees each way from the rest pose
    float twistLimit = 20.0f;
    float lowLimit = -90.0f;  // hinge, degrees
    float highLimit = 0.0f;

    void ReadFields(FieldReader& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Where the joint holds the two bodies together, as each body sees it now; the two agree
    // while the joint holds.
    glm::vec3 Anchor() const;
    glm::vec3 ConnectedAnchor() const;
    bool IsBuilt() const { return m_constraint != nullptr; }

    // Used by the physics world.
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody& connected) const;
    std::unique_ptr<btTypedConstraint>& Constraint() { return m_constraint; }
    btRigidBody* BuiltOwn() const { return m_builtOwn; }
    btRigidBody* BuiltConnected() const { return m_builtConnected; }
    void SetBuiltBodies(btRigidBody* own, btRigidBody* connected) {
        m_builtOwn = own;
        m_builtConnected = connected;
    }

private:
    void CaptureRest();

    // This object's pose in the connected object's frame at rest.
    glm::vec3 m_restPosition{0.0f};
    glm::quat m_restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_restCaptured = false;
    std::unique_ptr<btTypedConstraint> m_constraint;
    btRigidBody* m_builtOwn = nullptr;
    btRigidBody* m_builtConnected = nullptr;
};

}  // namespace skirmish::platform
