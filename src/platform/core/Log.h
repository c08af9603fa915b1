#pragma once
// Console log at three levels. Tests attach a LogCapture to read the fixed lines back.
#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

enum class LogLevel { Info, Warning, Error };

// Every line is one line: control characters in it are written as \n, \r, \t or \xNN.
void LogLine(LogLevel level, std::string_view text);
std::string EscapeControlCharacters(std::string_view text);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
    LogLine(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    LogLine(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    LogLine(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Collects every line logged while it lives (nested captures each get a copy).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

    void Append(LogLevel level, std::string_view text);

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
};

// Quiets the console (tests that provoke many errors), captures still receive lines.
void SetConsoleLogEnabled(bool enabled);

}  // namespace skirmish::platform
