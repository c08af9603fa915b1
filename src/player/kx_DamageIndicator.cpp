/*
 * Turns the position a hit came from into a fading, rotating arrow. AttackFrom stores the position
 * and refills alpha; Update then drains it each frame and works the angle out anew, so the arrow
 * follows as the view or the target moves.
 */
#include "player/kx_DamageIndicator.h"

#include "hud/kx_UIReferences.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/OpacityGroup.h"

#include <glm/glm.hpp>

namespace skirmish {

void kx_DamageIndicator::ReadFields(platform::FieldReader& fields) {
    fields.Read("target", target);
    fields.Read("IndicatorImage", IndicatorImage);
}

void kx_DamageIndicator::Awake() {
    if (!IndicatorImage) {
        if (kx_UIReferences* hud = kx_UIReferences::Instance()) IndicatorImage = hud->DamageIndicator;
    }
    if (platform::OpacityGroup* image = IndicatorImage.Get()) {
        if (platform::Transform* parent = image->GetTransform().Parent()) IndicatorPivot = parent->Object();
    }
    if (!target) target = Object();
}

void kx_DamageIndicator::AttackFrom(const glm::vec3& p) {
    // The exact origin stands for no attacker position, and leaves a running arrow alone.
    if (p == glm::vec3(0.0f)) return;
    alpha = 3.0f;
    attackDirection = p;
}

float kx_DamageIndicator::RotationFor(const glm::vec3& from, const glm::vec3& at, const glm::vec3& forward) {
    glm::vec3 v = from - at;
    v.y = 0.0f;
    if (glm::length(v) < 1e-6f) return 0.0f;
    v = glm::normalize(v);
    const float d = glm::dot(forward, v);
    const glm::vec3 c = glm::cross(forward, v);
    // With a forward of (0,0,1), an attacker at +x gives d = 0 and c.y = 1, so 90; one at -x gives
    // -90, and one straight behind has d = -1, so -180.
    return (1.0f - d) * (c.y > 0.0f ? 90.0f : -90.0f);
}

void kx_DamageIndicator::Update() {
    // Tested before the subtraction, so the frame in which alpha runs out still writes that last
    // value to the image.
    if (alpha <= 0.0f) return;
    alpha -= GetRuntime().DeltaTime();
    const platform::Camera* camera = platform::Camera::Main(GetRuntime());
    const glm::vec3 forward = camera ? camera->GetTransform().Forward() : GetTransform().Forward();
    const glm::vec3 at = target ? target->GetTransform().Position() : GetTransform().Position();
    rotationOffset = RotationFor(attackDirection, at, forward);
    if (platform::OpacityGroup* image = IndicatorImage.Get()) image->SetAlpha(alpha);
    if (platform::SceneObject* pivot = IndicatorPivot.Get()) {
        const glm::vec3 euler = pivot->GetTransform().EulerAngles();
        pivot->GetTransform().SetEulerAngles({euler.x, euler.y, -rotationOffset});
    }
}

}  // namespace skirmish
