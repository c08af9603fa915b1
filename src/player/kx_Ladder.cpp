/*
 * Keeps the state of a climb: which of the three points the player is bound for, whether that move
 * is pending, and when the ladder was last left. The To methods set the point that GetCurrent then
 * resolves to a position, while CanUse holds the ladder back for a while after an exit.
 */
#include "player/kx_Ladder.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace skirmish {

void kx_Ladder::ToBottom() {
    HasPending = true;
    CurrentPoint = 0;
}

void kx_Ladder::ToMiddle() {
    HasPending = true;
    CurrentPoint = 1;
}

void kx_Ladder::SetToTop() {
    // Starts the reuse delay, so the trigger at the top does not catch the player again at once.
    LastTime = GetRuntime().Time();
    CurrentPoint = 2;
    HasPending = true;
}

void kx_Ladder::JumpOut() {
    LastTime = GetRuntime().Time();
}

glm::vec3 kx_Ladder::GetCurrent() const {
    if (CurrentPoint >= 0 && CurrentPoint < static_cast<int>(Points.size())) {
        if (const platform::SceneObject* point = Points[static_cast<std::size_t>(CurrentPoint)].Get()) {
            return point->GetTransform().Position();
        }
    }
    return GetTransform().Position();
}

bool kx_Ladder::CanUse() const {
    // After an exit at 10.0 s the ladder refuses at 11.4 and accepts at 11.6. LastTime starts at
    // minus infinity, so the first use passes.
    return GetRuntime().Time() - LastTime > kReuseDelay;
}

glm::vec3 kx_Ladder::ClimbDirection() const {
    return GetTransform().Forward();
}

glm::vec3 kx_Ladder::AwayFromFace() const {
    // With forward running up the ladder, its up axis points back at the climber.
    glm::vec3 away = GetTransform().Up();
    away.y = 0.0f;
    const float length = glm::length(away);
    // An up axis of (0, 0.6, -0.8) flattens to (0, 0, -1). One that points straight up leaves no
    // horizontal part, so a fixed direction avoids dividing by zero.
    return length > 1e-4f ? away / length : glm::vec3(0.0f, 0.0f, -1.0f);
}

void kx_Ladder::Awake() {
    if (platform::Collider* top = TopCollider.Get()) top->Object().SetName(std::string(TopColName));
    if (platform::Collider* bottom = BottomCollider.Get())
        bottom->Object().SetName(std::string(BottomColName));
}

void kx_Ladder::ReadFields(platform::FieldReader& fields) {
    fields.Read("Points", Points);
    fields.Read("TopCollider", TopCollider);
    fields.Read("BottomCollider", BottomCollider);
}

}  // namespace skirmish
