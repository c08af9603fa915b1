#pragma once
// The ragdoll of a rigged body: the rigid bodies and joints on its bones. While the body is
// animated its bodies are kinematic and follow the bones (as hit zones); switched on, the
// animator stops and physics takes the bones, starting from the velocity it is given.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish::platform {

class Collider;
class Rigidbody;

class Ragdoll : public Component {
public:
    void Awake() override;

    bool IsRagdolled() const { return m_ragdolled; }
    // Every rigid body below this object, parents first.
    const std::vector<Handle<Rigidbody>>& Bodies() const { return m_bodies; }
    // The colliders of those bodies: the body's hit zones.
    std::vector<Collider*> HitZones() const;

    void SetKinematic(bool kinematic);
    // Animator off; every body moves under physics with gravity, at `velocity`.
    void Activate(const glm::vec3& velocity = glm::vec3(0.0f));
    // Stops (or resumes) contacts between every hit zone and `other`.
    void IgnoreCollisions(Collider& other, bool ignore = true);

private:
    // A fallen body whose limbs twitch on the ground never sleeps by each body's own measure;
    // once the bodies have barely moved on average for a while, they all sleep together.
    void WatchSettling();

    std::vector<Handle<Rigidbody>> m_bodies;
    bool m_ragdolled = false;
    float m_stillFor = 0.0f;
    SequenceHandle m_settleWatch;
};

}  // namespace skirmish::platform
