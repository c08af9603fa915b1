#pragma once
// Opening the preference file: creating it, checking it, and setting an unusable one aside.
#include <cstdint>
#include <filesystem>

struct sqlite3;

namespace skirmish::platform {

// Opens `file` ready for the store's queries. The folder is created when missing. A file that
// is not a sound preference database is renamed beside itself (never deleted) and a fresh one
// takes its place. When nothing can be opened on disk the store lives in memory for this run,
// so the game still starts with its defaults. Never returns null; the caller closes it.
sqlite3* OpenPreferenceDatabase(const std::filesystem::path& file);

// Where a rejected file goes: "<file>.corrupt-<unix time>", with "-N" added while that is taken.
std::filesystem::path CorruptFileName(const std::filesystem::path& file, std::int64_t unixTime);

}  // namespace skirmish::platform
