#pragma once
// The records every client keeps of the match's bots, and the text that carries the whole
// table to a player who enters: "{0},{1},{2},{3},{4},{5}|" per record.
#include "match/MatchTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

struct BotsStats {
    std::string Name;  // "BOT " and a first name; the key of every lookup
    std::int32_t Kills = 0;
    std::int32_t Deaths = 0;
    std::int32_t Score = 0;
    skirmish::Team Team = skirmish::Team::None;
    std::int32_t ViewID = 0;  // the bot's current object; new at every respawn

    friend bool operator==(const BotsStats&, const BotsStats&) = default;
};

// A team place that either a real player or a bot holds; "" is nobody.
struct PlayersSlots {
    std::string Player;
    std::string Bot;
};

// Bounds of a believable table; a room never holds more bots than there are first names.
inline constexpr std::size_t kMaxBotRecords = 87;
inline constexpr std::size_t kMaxBotNameLength = 40;
inline constexpr std::int32_t kMaxBotCounter = 100000;

std::string FormatBotStats(const std::vector<BotsStats>& stats);
// The table a text describes, or none with `error` saying what is wrong with it: missing or
// extra fields, non-numbers, counts out of range, unknown teams, repeated names.
std::optional<std::vector<BotsStats>> ParseBotStats(std::string_view text, std::string& error);

}  // namespace skirmish
