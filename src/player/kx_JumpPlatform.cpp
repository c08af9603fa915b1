/*
 * Throws the local player upward when their body enters the pad's trigger, by handing JumpForce to
 * the body's controller and playing an optional sound.
 */
#include "player/kx_JumpPlatform.h"

#include "platform/audio/Audio.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "player/kx_FirstPersonController.h"

namespace skirmish {

void kx_JumpPlatform::OnTriggerEnter(platform::Collider& other) {
    // A pad that is switched off neither throws nor sounds, even if the trigger event still
    // arrives.
    if (!IsActiveAndEnabled()) return;
    // Remote copies are tagged "Remote": only the local player's own body is thrown.
    platform::SceneObject& body = other.Object();
    if (!body.CompareTag("Player")) return;
    kx_FirstPersonController* controller = body.GetComponent<kx_FirstPersonController>();
    if (!controller) return;
    controller->PlatformJump(JumpForce);
    // Reached only after a throw, so other bodies make no sound; it plays at the pad's position.
    if (!JumpSound.empty()) {
        platform::Audio::Of(GetRuntime()).PlayClipAtPoint(JumpSound, GetTransform().Position());
    }
}

void kx_JumpPlatform::ReadFields(platform::FieldReader& fields) {
    fields.Read("JumpForce", JumpForce);
    fields.Read("JumpSound", JumpSound);
}

}  // namespace skirmish
