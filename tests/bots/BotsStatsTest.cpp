// The bot records text: what the master writes reads back the same, and a text a client could
// not have written is refused whole.
#include "bots/BotsStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skirmish {
namespace {

// Turns tables of bot records into text and back. A record is written as name, kills, deaths,
// score, team number and view id, split by commas and closed by a bar. ParseBotStats gives back
// either the full table or nothing, and in the second case fills the error text with a reason.
TEST(BotsStatsText, WritesEachRecordInTableOrderAndReadsItBack) {
    const std::vector<BotsStats> table = {{"BOT Alpha", 3, 1, 150, Team::Delta, 1001},
                                          {"BOT Bravo", 0, 2, 0, Team::Recon, 2001},
                                          {"BOT Charlie", 0, 0, -50, Team::None, 1003}};
    const std::string text = FormatBotStats(table);
    // The last record has its closing bar too. Teams are written as numbers, 0 for None, 1 for
    // Delta and 2 for Recon, and the score is the one count here that goes below zero.
    EXPECT_EQ(text, "BOT Alpha,3,1,150,1,1001|BOT Bravo,0,2,0,2,2001|BOT Charlie,0,0,-50,0,1003|");
    std::string error;
    const auto read = ParseBotStats(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, table);

    EXPECT_EQ(FormatBotStats({}), "");
    const auto empty = ParseBotStats("", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty()) << "a room without bots sends an empty text";
}

TEST(BotsStatsText, RefusesTextsTheMasterCouldNotHaveWritten) {
    std::string tooMany;
    // The loop includes the limit itself, so it writes one record too many. The number in each
    // name keeps them distinct, so that the rule against duplicates cannot be what refuses the
    // text.
    for (int i = 0; i <= static_cast<int>(kMaxBotRecords); ++i)
        tooMany += "BOT N" + std::to_string(i) + ",0,0,0,1,1|";
    struct Case {
        const char* what;
        std::string text;
    };
    // Near misses of a valid record, so that a refusal points at one rule. For example, 2000000
    // fits in 32 bits and only a range check can refuse it, while 99999999999 does not fit at all.
    // The repeated bot differs in every field but its name, so the name alone makes it a
    // duplicate.
    const std::vector<Case> cases = {
        {"a missing field", "BOT Alpha,3,1,150,1|"},
        {"an extra field", "BOT Alpha,3,1,150,1,1001,7|"},
        {"no fields at all", "garbage|"},
        {"a word for a number", "BOT Alpha,three,1,150,1,1001|"},
        {"a number with a tail", "BOT Alpha,3x,1,150,1,1001|"},
        {"a plus sign", "BOT Alpha,+3,1,150,1,1001|"},
        {"an empty number", "BOT Alpha,,1,150,1,1001|"},
        {"a number beyond 32 bits", "BOT Alpha,99999999999,1,150,1,1001|"},
        {"a huge kill count", "BOT Alpha,2000000,1,150,1,1001|"},
        {"negative deaths", "BOT Alpha,3,-1,150,1,1001|"},
        {"a team that does not exist", "BOT Alpha,3,1,150,7,1001|"},
        {"a negative view id", "BOT Alpha,3,1,150,1,-5|"},
        {"an empty name", ",3,1,150,1,1001|"},
        {"a name too long to be a bot's", std::string(kMaxBotNameLength + 1, 'x') + ",0,0,0,1,1|"},
        {"one bot twice", "BOT Alpha,3,1,150,1,1001|BOT Alpha,0,0,0,2,2001|"},
        {"a good record before a bad one", "BOT Alpha,3,1,150,1,1001|BOT Bravo,0,2|"},
        {"more bots than there are names", tooMany},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a reason left from the case before cannot pass for this
        // one.
        std::string error;
        EXPECT_FALSE(ParseBotStats(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what << ": no reason given";
    }
}

}  // namespace
}  // namespace skirmish
