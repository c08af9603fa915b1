/*
 * Stores just the local position, rotation and scale, and works out world values by walking the
 * parent links on each read. World setters go the other way: they undo the parent's world
 * transform and store a local value, so the result holds only while the parents stay as they are.
 * A link is kept twice, in the child's m_parent and in the parent's m_children, and the hierarchy
 * methods here change both together. Those pointers are plain and own nothing.
 */
#include "platform/core/Transform.h"

#include "platform/core/MathUtil.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace skirmish::platform {

// Clears both sides of the link without telling the owner; SetParent does that once the new parent
// is in place.
void Transform::DetachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    // The world pose is read through the old parent, so it must be captured before
    // DetachFromParent. The old active state is taken here too and handed to the owner last.
    const bool wasActive = m_owner.ActiveInHierarchy();
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();
    DetachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    m_owner.OnParentChanged();
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // LossyScale multiplies per axis, so the local scale is the quotient: world 2 under parent
        // -4 gives 2 / 4 * -1 = -0.5. A parent axis of zero has sign 0, which yields a finite 0
        // instead of a division by zero.
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        m_localScale =
            worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-9f)) * glm::sign(parentScale);
    }
    m_owner.OnHierarchyActiveMaybeChanged(wasActive);
}

// Goes down one name per turn, taking the first child in sibling order that matches. Empty parts
// are skipped, so "Head//Camera" equals "Head/Camera" and an empty path returns this transform. A
// missing name gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* child : current->m_children) {
            if (child->m_owner.Name() == name) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform& Transform::Root() {
    Transform* current = this;
    while (current->m_parent) current = current->m_parent;
    return *current;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

int Transform::SiblingIndex() const {
    if (!m_parent) return m_owner.RootIndex();
    auto& siblings = m_parent->m_children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Does nothing for a root, whose order is not held in a parent's list.
void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The limit is taken after the removal. With three children, SetAsLastSibling passes 3, two
    // remain, and the clamp to 2 inserts at the end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

// TransformPoint uses the stored rotation as it is, so it has to be of unit length.
void Transform::SetLocalRotation(const glm::quat& rotation) {
    m_localRotation = glm::normalize(rotation);
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(m_localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    m_localRotation = EulerToQuat(degrees);
}

glm::vec3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(position) : position;
}

glm::quat Transform::Rotation() const {
    if (!m_parent) return m_localRotation;
    // Unit rotations multiply to a unit rotation: normalise once, against drift, not per level.
    glm::quat rotation = m_localRotation;
    for (const Transform* t = m_parent; t; t = t->m_parent) rotation = t->m_localRotation * rotation;
    return glm::normalize(rotation);
}

// World is parent * local, so local is inverse(parent) * world: a wanted 120 degrees under a
// parent at 90 about the same axis stores 30.
void Transform::SetRotation(const glm::quat& rotation) {
    m_localRotation =
        m_parent ? glm::normalize(glm::inverse(m_parent->Rotation()) * rotation) : glm::normalize(rotation);
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

// Either order works, since each setter reads only the parent and writes its own local field.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// A per-axis product that ignores rotation, hence only approximate when an uneven scale sits above
// a rotated child.
glm::vec3 Transform::LossyScale() const {
    return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * kForward;
}
glm::vec3 Transform::Right() const {
    return Rotation() * kRight;
}
glm::vec3 Transform::Up() const {
    return Rotation() * kUp;
}

void Transform::SetForward(const glm::vec3& forward) {
    SetRotation(LookRotation(forward, kUp));
}

// Scales first, then rotates, then translates: unrotated, with scale 2 and position x = 5, the
// point x = 1 lands at 7, not 12.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

glm::mat4 Transform::LocalToWorld() const {
    return m_parent ? m_parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    // Level by level, as the matrix chain would, without building the matrices: world positions
    // of deep bones are asked for every physics step.
    const glm::vec3 inParent = m_localPosition + m_localRotation * (m_localScale * point);
    return m_parent ? m_parent->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocal() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

// The zero w drops the translation, so only rotation and scale act.
glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    return glm::vec3(LocalToWorld() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
    return glm::vec3(WorldToLocal() * glm::vec4(vector, 0.0f));
}

// Self turns the delta by the world rotation but does not scale it, so the distance moved equals
// the length given.
void Transform::Translate(const glm::vec3& delta, Space space) {
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat delta = EulerToQuat(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, and the parent's rotation
        // cancels out; the world case multiplies on the left and must go through SetRotation.
        m_localRotation = glm::normalize(m_localRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    SetRotation(LookRotation(worldTarget - Position(), worldUp));
}

}  // namespace skirmish::platform
