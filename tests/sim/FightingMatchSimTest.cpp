// Simulated people fight a whole team deathmatch through their touch controls, over a link
// that is slow, uneven and lossy: people die, every client ends with the same scores, and
// every death is some kill of someone, counted once.
#include "match/HeadlessMatch.h"
#include "support/HeadlessOutput.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace skirmish::sim {
namespace {

TEST(FightingMatchSim, KillsHappenAndEveryOneIsCreditedOnceOnEveryClient) {
    HeadlessMatchOptions options;
    options.players = 4;
    options.mode = GameMode::TDM;
    options.map = "TestArena";
    options.roundTime = 60;
    options.seed = 11;
    options.latencyMs = 80.0;
    options.jitterMs = 40.0;
    options.loss = 0.2;
    std::ostringstream out;
    ASSERT_EQ(RunHeadlessMatch(options, out), 0) << out.str();

    const testing::HeadlessOutput read = testing::ReadHeadlessOutput(out.str());
    static const std::regex killLine(R"(Player\d -> Player\d \[[^\]]+\]( \(headshot\))?)");
    for (const std::string& line : read.kills) EXPECT_TRUE(std::regex_match(line, killLine)) << line;
    ASSERT_EQ(read.boards.size(), 4u) << out.str();
    for (const std::string& board : read.boards)
        EXPECT_EQ(board, read.boards.front()) << "the clients disagree";
    ASSERT_EQ(read.rowCount, 4) << read.boards.front();
    EXPECT_GT(read.boardKills, 0) << out.str();
    EXPECT_EQ(read.boardKills, read.boardDeaths - read.deathsByThemselves)
        << "a kill was credited twice or not at all\n"
        << out.str();
    EXPECT_EQ(static_cast<int>(read.kills.size()), read.boardKills)
        << "the kill feed and the scores disagree\n"
        << out.str();
}

}  // namespace
}  // namespace skirmish::sim
