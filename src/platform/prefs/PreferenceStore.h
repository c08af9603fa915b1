#pragma once
// The persistent key-value preference store: one SQLite file in the runtime's data folder.
// Every write is committed at once; a file that is not a valid database is moved aside with a
// warning and the defaults apply.
#include "platform/core/RuntimeSystem.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace skirmish::platform {

class Runtime;

class PreferenceStore : public RuntimeSystem {
public:
    // Opens (or creates) DataDir()/preferences.sqlite of the runtime.
    explicit PreferenceStore(Runtime& runtime);
    explicit PreferenceStore(const std::filesystem::path& file);
    ~PreferenceStore() override;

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

private:
    // (implementation details are the store's own)
    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
};

// The store of the current runtime, opened on first use.
PreferenceStore& Prefs();

}  // namespace skirmish::platform
