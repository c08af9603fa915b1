#pragma once
// The persistent key-value preference store: one SQLite file in the runtime's data folder.
// Every write is committed at once; a file that is not a valid database is moved aside with a
// warning and the defaults apply.
#include "platform/core/RuntimeSystem.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace skirmish::platform {

class Runtime;

class PreferenceStore : public RuntimeSystem {
public:
    // Opens (or creates) DataDir()/preferences.sqlite of the runtime.
    explicit PreferenceStore(Runtime& runtime);
    explicit PreferenceStore(const std::filesystem::path& file);
    ~PreferenceStore() override;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A key stored with another type reads as the default: no value is ever converted.
    // A write that fails (disk full, read-only file) logs an error and keeps the old value.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& File() const { return m_file; }
    void OnStage(TickStage, float) override {}

    // Longer keys and texts are refused with an error: they come from outside and nothing the
    // game keeps comes near these sizes.
    static constexpr std::size_t kMaxKeyBytes = 1024;
    static constexpr std::size_t kMaxStringBytes = 1024 * 1024;

private:
    struct Statements;
    template <typename Bind>
    void Write(std::string_view key, Bind&& bindValue);
    bool Run(sqlite3_stmt* statement, std::string_view what, std::string_view key);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_statements;
};

// The store of the current runtime, opened on first use.
PreferenceStore& Prefs();

}  // namespace skirmish::platform
