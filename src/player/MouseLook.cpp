/*
 * Accumulates yaw and pitch in two target rotations and writes them to the character and camera
 * transforms, so a rotation set on those transforms elsewhere is overwritten at the next turn.
 * Init has to run first, or the view jumps from its current pose to the default targets. The
 * overload that reads the pad builds a look delta and passes it to the one that turns.
 */
#include "player/MouseLook.h"

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "player/kx_TouchHelper.h"
#include "player/kx_TouchPad.h"

namespace skirmish {

void MouseLook::Init(const platform::Transform& character, const platform::Transform& camera,
                     float sensitivity) {
    m_CharacterTargetRot = character.LocalRotation();
    m_CameraTargetRot = camera.LocalRotation();
    XSensitivity = YSensitivity = sensitivity;
}

void MouseLook::LookRotation(platform::Transform& character, platform::Transform& camera) {
    const kx_TouchPad* pad = kx_TouchPad::Instance();
    if (!pad || !pad->IsActiveAndEnabled()) return;
    glm::vec2 look = pad->GetInput(XSensitivity);
    // The pad scales by one sensitivity; the vertical one may differ.
    if (XSensitivity != 0.0f) look.y *= YSensitivity / XSensitivity;
    LookRotation(character, camera, look);
}

void MouseLook::LookRotation(platform::Transform& character, platform::Transform& camera, glm::vec2 look) {
    const float yaw = InvertHorizontal ? -look.x : look.x;
    // Without inversion the vertical sign flips: a look.y of 3 turns the camera by -3 degrees
    // about X.
    const float pitch = InvertVertical ? look.y : -look.y;
    m_CharacterTargetRot *= glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    m_CameraTargetRot *= glm::angleAxis(glm::radians(pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    if (clampVerticalRotation) {
        // Clamping the stored target, not just the output, keeps excess pitch from piling up, so
        // reversing at the limit responds at once.
        m_CameraTargetRot = kx_TouchHelper::ClampRotationAroundXAxis(m_CameraTargetRot, MinimumX, MaximumX);
    }
    // The clamp leaves w at 1; the transforms want unit rotations.
    camera.SetLocalRotation(glm::normalize(m_CameraTargetRot));
    character.SetLocalRotation(glm::normalize(m_CharacterTargetRot));
}

void MouseLook::ReadFields(platform::FieldReader& fields) {
    fields.Read("XSensitivity", XSensitivity);
    fields.Read("YSensitivity", YSensitivity);
    fields.Read("clampVerticalRotation", clampVerticalRotation);
    fields.Read("MinimumX", MinimumX);
    fields.Read("MaximumX", MaximumX);
    fields.Read("InvertVertical", InvertVertical);
    fields.Read("InvertHorizontal", InvertHorizontal);
}

}  // namespace skirmish
