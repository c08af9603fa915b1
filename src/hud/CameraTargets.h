#pragma once
// The characters a watching camera may look at: the game manager's registry, without the
// entries whose character has gone (its player left, or it died and was removed).
#include <vector>

namespace skirmish::platform {
class Transform;
}

namespace skirmish {

class kx_GameManager;

// Other players' and bots' characters; the local player's own is left out.
std::vector<platform::Transform*> LiveActors(const kx_GameManager* manager);
// The index `step` places after (or before, for -1) `current` in a list of `count`, wrapping.
int WrapIndex(int current, int step, int count);

}  // namespace skirmish
