#pragma once
// One entry of the game manager's registry of characters in the scene.
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"

#include <string>

namespace skirmish {

struct SceneActors {
    std::string Name;
    // Weak: a character is destroyed on its owner's word while the record stays for its name.
    platform::Handle<platform::SceneObject> Actor;
    platform::Handle<platform::NetworkView> ActorView;
    bool isRealPlayer = true;
    bool isAlive = true;

    // The character's transform; none once it is destroyed.
    platform::Transform* ActorTransform() const { return Actor ? &Actor->GetTransform() : nullptr; }
};

}  // namespace skirmish
