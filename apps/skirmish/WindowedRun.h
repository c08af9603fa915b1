#pragma once
// The game in a window: real clock, frame pacing, HUD, sound; or a screenshot after N frames.
#include <cstdint>
#include <string>

namespace skirmish::app {

struct WindowedOptions {
    std::string dataDir;
    std::string assetsDir;
    std::uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    int fps = 60;            // frame-rate target when the display does not pace us
    std::string screenshot;  // write a PNG after `frames` frames and quit
    int frames = 3;
    std::string scene;  // the first scene; empty: "MainMenu" ("TestRange" is built in code)
    std::string relay;  // "host:port" of a skirmish-relay for every region; empty: the region table
    // Staff accounts of the embedded relay, as skirmish-relay --staff reads them; empty: the
    // accounts of the game data (its asset and staff.json).
    std::string staffFile;
    std::string nickname;  // play under this name without the nickname panel; empty: ask
};

int RunWindowed(const WindowedOptions& options);

}  // namespace skirmish::app
