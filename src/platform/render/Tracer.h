#pragma once
// A bullet's visible streak: a short bright segment that flies from the muzzle to where the
// shot landed at the bullet's speed, then removes its object. The hit itself is decided by
// the weapon's ray, so the streak is only a picture of it.
#include "platform/render/LineRenderer.h"

namespace skirmish::platform {

class Tracer : public LineDrawable {
public:
    float speed = 250.0f;  // metres per second
    float length = 3.0f;
    float width = 0.035f;
    glm::vec4 headColor{1.0f, 0.92f, 0.6f, 1.0f};
    glm::vec4 tailColor{1.0f, 0.6f, 0.2f, 0.0f};

    void ReadFields(FieldReader& fields) override;
    void Update() override;
    void CollectPoints(std::vector<LinePoint>& out) const override;

    // Starts the streak; the object is destroyed once the tail reaches `to`.
    void Fire(const glm::vec3& from, const glm::vec3& to);
    // Advances the streak; false once it has arrived.
    bool Advance(float dt);
    float Travelled() const { return m_travelled; }
    bool Flying() const { return m_distance > 0.0f && m_travelled < m_distance + length; }

private:
    glm::vec3 m_from{0.0f};
    glm::vec3 m_direction{0.0f, 0.0f, 1.0f};
    float m_distance = 0.0f;
    float m_travelled = 0.0f;
};

}  // namespace skirmish::platform
