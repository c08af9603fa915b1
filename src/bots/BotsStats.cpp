/*
 * Turns the table of bot records into one line of text and back. Formatting writes each record as
 * six comma-separated fields closed by a bar; parsing splits on the bar, checks each piece in
 * ParsePiece and collects the results. Parsing is all or nothing: the first bad record fills
 * `error` and discards the whole table, so a caller never receives part of one.
 */
#include "bots/BotsStats.h"

#include <fmt/format.h>

#include <charconv>
#include <set>

namespace skirmish {
namespace {

constexpr std::size_t kFieldCount = 6;

// Returns one part more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. The parts are views into `text`, which must outlive
// them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Plain decimal with an optional minus sign, nothing else around it.
std::optional<std::int32_t> Decimal(std::string_view field) {
    std::int32_t value = 0;
    const char* end = field.data() + field.size();
    if (field.empty() || field.front() == '+') return std::nullopt;
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12a" leaves `ptr` short of
    // the end and is refused. A value too large for 32 bits is reported through `ec`.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<BotsStats> ParsePiece(std::string_view piece, std::string& error) {
    const std::vector<std::string_view> fields = Split(piece, ',');
    if (fields.size() != kFieldCount) {
        error = fmt::format("record \"{}\" has {} fields, not {}", piece, fields.size(), kFieldCount);
        return std::nullopt;
    }
    BotsStats stats;
    stats.Name = std::string(fields[0]);
    if (stats.Name.empty() || stats.Name.size() > kMaxBotNameLength) {
        error = fmt::format("record \"{}\" has a name of {} characters", piece, stats.Name.size());
        return std::nullopt;
    }
    std::int32_t numbers[kFieldCount - 1] = {};
    // The name is field 0, so numbers[i - 1] holds field i: kills land in numbers[0] and the view
    // id in numbers[4]. The error text counts fields from 1, which makes kills field 2.
    for (std::size_t i = 1; i < kFieldCount; ++i) {
        const std::optional<std::int32_t> value = Decimal(fields[i]);
        if (!value) {
            error = fmt::format("record \"{}\": field {} \"{}\" is not a number", piece, i + 1, fields[i]);
            return std::nullopt;
        }
        numbers[i - 1] = *value;
    }
    const auto counter = [](std::int32_t v) { return v >= 0 && v <= kMaxBotCounter; };
    // Kills and deaths run from 0 to 100000. Score may be negative and gets a hundred times that
    // range, 10000000 either way.
    if (!counter(numbers[0]) || !counter(numbers[1]) || numbers[2] < -kMaxBotCounter * 100 ||
        numbers[2] > kMaxBotCounter * 100) {
        error = fmt::format("record \"{}\" has counts out of range", piece);
        return std::nullopt;
    }
    const std::optional<Team> team = TeamFromInt(numbers[3]);
    if (!team) {
        error = fmt::format("record \"{}\" has no team {}", piece, numbers[3]);
        return std::nullopt;
    }
    if (numbers[4] < 0) {
        error = fmt::format("record \"{}\" has view id {}", piece, numbers[4]);
        return std::nullopt;
    }
    stats.Kills = numbers[0];
    stats.Deaths = numbers[1];
    stats.Score = numbers[2];
    stats.Team = *team;
    stats.ViewID = numbers[4];
    return stats;
}

}  // namespace

std::string FormatBotStats(const std::vector<BotsStats>& stats) {
    std::string text;
    for (const BotsStats& s : stats) {
        text += fmt::format("{0},{1},{2},{3},{4},{5}|", s.Name, s.Kills, s.Deaths, s.Score,
                            static_cast<int>(s.Team), s.ViewID);
    }
    return text;
}

std::optional<std::vector<BotsStats>> ParseBotStats(std::string_view text, std::string& error) {
    // Room for the longest name, five numbers of up to 12 characters and six separators: 40 + 60 +
    // 6 = 106 bytes. With 87 records the limit is 9222 bytes, checked before any splitting so that
    // an oversized text costs no allocations for its parts.
    constexpr std::size_t kMaxPiece = kMaxBotNameLength + 5 * 12 + 6;
    if (text.size() > kMaxBotRecords * kMaxPiece) {
        error = fmt::format("text of {} bytes is too long", text.size());
        return std::nullopt;
    }
    std::vector<BotsStats> table;
    std::set<std::string, std::less<>> names;
    for (std::string_view piece : Split(text, '|')) {
        // The bar after the last record leaves an empty part at the end. Skipping it also makes an
        // empty text a valid, empty table.
        if (piece.empty()) continue;
        std::optional<BotsStats> stats = ParsePiece(piece, error);
        if (!stats) return std::nullopt;
        // Names key the lookups, so a second record under the same name would be ambiguous.
        if (!names.insert(stats->Name).second) {
            error = fmt::format("bot \"{}\" is listed twice", stats->Name);
            return std::nullopt;
        }
        if (table.size() == kMaxBotRecords) {
            error = fmt::format("more than {} records", kMaxBotRecords);
            return std::nullopt;
        }
        table.push_back(std::move(*stats));
    }
    return table;
}

}  // namespace skirmish
