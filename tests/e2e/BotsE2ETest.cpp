// Bots in a real headless match on the real relay: a second game process joining late ends the
// round with the same bot records as the host whose bots they are.
#include "e2e/ChildProcess.h"
#include "e2e/RelayProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace skirmish::e2e {
namespace {

ChildProcess HeadlessGame(const RelayProcess& relay, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--relay", relay.Address(), "--players", "1",  "--round-time",
                                  "12",         "--map",   "TestArena",     "--mode",    "FFA"};
    args.insert(args.end(), extra.begin(), extra.end());
    return ChildProcess(SKIRMISH_GAME_PROGRAM, args);
}

// The bot rows ("BOT NAME TEAM KILLS DEATHS SCORE") of the scoreboard line of `client`.
std::vector<std::string> BotRows(const std::string& output, const std::string& client) {
    const std::string marker = "scoreboard[" + client + "]: ";
    const std::size_t at = output.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t end = output.find('\n', at);
    std::stringstream line(output.substr(at + marker.size(), end - at - marker.size()));
    std::vector<std::string> rows;
    for (std::string row; std::getline(line, row, ';');) {
        if (row.starts_with(' ')) row.erase(0, 1);
        if (row.starts_with("BOT ")) rows.push_back(row);
    }
    return rows;
}

TEST(BotsE2E, AGuestJoiningLateEndsTheRoundWithTheHostsBotRecords) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    ChildProcess host = HeadlessGame(relay, {"--bots", "3"});
    ASSERT_NE(host.WaitFor("clock[Player1]: ", 10.0), std::string::npos) << host.Output();
    ChildProcess guest = HeadlessGame(relay, {"--join"});
    ASSERT_NE(guest.WaitFor("clock[Guest1]: ", 10.0), std::string::npos) << guest.Output();

    ASSERT_NE(host.WaitFor("match: ", 40.0), std::string::npos) << host.Output();
    ASSERT_NE(guest.WaitFor("match: ", 40.0), std::string::npos) << guest.Output();
    EXPECT_EQ(host.Stop(), 0) << host.Output();
    EXPECT_EQ(guest.Stop(), 0) << guest.Output();

    const std::vector<std::string> hostRows = BotRows(host.Output(), "Player1");
    EXPECT_EQ(hostRows.size(), 4u) << "a room for 1 player and 3 bots seats 4 bots in free for all:\n"
                                   << host.Output();
    EXPECT_EQ(BotRows(guest.Output(), "Guest1"), hostRows) << guest.Output();
    EXPECT_EQ(guest.Output().find("\"SyncAllBotsStats\" dropped"), std::string::npos) << guest.Output();
}

}  // namespace
}  // namespace skirmish::e2e
