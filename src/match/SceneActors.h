#pragma once
// One entry of the game manager's registry of characters in the scene.
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"

#include <string>

namespace skirmish {

struct SceneActors {
    std::string Name;
    platform::Transform* Actor = nullptr;  // valid while ActorView is
    platform::Handle<platform::NetworkView> ActorView;
    bool isRealPlayer = true;
    bool isAlive = true;
};

}  // namespace skirmish
