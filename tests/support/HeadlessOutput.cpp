/*
 * Sorts the printed lines by their prefix into kills, deaths and scoreboards, then adds up the
 * rows of the first board.
 */
#include "support/HeadlessOutput.h"

#include <regex>
#include <sstream>

namespace skirmish::testing {

HeadlessOutput ReadHeadlessOutput(const std::string& out) {
    HeadlessOutput read;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("kill: ")) read.kills.push_back(line.substr(6));
        if (line.starts_with("death: ")) ++read.deathsByThemselves;
        if (line.starts_with("scoreboard[")) read.boards.push_back(line.substr(line.find(": ") + 2));
    }
    // Without a board the totals stay at zero.
    if (read.boards.empty()) return read;
    // "NAME TEAM KILLS DEATHS SCORE; ...", bot names having a space.
    static const std::regex row(R"(([^;]+) (\w+) (\d+) (\d+) (-?\d+))");
    const std::string& board = read.boards.front();
    for (auto it = std::sregex_iterator(board.begin(), board.end(), row); it != std::sregex_iterator();
         ++it) {
        ++read.rowCount;
        // In "Bot 1 RED 3 2 300" the name takes "Bot 1", so group 3 is the 3 kills and group 4 the
        // 2 deaths.
        read.boardKills += std::stoi((*it)[3]);
        read.boardDeaths += std::stoi((*it)[4]);
    }
    return read;
}

}  // namespace skirmish::testing
