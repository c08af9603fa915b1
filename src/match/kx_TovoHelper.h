#pragma once
// Base of most match components: connection, ownership, team and game-mode questions.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace skirmish {

class kx_TovoHelper : public platform::Component {
public:
    GameMode mGameMode = GameMode::FFA;
    bool GameModeDownloaded = false;

    platform::Transform& Root() const { return GetTransform().Root(); }
    platform::Transform* Parent() const { return GetTransform().Parent(); }
};

}  // namespace skirmish
