// The real skirmish --headless program playing through the real relay over UDP: its clients
// enter the room's map the way the lobby does, or leave a map that cannot be played.
#include "e2e/RelayProcess.h"
#include "support/HeadlessOutput.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace skirmish::e2e {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// `more` adds match options to the command line.
ProgramRun RunHeadless(std::uint16_t port, const std::string& map, const std::string& more = "--players 2",
                       int roundTime = 3) {
    const std::string command = std::string(SKIRMISH_GAME_PROGRAM) +
                                " --headless --relay 127.0.0.1:" + std::to_string(port) + " " + more +
                                " --round-time " + std::to_string(roundTime) + " --map " + map + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(HeadlessMatchE2E, ClientsPlayAPlayableMapAndLeaveOneThatIsNot) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    const ProgramRun played = RunHeadless(relay.Port(), "TestArena");
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("match: mode=TDM map=TestArena players=2 bots=0 rounds=1"),
              std::string::npos)
        << played.output;
    EXPECT_NE(played.output.find("scoreboard[Player2]: Player1 "), std::string::npos) << played.output;
    // A player's team choice is a kill-feed line: both clients show it, one of them through the relay.
    const auto lines = [&](const std::string& line) {
        std::size_t count = 0;
        for (std::size_t at = played.output.find(line); at != std::string::npos;
             at = played.output.find(line, at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(lines("Kill feed: Player2 | Join in "), 2u) << played.output;

    const ProgramRun missing = RunHeadless(relay.Port(), "Nowhere");
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find("The map \"Nowhere\" of the room could not be loaded"), std::string::npos)
        << missing.output;
    EXPECT_EQ(missing.output.find("match:"), std::string::npos) << missing.output;
}

// Capture the flag through the relay program: the players' flag calls cross real UDP, each
// capture reaches every client, and the first one ends the round. The first capture comes
// after about half a minute; the round leaves room for a slower one on a busy machine.
TEST(HeadlessMatchE2E, CaptureTheFlagCountsCapturesOverUdp) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    const ProgramRun played =
        RunHeadless(relay.Port(), "TestArena", "--players 4 --mode CTF --max-kills 1", 90);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(played.output, found, std::regex(R"(match: mode=CTF .* captures=(\d+))")))
        << played.output;
    EXPECT_GE(std::stoi(found[1]), 1) << played.output;
    EXPECT_EQ(played.output.find("Dropped \"On"), std::string::npos) << "an honest flag call was refused";
}

// Three simulated people fight a free for all through the relay program: every kill crosses
// real UDP, each is credited once, and all three clients end with the same scores. In-process
// runs of these settings over 30 seeds gave 3 to 6 kills each, so a kill is near certain.
TEST(HeadlessMatchE2E, PlayersFightAndEveryClientCountsTheSameKills) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    const ProgramRun played = RunHeadless(relay.Port(), "TestArena", "--players 3 --mode FFA", 25);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    const testing::HeadlessOutput read = testing::ReadHeadlessOutput(played.output);
    EXPECT_GE(read.kills.size(), 1u) << played.output;
    ASSERT_EQ(read.boards.size(), 3u) << played.output;
    for (const std::string& board : read.boards) EXPECT_EQ(board, read.boards.front()) << played.output;
    EXPECT_EQ(read.boardKills, read.boardDeaths - read.deathsByThemselves) << played.output;
    EXPECT_EQ(static_cast<int>(read.kills.size()), read.boardKills) << played.output;
}

// The creation keys and "RoomTime" go to the relay as the master's, and nothing the game
// writes in a match breaks a rule of the relay: it refuses and logs what it does not take.
TEST(HeadlessMatchE2E, AMatchWritesNothingTheRelayRefuses) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    const ProgramRun played = RunHeadless(relay.Port(), "Outpost", "--players 4 --mode TDM --password pw");
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("match: mode=TDM"), std::string::npos) << played.output;
    EXPECT_EQ(relay.Stop(), 0);
    const std::string& log = relay.Output();
    EXPECT_NE(log.find("Room \""), std::string::npos) << log;
    EXPECT_EQ(log.find("may not change"), std::string::npos) << log;
    EXPECT_EQ(log.find("dropped a bad packet"), std::string::npos) << log;
}

// Bots of the master client walk, stream and keep their records on the other client over UDP.
TEST(HeadlessMatchE2E, BotsOfTheMasterReachTheOtherClientThroughTheRelay) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    const ProgramRun played = RunHeadless(relay.Port(), "Outpost", "--players 2 --bots 4 --mode TDM");
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_NE(played.output.find("match: mode=TDM map=Outpost players=2 bots=4"), std::string::npos)
        << played.output;
    auto board = [&](const std::string& client) {
        const std::size_t at = played.output.find("scoreboard[" + client + "]: ");
        if (at == std::string::npos) return std::string();
        const std::size_t from = played.output.find(": ", at) + 2;
        return played.output.substr(from, played.output.find('\n', from) - from);
    };
    EXPECT_NE(board("Player1").find("BOT "), std::string::npos) << played.output;
    EXPECT_EQ(board("Player2"), board("Player1")) << "the bot records differ between the clients";
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_EQ(relay.Output().find("dropped a bad packet"), std::string::npos) << relay.Output();
}

}  // namespace
}  // namespace skirmish::e2e
