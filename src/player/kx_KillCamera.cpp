/*
 * Trails a target at a set distance and height and keeps turning to face it. SetTarget stores the
 * killer and a fallback, Target picks between them anew on each call, and LateUpdate moves the
 * camera towards the spot that follows from the choice.
 */
#include "player/kx_KillCamera.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "player/kx_PlayerDamageManager.h"

#include <glm/glm.hpp>

namespace skirmish {

void kx_KillCamera::ReadFields(platform::FieldReader& fields) {
    fields.Read("Distance", Distance);
    fields.Read("Height", Height);
    fields.Read("Follow", Follow);
}

void kx_KillCamera::SetTarget(platform::ActorNumber /*killer*/, DamageCause cause,
                              const std::string& killerName, platform::Transform* fallback) {
    m_killerName = killerName;
    m_fallback = fallback ? &fallback->Object() : nullptr;
    // Drops the killer of an earlier death, so causes that name no opponent go straight to the
    // fallback.
    m_killer = nullptr;
    if (cause != DamageCause::Player && cause != DamageCause::Explosion && cause != DamageCause::Bot) return;
    // Avatars carry their player's nickname; the killer's is the live one with a damage manager.
    for (kx_PlayerDamageManager* health : GetScene().FindObjectsOfType<kx_PlayerDamageManager>()) {
        if (health->Object().Name() == killerName && !health->dead) m_killer = health->Object();
    }
}

platform::Transform* kx_KillCamera::Target() const {
    // Checked on each call, so the view moves to the fallback as soon as the killer's avatar is
    // gone or inactive.
    if (platform::SceneObject* killer = m_killer.Get(); killer && killer->ActiveInHierarchy())
        return &killer->GetTransform();
    return m_fallback ? &m_fallback->GetTransform() : nullptr;
}

void kx_KillCamera::LateUpdate() {
    const platform::Transform* target = Target();
    if (!target) return;
    platform::Transform& self = GetTransform();
    const glm::vec3 focus = target->Position();
    glm::vec3 away = self.Position() - focus;
    away.y = 0.0f;
    // Keeps the side the camera is already on. Straight above or below the target there is no
    // horizontal direction to normalize, so it goes behind the target instead.
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : -target->Forward();
    const glm::vec3 wanted = focus + away * Distance + glm::vec3(0.0f, Height, 0.0f);
    // At Follow 5 a frame of 0.02 s covers a tenth of the remaining way; the clamp stops a frame
    // longer than 0.2 s from overshooting.
    const float step = glm::clamp(GetRuntime().DeltaTime() * Follow, 0.0f, 1.0f);
    self.SetPosition(glm::mix(self.Position(), wanted, step));
    const glm::vec3 look = focus - self.Position();
    if (glm::length(look) > 1e-3f) self.SetForward(glm::normalize(look));
}

}  // namespace skirmish
