#pragma once
// Box, sphere and capsule colliders. Sizes are in the object's local units: the object's
// scale applies when the body is built.
#include "platform/physics/Collider.h"

namespace skirmish::platform {

class BoxCollider : public Collider {
public:
    const glm::vec3& Size() const { return m_size; }
    void SetSize(const glm::vec3& size);
    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    glm::vec3 m_size{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    float m_radius = 0.5f;
};

// Upright capsule: `height` is the full length including both caps.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return m_radius; }
    float Height() const { return m_height; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
};

// A Bullet capsule for an upright capsule of the given full height.
std::unique_ptr<btCollisionShape> MakeUprightCapsule(float radius, float height);

}  // namespace skirmish::platform
