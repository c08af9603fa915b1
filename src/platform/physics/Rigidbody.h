#pragma once
// A body moved by the physics step. It uses the collider on its own object as its shape;
// until the world builds the body, velocities and forces wait here.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

class btRigidBody;

namespace skirmish::platform {

class Collider;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return m_isKinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    float Drag() const { return m_drag; }
    float AngularDrag() const { return m_angularDrag; }

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Torque about the body's own axes.
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();
    // Stops the body and puts it to sleep until a force, a new velocity or a touch wakes it.
    void Sleep();

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // Used by the physics world.
    void Attach(btRigidBody* body);
    btRigidBody* Body() const { return m_body; }

private:
    void RebuildBody();
    void ApplyPending();

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    btRigidBody* m_body = nullptr;
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
    // Forces given before the body exists, as impulses (with the mass) and forces.
    glm::vec3 m_pendingForce{0.0f};
    glm::vec3 m_pendingImpulse{0.0f};
    glm::vec3 m_pendingTorque{0.0f};
    glm::vec3 m_pendingTorqueImpulse{0.0f};
};

}  // namespace skirmish::platform
