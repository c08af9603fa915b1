#pragma once
// A practice match dressed for the HUD pictures (--scene HudMatch, HudScoreboard, HudTeamChoice):
// a practice room with bots on Outpost and, once the player stands there, a few kill-feed lines,
// the player's own kill notice, and for the second picture the scoreboard held open.
#include <string>

namespace skirmish::platform {
class Runtime;
}

namespace skirmish::app {

bool IsHudShowcase(const std::string& scene);
void BuildHudShowcase(platform::Runtime& runtime, const std::string& scene);

}  // namespace skirmish::app
