/*
 * Turns box, sphere and capsule sizes into Bullet shapes, applying the object's scale only when a
 * shape is created. Setters store the unscaled size and mark the collider dirty, so a new size
 * takes effect at the next shape creation. ReadFields reports non-positive sizes, but setters and
 * scale can still bring zero or negative values, so shape creation floors what it receives.
 */
#include "platform/physics/PrimitiveColliders.h"

#include "platform/core/Fields.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

// Smallest half extent or radius handed to Bullet, so a zero scale still leaves some volume.
constexpr float kMinExtent = 0.001f;

float MaxComponent(const glm::vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

}  // namespace

// Radius 0.5 and height 2 give a cylinder of 1. A height below the two caps leaves a cylinder of
// 0, so the result is a sphere of the full radius, taller than asked.
std::unique_ptr<btCollisionShape> MakeUprightCapsule(float radius, float height) {
    radius = std::max(radius, kMinExtent);
    // Bullet measures the cylinder between the caps only.
    const float cylinder = std::max(height - 2.0f * radius, 0.0f);
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    m_size = size;
    MarkDirty();
}

void BoxCollider::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    fields.Read("size", m_size);
    if (m_size.x <= 0.0f || m_size.y <= 0.0f || m_size.z <= 0.0f)
        fields.Fail("size", "box sizes must be positive");
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    // The absolute value admits mirrored scales: size (1, 2, 1) at scale (-2, 1, 0) gives half
    // extents (1, 1, 0.001).
    const glm::vec3 half = glm::max(glm::abs(m_size * scale) * 0.5f, glm::vec3(kMinExtent));
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    return shape;
}

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    MarkDirty();
}

void SphereCollider::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    fields.Read("radius", m_radius);
    if (m_radius <= 0.0f) fields.Fail("radius", "the radius must be positive");
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
    // A sphere stays round under uneven scale by following the largest axis: radius 0.5 at scale
    // (1, 3, 2) becomes 1.5.
    return std::make_unique<btSphereShape>(std::max(m_radius * MaxComponent(scale), kMinExtent));
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    MarkDirty();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = height;
    MarkDirty();
}

void CapsuleCollider::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    fields.Read("radius", m_radius);
    fields.Read("height", m_height);
    if (m_radius <= 0.0f) fields.Fail("radius", "the radius must be positive");
    if (m_height <= 0.0f) fields.Fail("height", "the height must be positive");
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    // Y scales the height alone; the wider of X and Z scales the radius, keeping the caps round.
    const float radial = std::max(std::abs(scale.x), std::abs(scale.z));
    return MakeUprightCapsule(m_radius * radial, m_height * std::abs(scale.y));
}

}  // namespace skirmish::platform
