// The game. With a display it would open a window; without one (or with --headless) it runs
// the match on a virtual clock and prints what happened.
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

struct Options {
    std::string dataDir;
    std::string assetsDir;
    bool headless = false;
    float seconds = 10.0f;
    std::uint64_t seed = 1;
};

int RunHeadless(const Options& options) {
    skirmish::platform::RuntimeOptions runtimeOptions;
    runtimeOptions.name = "player";
    runtimeOptions.seed = options.seed;
    runtimeOptions.dataDir = options.dataDir;
    runtimeOptions.assetsDir = options.assetsDir;
    skirmish::platform::Runtime runtime(runtimeOptions);
    skirmish::platform::LogInfo("Headless run: no window is built yet, so the runtime ticks on a virtual clock");
    const float dt = 1.0f / 60.0f;
    const int frames = static_cast<int>(options.seconds / dt);
    for (int i = 0; i < frames; ++i) runtime.Tick(dt);
    std::cout << "headless run finished: " << runtime.FrameCount() << " frames, " << runtime.FrameTime()
              << " s of engine time, " << runtime.GetScene().ObjectCount() << " objects\n";
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Skirmish: a multiplayer first-person shooter"};
    Options options;
    app.set_version_flag("--version", std::string("skirmish ") + SKIRMISH_VERSION);
    app.add_option("--data", options.dataDir, "Folder for preferences and saved data");
    app.add_option("--assets", options.assetsDir, "Folder with the game's content");
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_option("--seconds", options.seconds, "Length of a headless run in seconds of game time");
    app.add_option("--seed", options.seed, "Seed of the random numbers");
    CLI11_PARSE(app, argc, argv);
    return RunHeadless(options);
}
