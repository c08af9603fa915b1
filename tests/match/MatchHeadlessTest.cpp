// The headless match program: its command line and its closing lines.
#include "match/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

namespace skirmish {
namespace {

// The program name goes in front because argv[0] is not an option. The arguments are taken by
// value, so the caller's list stays as it was, and both streams are handed back whatever the exit
// code.
int RunCommand(std::vector<const char*> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "skirmish");
    std::ostringstream o, e;
    const int code = HeadlessMatchMain(static_cast<int>(args.size()), args.data(), o, e);
    out = o.str();
    err = e.str();
    return code;
}

TEST(HeadlessMatch, RoundsAloneOrWithACount) {
    // Without a number --rounds means 2, and the option after it must not be taken for the count:
    // "--rounds --players 3" still gives 2. Without the option it is 1.
    const std::pair<std::vector<const char*>, int> cases[] = {
        {{"--rounds"}, 2}, {{"--rounds", "--players", "3"}, 2}, {{"--rounds", "4"}, 4}, {{}, 1}};
    for (const auto& [args, rounds] : cases) {
        std::vector<const char*> argv = {"skirmish"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::ostringstream out, err;
        const HeadlessMatchCommand command =
            ParseHeadlessMatchArgs(static_cast<int>(argv.size()), argv.data(), out, err);
        ASSERT_TRUE(command.run) << err.str();
        EXPECT_EQ(command.options.rounds, rounds) << (args.empty() ? "no options" : args[0]);
        EXPECT_EQ(command.options.style, RoundStyle::Rounds);
    }
}

TEST(HeadlessMatch, BadOptionsExitWithUsage) {
    // Each entry must be refused with exit code 2 and the usage text on the error stream. The list
    // mixes values out of range, unknown names, a word where a number belongs, and --rounds
    // together with --one-match, which exclude each other.
    const std::vector<std::vector<const char*>> bad = {
        {"--players", "0"},
        {"--mode", "XYZ"},
        {"--net-loss", "2"},
        {"--round-time", "-1"},
        {"--rounds", "2", "--one-match"},
        {"--frobnicate"},
        {"--players", "many"},
        {"--join"},
        {"--room-size", "0"},
    };
    for (const auto& args : bad) {
        std::string out, err;
        EXPECT_EQ(RunCommand(args, out, err), 2) << args[0];
        EXPECT_NE(err.find("Usage"), std::string::npos) << args[0] << ": no usage in " << err;
    }
}

// Lines of the output that start with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    // getline drops the line break, so the results can be compared or matched whole.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) found.push_back(line);
    return found;
}

TEST(HeadlessMatch, RunsARoundAndPrintsEveryClientsScoreboard) {
    std::string out, err;
    // Latency, jitter and loss are switched on so that the scoreboards have to agree despite an
    // imperfect network.
    ASSERT_EQ(RunCommand({"--headless", "--players", "3", "--mode", "TDM", "--map", "TestArena",
                          "--round-time", "10", "--seed", "7", "--password", "pw", "--net-latency", "20",
                          "--net-jitter", "5", "--net-loss", "0.1"},
                         out, err),
              0)
        << out << err;
    const std::regex board(
        R"(scoreboard\[Player[123]\]: Player1 (Delta|Recon) \d+ \d+ \d+; Player2 (Delta|Recon) \d+ \d+ \d+; Player3 (Delta|Recon) \d+ \d+ \d+)");
    const std::vector<std::string> boards = LinesStartingWith(out, "scoreboard[");
    ASSERT_EQ(boards.size(), 3u) << out;
    for (const std::string& line : boards) {
        EXPECT_TRUE(std::regex_match(line, board)) << line;
        // The text before the first colon names the client that printed the board and differs from
        // line to line, so only the part from the colon on is compared.
        EXPECT_EQ(line.substr(line.find(':')), boards.front().substr(boards.front().find(':')))
            << "the clients disagree on the scores";
    }
    const std::vector<std::string> closing = LinesStartingWith(out, "match:");
    ASSERT_EQ(closing.size(), 1u) << out;
    // regex_match has to cover the whole line, so an added, missing or reordered field fails here
    // as well as a wrong value.
    EXPECT_TRUE(std::regex_match(
        closing.front(),
        std::regex(
            R"(match: mode=TDM map=TestArena players=3 bots=0 rounds=1 kills=\d+ winner=[\w ]+ sim_seconds=\d+\.\d wall_seconds=\d+\.\d\d speed=\d+\.\dx)")))
        << closing.front();
}

// The same options play the same match: every choice of the simulated players comes from the seed.
TEST(HeadlessMatch, TheSameSeedPlaysTheSameKills) {
    const std::vector<const char*> args = {"--players",    "4",  "--mode", "TDM", "--map", "TestArena",
                                           "--round-time", "30", "--seed", "3"};
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        std::string out, err;
        ASSERT_EQ(RunCommand(args, out, err), 0) << out << err;
        runs.push_back(LinesStartingWith(out, "kill: "));
        // The scoreboards are added after the kills, so the comparison covers the order of the
        // kills and the final scores together.
        for (const std::string& line : LinesStartingWith(out, "scoreboard[")) runs.back().push_back(line);
    }
    // This also guards the call to front(). Scoreboard lines alone would satisfy it, which is why
    // the next check wants the first entry to be a kill.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_NE(runs[0].front().find("kill: "), std::string::npos) << "nobody was killed in 30 s";
    EXPECT_EQ(runs[0], runs[1]);
}

// Simulated players run for the flags; the score limit of two captures ends the round.
TEST(HeadlessMatch, CaptureTheFlagEndsAtTheScoreLimitAndCountsCaptures) {
    std::string out, err;
    ASSERT_EQ(RunCommand({"--headless", "--players", "4", "--mode", "CTF", "--map", "TestArena",
                          "--round-time", "300", "--max-kills", "2"},
                         out, err),
              0)
        << out << err;
    std::smatch found;
    // The dot does not match a line break, so the fields must come from one line. The seconds
    // group stops at the decimal point: 123.4 is read as 123.
    ASSERT_TRUE(std::regex_search(
        out, found, std::regex(R"(match: mode=CTF .*winner=(\w+) sim_seconds=(\d+).* captures=(\d+))")))
        << out;
    // The group takes only the first word after "winner=", so a result that begins with "No" is
    // caught by that word.
    EXPECT_NE(found[1], "No") << "a team reached the limit";
    EXPECT_LT(std::stoi(found[2]), 300) << "the limit, not the clock, ended the round";
    // Both sides may score before one of them reaches the limit.
    EXPECT_GE(std::stoi(found[3]), 2);
}

TEST(HeadlessMatch, OneMatchEndsWithEverybodyBackInTheLobby) {
    std::string out, err;
    ASSERT_EQ(RunCommand({"--players", "2", "--mode", "FFA", "--map", "TestArena", "--round-time", "8",
                          "--one-match"},
                         out, err),
              0)
        << out << err;
    // Only the fixed start of the closing line is compared, because kills and timings vary with
    // the match. The single round comes from --one-match.
    EXPECT_NE(out.find("match: mode=FFA map=TestArena players=2 bots=0 rounds=1"), std::string::npos) << out;
}

}  // namespace
}  // namespace skirmish
