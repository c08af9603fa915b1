#pragma once
// What `skirmish --headless` printed, read back: the kill lines, the deaths nobody caused
// (falls, suicides) and each client's final scoreboard.
#include <string>
#include <vector>

namespace skirmish::testing {

struct HeadlessOutput {
    std::vector<std::string> kills;   // "KILLER -> VICTIM [WEAPON]..." after "kill: "
    int deathsByThemselves = 0;       // "death: " lines
    std::vector<std::string> boards;  // after "scoreboard[CLIENT]: ", in client order
    int rowCount = 0;                 // rows of the first board
    int boardKills = 0;               // summed over the first board's rows
    int boardDeaths = 0;
};

HeadlessOutput ReadHeadlessOutput(const std::string& out);

}  // namespace skirmish::testing
