// Simulated people fight a whole team deathmatch through their touch controls, over a link
// that is slow, uneven and lossy: people die, every client ends with the same scores, and
// every death is some kill of someone, counted once.
#include "match/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace skirmish::sim {
namespace {

struct Row {
    int kills = 0;
    int deaths = 0;
};

// "NAME TEAM KILLS DEATHS SCORE; ..." into rows by name.
std::map<std::string, Row> RowsOf(const std::string& board) {
    std::map<std::string, Row> rows;
    static const std::regex row(R"((\w+) (\w+) (\d+) (\d+) (-?\d+))");
    for (auto it = std::sregex_iterator(board.begin(), board.end(), row); it != std::sregex_iterator(); ++it)
        rows[(*it)[1]] = {std::stoi((*it)[3]), std::stoi((*it)[4])};
    return rows;
}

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

    std::vector<std::string> boards;
    int killLines = 0;
    int deathsByThemselves = 0;
    static const std::regex killLine(R"(kill: Player\d -> Player\d \[[^\]]+\]( \(headshot\))?)");
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("scoreboard[")) boards.push_back(line.substr(line.find(": ") + 2));
        if (line.starts_with("death: ")) ++deathsByThemselves;
        if (!line.starts_with("kill: ")) continue;
        ++killLines;
        EXPECT_TRUE(std::regex_match(line, killLine)) << line;
    }
    ASSERT_EQ(boards.size(), 4u) << out.str();
    for (const std::string& board : boards) EXPECT_EQ(board, boards.front()) << "the clients disagree";

    const std::map<std::string, Row> rows = RowsOf(boards.front());
    ASSERT_EQ(rows.size(), 4u) << boards.front();
    int kills = 0;
    int deaths = 0;
    for (const auto& [name, row] : rows) {
        kills += row.kills;
        deaths += row.deaths;
    }
    EXPECT_GT(kills, 0) << out.str();
    EXPECT_EQ(kills, deaths - deathsByThemselves) << "a kill was credited twice or not at all\n" << out.str();
    EXPECT_EQ(killLines, kills) << "the kill feed and the scores disagree\n" << out.str();
}

}  // namespace
}  // namespace skirmish::sim
