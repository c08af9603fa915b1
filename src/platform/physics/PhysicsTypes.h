#pragma once
// What physics queries return and what the physics step tells components.
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

namespace skirmish::platform {

class Collider;
class Rigidbody;
class SceneObject;

// Whether a query sees trigger volumes.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    // Valid until the collider is destroyed; use at once.
    Collider* collider = nullptr;

    SceneObject& Object() const;
    Rigidbody* AttachedRigidbody() const;
    const std::string& Tag() const;
};

// What a character controller's move touched.
enum CollisionFlags : std::uint32_t {
    kCollisionNone = 0,
    kCollisionSides = 1u << 0,
    kCollisionAbove = 1u << 1,
    kCollisionBelow = 1u << 2,
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Points from the other collider towards the one receiving the event.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    ContactPoint contact;
    glm::vec3 relativeVelocity{0.0f};
};

// Components that want physics events implement this; the events come on the main thread
// after each physics step, to every such component on the object of either collider.
class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
};

}  // namespace skirmish::platform
