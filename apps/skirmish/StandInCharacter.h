#pragma once
// A soldier made of primitives on a bone hierarchy with the rig's bone names (Hips, Spine,
// Chest, Neck, Head, UpperArm/LowerArm/Hand, UpperLeg/LowerLeg/Foot with .L/.R), posed holding
// a weapon at the shoulder. The demo scenes and the render benchmark use it to show fighters.
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace skirmish::platform {
class Scene;
}

namespace skirmish::app {

struct StandInPose {
    glm::vec3 position{0.0f};  // feet
    float yaw = 0.0f;          // degrees, 0 faces +Z
    float aimPitch = 0.0f;     // degrees, positive aims down
    bool crouching = false;
};

// Builds the character in team colour (1 or 2) with the weapon in its right hand; returns
// the root. The weapon's marks ("Muzzle", "ShellPort") are found under "Hand.R".
platform::SceneObject& BuildStandInCharacter(platform::Scene& scene, const StandInPose& pose, int team,
                                             std::string_view weaponName);

}  // namespace skirmish::app
