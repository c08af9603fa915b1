/*
 * Stores typed settings by key in an SQLite table, using statements prepared once at opening and
 * reused by later calls. A call binds its key, steps the statement and resets it on the way out;
 * typed reads go through a shared lookup, and writes through a shared bind-and-run path. A read
 * that finds no value of the asked type gives the caller's default, while a failed write is logged
 * and not thrown. Even the const getters change the shared select statement, so calls on one store
 * must not overlap.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceDatabase.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <optional>

namespace skirmish::platform {
namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Leaves a statement ready for its next use, however its step ended.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : m_statement(statement) {}
    ~ResetOnExit() {
        // A reset ends the read or write the step began, but keeps the bindings. Those are cleared
        // separately because they point into the caller's text, which may be gone after the call.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* m_statement;
};

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite the statement will be kept for long. On failure SQLite
    // leaves the pointer null, so the result is an empty Statement, which callers test for before
    // use.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        LogError("Preference store: could not prepare \"{}\": {}", sql, sqlite3_errmsg(db));
    }
    return Statement(statement);
}

// An empty view may carry no pointer, and SQLite binds a null pointer as NULL, not as "".
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_STATIC means SQLite does not copy the text, so it must stay alive until ResetOnExit
    // clears the binding. Callers check the size against the store's limits first, before it is
    // narrowed to int here.
    return sqlite3_bind_text(statement, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

// Keys are always bound, never spliced into SQL: they come from nicknames and content files.
bool BindKey(sqlite3_stmt* statement, std::string_view key) {
    return BindText(statement, 1, key) == SQLITE_OK;
}

// A key as it appears in a log line: escaped, and cut so a huge key cannot flood the console.
std::string Quoted(std::string_view key) {
    constexpr std::size_t kShown = 64;
    if (key.size() <= kShown) return fmt::format("{:?}", key);
    // A 100-byte key shows its first 64 bytes, then "... (100 bytes)".
    return fmt::format("{:?}... ({} bytes)", key.substr(0, kShown), key.size());
}

// Looks `key` up and hands its value to `read` when it was stored as `storedType`.
template <typename T, typename Read>
std::optional<T> Lookup(sqlite3* db, sqlite3_stmt* select, std::string_view key, int storedType, Read read) {
    // Write refuses longer keys, so one counts as absent without a query.
    if (!select || key.size() > PreferenceStore::kMaxKeyBytes) return std::nullopt;
    ResetOnExit reset(select);
    if (!BindKey(select, key)) return std::nullopt;
    const int rc = sqlite3_step(select);
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE just means the key has no row, which is an ordinary miss and not worth a log
        // line.
        if (rc != SQLITE_DONE)
            LogError("Could not read preference value {}: {}", Quoted(key), sqlite3_errmsg(db));
        return std::nullopt;
    }
    // The column functions would convert between types, so the type is checked first: a value
    // stored with SetInt reads as missing through GetFloat.
    if (sqlite3_column_type(select, 0) != storedType) return std::nullopt;
    // The reader must return a copy, since column text is no longer valid once `reset` runs.
    return read(select);
}

}  // namespace

// A member is null when its preparation failed; the methods check for that before they bind.
struct PreferenceStore::Statements {
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
};

PreferenceStore::PreferenceStore(Runtime& runtime)
    : PreferenceStore(runtime.DataDir() / "preferences.sqlite") {}

PreferenceStore::PreferenceStore(const std::filesystem::path& file)
    : m_file(file), m_db(OpenPreferenceDatabase(file)), m_statements(std::make_unique<Statements>()) {
    // In these statements ?1 is the key and ?2 the value; BindKey and the setters rely on those
    // positions.
    m_statements->select = Prepare(m_db, "SELECT value FROM preferences WHERE key = ?1");
    // Writing an existing key replaces the value together with its type, so a key can go from
    // integer to text.
    m_statements->upsert = Prepare(m_db,
                                   "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    m_statements->remove = Prepare(m_db, "DELETE FROM preferences WHERE key = ?1");
    m_statements->removeAll = Prepare(m_db, "DELETE FROM preferences");
}

PreferenceStore::~PreferenceStore() {
    // Statements first: a connection with live statements does not close.
    m_statements.reset();
    sqlite3_close_v2(m_db);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    return Lookup<int>(m_db, m_statements->select.get(), key, SQLITE_INTEGER,
                       [](sqlite3_stmt* row) -> std::optional<int> {
                           // Only a file edited by hand holds more than 32 bits; it is not ours to cut.
                           const sqlite3_int64 value = sqlite3_column_int64(row, 0);
                           // A stored 3000000000 gives the default, not a wrapped negative number.
                           if (value < INT_MIN || value > INT_MAX) return std::nullopt;
                           return static_cast<int>(value);
                       })
        .value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    // Floats are stored as doubles, which hold any float exactly, so 0.1f comes back unchanged.
    return Lookup<float>(m_db, m_statements->select.get(), key, SQLITE_FLOAT,
                         [](sqlite3_stmt* row) { return static_cast<float>(sqlite3_column_double(row, 0)); })
        .value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::optional<std::string> value =
        Lookup<std::string>(m_db, m_statements->select.get(), key, SQLITE_TEXT, [](sqlite3_stmt* row) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            // The length comes from SQLite and not from a terminating zero, so text with zero
            // bytes inside survives. The text is fetched before its size, because fetching may
            // convert the value and change its length.
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        });
    return value ? std::move(*value) : std::string(defaultValue);
}

// True for a value of any type, so a key can exist while GetInt still returns its default. A
// failed query also reads as false, without a log line.
bool PreferenceStore::HasKey(std::string_view key) const {
    sqlite3_stmt* select = m_statements->select.get();
    if (!select || key.size() > kMaxKeyBytes) return false;
    ResetOnExit reset(select);
    return BindKey(select, key) && sqlite3_step(select) == SQLITE_ROW;
}

template <typename Bind>
void PreferenceStore::Write(std::string_view key, Bind&& bindValue) {
    if (key.size() > kMaxKeyBytes) {
        LogError("Could not store preference value {}: keys are kept up to {} bytes", Quoted(key),
                 kMaxKeyBytes);
        return;
    }
    sqlite3_stmt* upsert = m_statements->upsert.get();
    if (!upsert) {
        LogError("Could not store preference value {}: the store is not open", Quoted(key));
        return;
    }
    // Set up before the first bind, so a failure halfway, with the key bound and the value not,
    // leaves nothing behind for the next write.
    ResetOnExit reset(upsert);
    if (!BindKey(upsert, key) || bindValue(upsert) != SQLITE_OK) {
        LogError("Could not store preference value {}: {}", Quoted(key), sqlite3_errmsg(m_db));
        return;
    }
    Run(upsert, "Could not store preference value", key);
}

bool PreferenceStore::Run(sqlite3_stmt* statement, std::string_view what, std::string_view key) {
    // Outside an explicit transaction each statement is its own, committed before step returns.
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    // DeleteAll passes an empty key, which drops the key and its space from the message. The error
    // text is read here, before the caller's ResetOnExit touches the connection again.
    LogError("{}{}{} in {}: {}", what, key.empty() ? "" : " ", key.empty() ? std::string() : Quoted(key),
             m_file.string(), sqlite3_errmsg(m_db));
    return false;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Write(key, [value](sqlite3_stmt* upsert) { return sqlite3_bind_int(upsert, 2, value); });
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite would store a NaN as NULL, which then reads as no value of any type.
    if (std::isnan(value)) {
        LogError("Could not store preference value {}: not a number", Quoted(key));
        return;
    }
    // Infinities do pass, since SQLite can hold them as floating-point values.
    Write(key, [value](sqlite3_stmt* upsert) {
        return sqlite3_bind_double(upsert, 2, static_cast<double>(value));
    });
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    // Text over the limit is refused whole, not cut, and the value stored before stays.
    if (value.size() > kMaxStringBytes) {
        LogError("Could not store preference value {}: {} bytes of text, at most {} are kept", Quoted(key),
                 value.size(), kMaxStringBytes);
        return;
    }
    Write(key, [value](sqlite3_stmt* upsert) { return BindText(upsert, 2, value); });
}

void PreferenceStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* remove = m_statements->remove.get();
    if (!remove || key.size() > kMaxKeyBytes) return;  // such a key cannot have been stored
    ResetOnExit reset(remove);
    // Deleting a key that has no row also ends in SQLITE_DONE, so it succeeds quietly.
    if (BindKey(remove, key)) Run(remove, "Could not delete preference", key);
}

// Removes the rows but keeps the table and its schema version, so the file still passes the checks
// at the next opening.
void PreferenceStore::DeleteAll() {
    sqlite3_stmt* removeAll = m_statements->removeAll.get();
    if (!removeAll) return;
    ResetOnExit reset(removeAll);
    Run(removeAll, "Could not delete the preferences", {});
}

PreferenceStore& Prefs() {
    // Looked up on each call and not cached, so the result follows whichever runtime is current.
    return Runtime::Current().System<PreferenceStore>();
}

}  // namespace skirmish::platform
