#pragma once
// A kinematic upright capsule moved only by Move: it slides along walls, climbs steps up
// to `stepOffset` and slopes up to `slopeLimit`, and reports what it touched. Other bodies
// and triggers see it as a collider on its object's layer.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace skirmish::platform {

class CharacterController : public Collider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float Height() const { return m_height; }
    void SetHeight(float height);
    float StepOffset() const { return m_stepOffset; }
    void SetStepOffset(float offset) { m_stepOffset = offset < 0.0f ? 0.0f : offset; }
    float SlopeLimit() const { return m_slopeLimit; }
    void SetSlopeLimit(float degrees) { m_slopeLimit = degrees; }
    float SkinWidth() const { return m_skinWidth; }

    // Moves by `motion` (world units, not per second) and returns what stopped it.
    std::uint32_t Move(const glm::vec3& motion);
    bool IsGrounded() const { return (m_flags & kCollisionBelow) != 0; }
    std::uint32_t Flags() const { return m_flags; }
    // The motion of the last Move divided by the step it happened in.
    const glm::vec3& Velocity() const { return m_velocity; }
    // Bottom of the capsule in world space.
    glm::vec3 FootPosition() const;

    CharacterController* AsController() override { return this; }
    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    struct MoveState;
    glm::vec3 CapsuleCentre() const;
    void SweepPhase(MoveState& state, const glm::vec3& motion, bool slide);
    bool Walkable(const glm::vec3& normal) const;
    bool WalkableBeyond(const MoveState& state, const glm::vec3& point) const;

    float m_radius = 0.5f;
    float m_height = 2.0f;
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45.0f;
    float m_skinWidth = 0.02f;
    std::uint32_t m_flags = kCollisionNone;
    glm::vec3 m_velocity{0.0f};
};

}  // namespace skirmish::platform
