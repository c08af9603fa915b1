#include "platform/prefs/PreferenceDatabase.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace skirmish::platform {
namespace {

// Bumped when the table changes shape; a file of any other version is set aside, not guessed at.
constexpr int kSchemaVersion = 1;

// The value column has no declared type, so SQLite keeps each value exactly as bound: the
// storage class of a row is the type it was written with.
constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

// SQLite keeps these beside the database; a stale journal must travel with its file, or it
// would be played back into the fresh one.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

using Problem = std::optional<std::string>;

std::string ErrorText(sqlite3* db) {
    return sqlite3_errmsg(db);
}

// Runs a query that yields one text or integer cell; the cell as text, or the error.
bool QueryScalar(sqlite3* db, const char* sql, std::string& out, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = ErrorText(db);
        return false;
    }
    const int rc = sqlite3_step(statement);
    bool ok = true;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc == SQLITE_DONE) {
        out.clear();
    } else {
        error = ErrorText(db);
        ok = false;
    }
    sqlite3_finalize(statement);
    return ok;
}

// The table must be exactly (key primary key, value): anything else was written by something
// that is not this store.
Problem CheckTableShape(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('preferences') ORDER BY cid", -1,
                           &statement, nullptr) != SQLITE_OK) {
        return ErrorText(db);
    }
    std::string shape;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(statement, 0);
        shape += name ? reinterpret_cast<const char*>(name) : "";
        shape += sqlite3_column_int(statement, 1) ? "*," : ",";
    }
    Problem problem;
    if (rc != SQLITE_DONE) {
        problem = ErrorText(db);
    } else if (shape != "key*,value,") {
        problem = "the preferences table has columns " + shape + " instead of key, value";
    }
    sqlite3_finalize(statement);
    return problem;
}

// Reads the file through and checks it holds our table; creates the table in an empty file.
Problem CheckOrCreate(sqlite3* db) {
    std::string result;
    std::string error;
    // The first read of a file that is not a database fails here ("file is not a database").
    if (!QueryScalar(db, "PRAGMA integrity_check(1)", result, error)) return error;
    if (result != "ok") return "integrity check failed: " + result;

    std::string version;
    std::string objects;
    if (!QueryScalar(db, "PRAGMA user_version", version, error)) return error;
    if (!QueryScalar(db, "SELECT count(*) FROM sqlite_schema", objects, error)) return error;

    if (version == "0" && objects == "0") {
        char* message = nullptr;
        if (sqlite3_exec(db, kCreateSchema, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : ErrorText(db);
            sqlite3_free(message);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return "could not create the preferences table: " + text;
        }
        return std::nullopt;
    }
    if (version == "0") return "not a preference database";
    if (version != std::to_string(kSchemaVersion)) return "unknown schema version " + version;
    return CheckTableShape(db);
}

sqlite3* OpenFile(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? ErrorText(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Another process of the same user may hold the file for a moment.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

sqlite3* OpenInMemory() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    if (Problem problem = CheckOrCreate(db)) LogError("Preferences in memory failed too: {}", *problem);
    return db;
}

// Renames the file and its companions; false (with the reason logged) if the file stays.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        LogError("Could not move the unusable preference file {} to {}: {}", file.string(), aside.string(),
                 ec.message());
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = file.string() + suffix;
        if (!std::filesystem::exists(companion, ec)) continue;
        std::filesystem::rename(companion, aside.string() + suffix, ec);
        if (ec) LogError("Could not move {} aside: {}", companion.string(), ec.message());
    }
    return true;
}

// Tells a foreign file before SQLite opens it: SQLite would otherwise play a stale journal
// into it, or drop that journal, and what is set aside would no longer be what was there.
Problem ForeignHeader(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
        return std::nullopt;  // missing or empty: SQLite makes a new database of it
    }
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    char header[sizeof(kMagic)] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(header, sizeof(header));
    if (in.gcount() == static_cast<std::streamsize>(sizeof(header)) &&
        std::memcmp(header, kMagic, sizeof(kMagic)) == 0) {
        return std::nullopt;
    }
    return "file is not a database";
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::filesystem::path CorruptFileName(const std::filesystem::path& file, std::int64_t unixTime) {
    const std::string base = file.string() + ".corrupt-" + std::to_string(unixTime);
    std::filesystem::path candidate = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(candidate, ec) || std::filesystem::is_symlink(candidate, ec);
         ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

sqlite3* OpenPreferenceDatabase(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        LogError("Could not create the preference folder {}: {}", file.parent_path().string(), ec.message());

    std::string error;
    Problem problem = ForeignHeader(file);
    if (!problem) {
        sqlite3* db = OpenFile(file, error);
        if (!db) {
            LogError("Could not open the preference file {} ({}); settings last only until exit",
                     file.string(), error);
            return OpenInMemory();
        }
        problem = CheckOrCreate(db);
        if (!problem) return db;
        sqlite3_close(db);
    }

    const std::filesystem::path aside = CorruptFileName(file, UnixNow());
    if (!MoveAside(file, aside)) return OpenInMemory();
    LogWarning("Preference file {} is unusable ({}); moved it to {} and started with defaults", file.string(),
               *problem, aside.string());

    sqlite3* db = OpenFile(file, error);
    if (!db) {
        LogError("Could not create a fresh preference file {} ({}); settings last only until exit",
                 file.string(), error);
        return OpenInMemory();
    }
    if (Problem again = CheckOrCreate(db)) {
        LogError("The fresh preference file {} is unusable too ({}); settings last only until exit",
                 file.string(), *again);
        sqlite3_close(db);
        return OpenInMemory();
    }
    return db;
}

}  // namespace skirmish::platform
