#pragma once
// Base of every collider component: a shape placed at the object's pose (plus a centre
// offset), solid or a trigger, on the object's layer. The physics world builds the Bullet
// object lazily, so a collider and a rigid body on one object may wake in any order.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionShape;

namespace skirmish::platform {

class PhysicsWorld;
class Rigidbody;
class CharacterController;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger);
    const glm::vec3& Center() const { return m_center; }
    void SetCenter(const glm::vec3& center);
    // Surface response: contacts bounce with the average bounciness of the two colliders.
    float Bounciness() const { return m_bounciness; }
    void SetBounciness(float bounciness);
    float Friction() const { return m_friction; }
    void SetFriction(float friction);

    // The enabled rigid body on this object, if any.
    Rigidbody* AttachedRigidbody() const;
    // Part of the map: neither moved by physics nor a trigger nor a character.
    bool IsStaticGeometry() const;
    virtual CharacterController* AsController() { return nullptr; }

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Used by the physics world.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
    // Where the shape's origin sits in the object's frame (Bullet centres some shapes).
    virtual glm::vec3 ShapeOffset(const glm::vec3& scale) const { return m_center * scale; }
    // Concave shapes (terrain, meshes) can only be static.
    virtual bool CanMove() const { return true; }
    btCollisionObject* Body() const { return m_body.get(); }
    std::uint64_t Serial() const { return m_serial; }

protected:
    // The shape changed: the world rebuilds the body before its next use.
    void MarkDirty();

private:
    friend class PhysicsWorld;

    bool m_isTrigger = false;
    glm::vec3 m_center{0.0f};
    float m_bounciness = 0.0f;
    float m_friction = 0.6f;
    // Owned here, built and placed by the world; the shape outlives the object using it.
    std::unique_ptr<btCollisionShape> m_shape;
    std::unique_ptr<btCollisionObject> m_body;
    PhysicsWorld* m_world = nullptr;
    Handle<Rigidbody> m_rigidbody;
    bool m_inWorld = false;
    bool m_dynamic = false;
    bool m_hitZone = false;  // a kinematic body in the world, placed with its character
    std::uint64_t m_serial = 0;
    bool m_dirty = true;
    int m_builtLayer = 0;
    glm::vec3 m_pushedPosition{0.0f};
    glm::vec3 m_pushedScale{1.0f};
    glm::quat m_pushedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace skirmish::platform
