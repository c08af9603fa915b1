#pragma once
// The look of the catalogue's weapons: each has a model template "Weapon_<name>" (the name
// without spaces or dashes, assets/weapons/build_models.py). In first person the model and the
// player's hands hang under a weapon camera of their own, drawn over the world after it, so
// the gun never sinks into a wall; in third person the model sits in a character's right hand.
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <string>
#include <string_view>

namespace skirmish::platform {
class Camera;
class Runtime;
class Transform;
}  // namespace skirmish::platform

namespace skirmish {

// "Desert Eagle" -> "Weapon_DesertEagle".
std::string WeaponModelTemplate(std::string_view weaponName);

struct FirstPersonWeaponOptions {
    float fieldOfView = 52.0f;  // narrower than the world's, so the gun is not stretched
    float nearClipPlane = 0.01f;
    int team = 1;         // sleeve colour
    bool aiming = false;  // held centred at the eye instead of at the hip
};

// Puts the weapon camera under the player's camera (made once, reused) and the weapon with
// both hands in front of it; the player's camera stops drawing the weapon layer. Returns the
// weapon model's root, or none when its template is missing (logged).
platform::Handle<platform::SceneObject> AttachFirstPersonWeapon(platform::Camera& eye,
                                                                std::string_view weaponName,
                                                                const FirstPersonWeaponOptions& options = {});
// Both hands and forearms on a first-person weapon model (once: a model that has them is left alone).
void AddFirstPersonHands(platform::Transform& weapon, int team);
// The weapon in a character's right hand bone ("Hand.R"), gripped at the model's origin.
platform::Handle<platform::SceneObject> AttachThirdPersonWeapon(platform::Transform& hand,
                                                                std::string_view weaponName);

}  // namespace skirmish
