#pragma once
// A jump pad: the local player entering its trigger is launched at the next grounded step.
#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

#include <string>

namespace skirmish {

class kx_JumpPlatform : public platform::Component, public platform::PhysicsListener {
public:
    float JumpForce = 15.0f;
    std::string JumpSound;  // clip name; empty for none

    void OnTriggerEnter(platform::Collider& other) override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish
