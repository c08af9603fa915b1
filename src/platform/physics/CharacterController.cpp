#include "platform/physics/CharacterController.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

constexpr float kTiny = 1e-5f;
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;

glm::vec3 Horizontal(const glm::vec3& v) {
    return glm::vec3(v.x, 0.0f, v.z);
}

}  // namespace

struct CharacterController::MoveState {
    PhysicsWorld* world;
    const btConvexShape* shape;
    glm::vec3 position;
    // Ground contacts above this are ledges, not floor.
    float highestGround;
    std::uint32_t flags = kCollisionNone;
    bool landedWalkable = false;
    bool touchedGround = false;
};

void CharacterController::SetRadius(float radius) {
    m_radius = radius;
    MarkDirty();
}

void CharacterController::SetHeight(float height) {
    m_height = height;
    MarkDirty();
}

glm::vec3 CharacterController::CapsuleCentre() const {
    return GetTransform().Position() + Center();
}

glm::vec3 CharacterController::FootPosition() const {
    return CapsuleCentre() - glm::vec3(0.0f, std::max(m_height, 2.0f * m_radius) * 0.5f, 0.0f);
}

bool CharacterController::Walkable(const glm::vec3& normal) const {
    return normal.y >= std::cos(glm::radians(m_slopeLimit)) - kTiny;
}

// Sweeps the capsule along `motion`, sliding along what it meets when `slide` is set.
void CharacterController::SweepPhase(MoveState& state, const glm::vec3& motion, bool slide) {
    glm::vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(remaining);
        if (length < kTiny) return;
        const glm::vec3 dir = remaining / length;
        // Sweep a skin further than asked, so resting contact is seen and the gap is kept.
        const float reach = length + m_skinWidth;
        const auto hit = state.world->SweepController(*this, *state.shape, state.position, dir * reach);
        if (!hit) {
            state.position += remaining;
            return;
        }
        const float travel = std::clamp(hit->fraction * reach - m_skinWidth, 0.0f, length);
        state.position += dir * travel;
        glm::vec3 normal = hit->normal;
        if (normal.y < -0.5f) state.flags |= kCollisionAbove;
        bool walkable = Walkable(normal);
        if (motion.y < 0.0f && !slide) {
            // Resting on an edge gives a slanted normal; the face beyond it decides.
            if (hit->point.y > state.highestGround)
                walkable = false;
            else if (!walkable)
                walkable = WalkableBeyond(state, hit->point);
            // Falling onto something: only a walkable surface holds us up.
            state.touchedGround = true;
            if (walkable) {
                state.landedWalkable = true;
                state.flags |= kCollisionBelow;
                return;
            }
            state.flags |= kCollisionSides;
            slide = true;
        } else if (!walkable && normal.y >= -0.5f) {
            state.flags |= kCollisionSides;
        }
        if (!slide) return;
        // Walls and steep slopes push back horizontally only, so they cannot be climbed.
        if (!walkable && motion.y >= 0.0f) {
            normal = Horizontal(normal);
            if (glm::length(normal) < kTiny) return;
            normal = glm::normalize(normal);
        }
        const glm::vec3 leftover = remaining - dir * travel;
        remaining = leftover - normal * glm::dot(leftover, normal);
        // A slide must not turn back against the intended motion.
        if (glm::dot(remaining, motion) <= 0.0f) return;
    }
}

bool CharacterController::WalkableBeyond(const MoveState& state, const glm::vec3& point) const {
    glm::vec3 outward = Horizontal(point - state.position);
    if (glm::length(outward) < kTiny) return false;
    const glm::vec3 probe = point + glm::normalize(outward) * 0.02f;
    const auto hit = state.world->ControllerRay(*this, probe + glm::vec3(0.0f, 0.05f, 0.0f),
                                                probe - glm::vec3(0.0f, 0.05f, 0.0f));
    return hit && Walkable(hit->normal);
}

std::uint32_t CharacterController::Move(const glm::vec3& motion) {
    if (!IsActiveAndEnabled()) return kCollisionNone;
    PhysicsWorld& world = GetRuntime().System<PhysicsWorld>();
    // Everything the sweeps, probes and ground checks below may reach.
    world.Synchronize(CapsuleCentre(), glm::length(motion) + m_height + m_radius + m_skinWidth + 1.0f);
    const auto shape = MakeUprightCapsule(m_radius, m_height);
    const auto& convex = static_cast<const btConvexShape&>(*shape);
    // A capsule placed into the floor or a wall (a spawn, a teleport) first steps out of it:
    // a sweep that starts inside a solid cannot move at all.
    glm::vec3 start = CapsuleCentre();
    for (int i = 0; i < kRecoverIterations; ++i) {
        const glm::vec3 push = world.ControllerPenetration(*this, convex, start);
        if (glm::dot(push, push) < kTiny * kTiny) break;
        start += push + glm::normalize(push) * m_skinWidth * 0.5f;
    }
    const glm::vec3 horizontal = Horizontal(motion);
    const bool wasGrounded = IsGrounded();

    auto attempt = [&](float step) {
        const float foot = start.y - std::max(m_height, 2.0f * m_radius) * 0.5f;
        MoveState state{&world, &convex, start, foot + std::max(motion.y, 0.0f) + m_stepOffset + m_skinWidth};
        const float up = std::max(motion.y, 0.0f) + step;
        if (up > 0.0f) {
            const float reach = up + m_skinWidth;
            const auto hit =
                world.SweepController(*this, convex, state.position, glm::vec3(0.0f, reach, 0.0f));
            const float travel = hit ? std::clamp(hit->fraction * reach - m_skinWidth, 0.0f, up) : up;
            if (hit && motion.y > 0.0f) state.flags |= kCollisionAbove;
            state.position.y += travel;
        }
        SweepPhase(state, horizontal, true);
        const float down = std::max(-motion.y, 0.0f) + step;
        if (down > 0.0f) SweepPhase(state, glm::vec3(0.0f, -down, 0.0f), false);
        return state;
    };

    const float step = wasGrounded && glm::length(horizontal) > kTiny ? m_stepOffset : 0.0f;
    MoveState result = attempt(step);
    // A step that ends on a steep slope is no step: redo the move without lifting.
    if (step > 0.0f && result.touchedGround && !result.landedWalkable) result = attempt(0.0f);

    const float dt = GetRuntime().DeltaTime();
    m_velocity = dt > 0.0f ? (result.position - start) / dt : glm::vec3(0.0f);
    m_flags = result.flags;
    GetTransform().SetPosition(result.position - Center());
    world.RefreshPose(*this);
    return m_flags;
}

void CharacterController::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    fields.Read("radius", m_radius);
    fields.Read("height", m_height);
    fields.Read("stepOffset", m_stepOffset);
    fields.Read("slopeLimit", m_slopeLimit);
    fields.Read("skinWidth", m_skinWidth);
    if (m_radius <= 0.0f) fields.Fail("radius", "the radius must be positive");
    if (m_height <= 0.0f) fields.Fail("height", "the height must be positive");
    if (m_stepOffset < 0.0f) fields.Fail("stepOffset", "the step offset may not be negative");
    if (m_slopeLimit < 0.0f || m_slopeLimit > 90.0f) fields.Fail("slopeLimit", "expected degrees in [0, 90]");
}

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(const glm::vec3& /*scale*/) const {
    // Controllers ignore scale, so the capsule the others see is the one that moves.
    return MakeUprightCapsule(m_radius, m_height);
}

}  // namespace skirmish::platform
