#pragma once
// A whole match without a window: simulated clients on one embedded relay, each a full
// runtime on the loopback transport, from room creation to the final scores, on a virtual
// clock as fast as the CPU allows.
#include "match/MatchTypes.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace skirmish {

struct HeadlessMatchOptions {
    int players = 4;
    int roomSize = 0;  // seats in the room; 0: as many as players
    // Bots fill the room up to players + bots seats (the room's "withbots"); 0: none.
    int bots = 0;
    GameMode mode = GameMode::TDM;
    std::string map = "Outpost";
    int roundTime = 120;  // seconds
    RoundStyle style = RoundStyle::Rounds;
    int rounds = 1;  // rounds to play in a Rounds room
    int maxKills = 0;
    std::uint64_t seed = 1;
    std::string password;
    double latencyMs = 0.0;
    double jitterMs = 0.0;
    double loss = 0.0;
    std::string relay;  // host:port of a running relay; empty: the embedded one
    // Join the match another process is running on the relay instead of opening one.
    bool join = false;
    std::filesystem::path assetsDir;
};

// A parsed command line: `run` with the options, or the exit code (2 for a bad option, with
// the error and usage written; 0 for --help).
struct HeadlessMatchCommand {
    HeadlessMatchOptions options;
    bool run = false;
    int exitCode = 0;
};
HeadlessMatchCommand ParseHeadlessMatchArgs(int argc, const char* const* argv, std::ostream& out,
                                            std::ostream& err);

// Runs the match, each client played by a simulated person through its touch controls; prints
// each kill as the first client's feed shows it ("kill: KILLER -> VICTIM [WEAPON]", then
// " (headshot)" for a headshot), each death by a fall or a suicide ("death: NAME (how)"), one
// scoreboard line per client and the closing "match:" line.
// 0 when the match ran to its end, 1 when it could not be set up or did not finish.
int RunHeadlessMatch(const HeadlessMatchOptions& options, std::ostream& out);

// Asks a running match to end at its next frame: the clients leave the room and disconnect,
// so the others see them go at once. Safe to call from a signal handler.
void RequestHeadlessStop();

// Parse, then run: the whole `skirmish --headless` program; SIGINT and SIGTERM stop it cleanly.
int HeadlessMatchMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "NAME TEAM KILLS DEATHS SCORE; ..." of every player in the current runtime's room, by name,
// then of every bot record the same way.
std::string ScoreboardOf();

}  // namespace skirmish
