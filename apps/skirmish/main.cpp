// The game. With a display it opens a window; without one (or with --headless) it plays a
// whole match of simulated clients on a virtual clock and prints what happened.
#include "WindowedRun.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Window.h"

#include <SDL_hints.h>
#include <CLI/CLI.hpp>

#include "match/HeadlessMatch.h"
#include "match/kx_GameData.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <regex>
#include <string>
#include <string_view>

namespace {

struct Options {
    skirmish::app::WindowedOptions window;
    bool headless = false;
    float seconds = 10.0f;
    std::string size;
};

bool HasArgument(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '='))
            return true;
    }
    return false;
}

// Ticks one idle runtime for --seconds of engine time (the runtime's own smoke run).
int RunIdle(const Options& options) {
    skirmish::platform::RuntimeOptions runtimeOptions;
    runtimeOptions.name = "player";
    runtimeOptions.seed = options.window.seed;
    runtimeOptions.dataDir = options.window.dataDir;
    runtimeOptions.assetsDir = options.window.assetsDir;
    skirmish::platform::Runtime runtime(runtimeOptions);
    skirmish::platform::LogInfo("Idle run: one runtime ticks on a virtual clock");
    const float dt = 1.0f / 60.0f;
    const int frames = static_cast<int>(options.seconds / dt);
    for (int i = 0; i < frames; ++i) runtime.Tick(dt);
    std::cout << "headless run finished: " << runtime.FrameCount() << " frames, " << runtime.FrameTime()
              << " s of engine time, " << runtime.GetScene().ObjectCount() << " objects\n";
    return EXIT_SUCCESS;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    std::smatch match;
    static const std::regex pattern(R"((\d{2,5})[xX](\d{2,5}))");
    if (!std::regex_match(text, match, pattern)) return false;
    width = std::stoi(match[1]);
    height = std::stoi(match[2]);
    return true;
}

// Reads a password from standard input (not echoed on a terminal) and prints the hash string a
// staff account stores; the password itself is wiped at once.
int HashPassword() {
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::cerr << "Password: " << std::flush;
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    if (password.empty()) {
        std::cerr << "skirmish: no password given on standard input\n";
        return 2;
    }
    const auto hash = skirmish::HashStaffPassword(password);  // wipes the password
    if (!hash) {
        std::cerr << "skirmish: the password could not be hashed\n";
        return EXIT_FAILURE;
    }
    std::cout << *hash << '\n';
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a window the match runner takes the command line: it has options of its own.
    const bool help = HasArgument(argc, argv, "--help") || HasArgument(argc, argv, "-h");
    const bool headless =
        HasArgument(argc, argv, "--headless") ||
        (!skirmish::platform::DisplayAvailable() && !HasArgument(argc, argv, "--screenshot") &&
         !HasArgument(argc, argv, "--version") && !help);
    if (HasArgument(argc, argv, "--hash-password")) return HashPassword();
    if (headless && !HasArgument(argc, argv, "--seconds")) {
        // Started bare without a display (`make run` on a server): one player against bots, as
        // the window's quick match would give.
        if (argc == 1) {
            const char* const bare[] = {argv[0], "--players", "1", "--bots", "7", "--mode", "TDM"};
            return skirmish::HeadlessMatchMain(7, bare, std::cout, std::cerr);
        }
        return skirmish::HeadlessMatchMain(argc, argv, std::cout, std::cerr);
    }
    CLI::App app{"Skirmish: a multiplayer first-person shooter (--headless --help lists the match options)"};
    Options options;
    app.set_version_flag("--version", std::string("skirmish ") + SKIRMISH_VERSION);
    app.add_option("--data", options.window.dataDir, "Folder for preferences and saved data");
    app.add_option("--assets", options.window.assetsDir, "Folder with the game's content");
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_option("--seconds", options.seconds, "Length of a headless run in seconds of game time");
    app.add_option("--seed", options.window.seed, "Seed of the random numbers");
    app.add_option("--size", options.size, "Window size, e.g. 1280x720");
    app.add_flag("--fullscreen", options.window.fullscreen, "Fill the screen");
    app.add_option("--fps", options.window.fps, "Frame-rate target (0: as fast as the display allows)");
    app.add_option("--scene", options.window.scene,
                   "First scene to show (default MainMenu; TestRange and Combat are built in)");
    app.add_option("--screenshot", options.window.screenshot, "Render some frames, write this PNG and quit");
    app.add_option("--frames", options.window.frames, "Frames to render before the screenshot")
        ->check(CLI::PositiveNumber);
    app.add_option("--relay", options.window.relay, "host:port of a skirmish-relay to use for every region");
    app.add_option("--staff", options.window.staffFile,
                   "Staff accounts file of the embedded relay (as skirmish-relay --staff reads it)");
    app.add_option("--nickname", options.window.nickname,
                   "Play under this name without being asked (two windows on one relay, pictures)");
    bool hashPassword = false;  // handled before parsing; listed here for --help
    app.add_flag("--hash-password", hashPassword,
                 "Read a staff password from standard input and print its hash");
    CLI11_PARSE(app, argc, argv);
    if (!options.size.empty() && !ParseSize(options.size, options.window.width, options.window.height)) {
        std::cerr << "skirmish: --size expects WIDTHxHEIGHT, e.g. 1280x720\n";
        return EXIT_FAILURE;
    }
    const bool screenshot = !options.window.screenshot.empty();
    // A screenshot needs no display: the offscreen driver renders without a server.
    if (screenshot && !skirmish::platform::DisplayAvailable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (screenshot) return skirmish::app::RunWindowed(options.window);
    if (headless || options.headless) return RunIdle(options);
    return skirmish::app::RunWindowed(options.window);
}
