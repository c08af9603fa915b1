#pragma once
// A practice match dressed for the README's HUD pictures (--scene HudMatch, --scene HudScoreboard):
// once the player stands on Outpost, a few kill-feed lines, the player's own kill notice, a
// team-mate with a name tag ahead, and for the second picture the scoreboard held open.
#include <string>

namespace skirmish::platform {
class Runtime;
}

namespace skirmish::app {

bool IsHudShowcase(const std::string& scene);
void BuildHudShowcase(platform::Runtime& runtime, const std::string& scene);

}  // namespace skirmish::app
