#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace skirmish::platform {
namespace {

struct LogHub {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::atomic<bool> consoleEnabled{true};
    std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("skirmish");

    LogHub() { console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v"); }
};

LogHub& Hub() {
    static LogHub hub;
    return hub;
}

}  // namespace

void LogLine(LogLevel level, std::string_view text) {
    LogHub& hub = Hub();
    if (hub.consoleEnabled) {
        switch (level) {
            case LogLevel::Info:
                hub.console->info("{}", text);
                break;
            case LogLevel::Warning:
                hub.console->warn("{}", text);
                break;
            case LogLevel::Error:
                hub.console->error("{}", text);
                break;
        }
    }
    std::lock_guard lock(hub.mutex);
    for (LogCapture* capture : hub.captures) capture->Append(level, text);
}

void SetConsoleLogEnabled(bool enabled) {
    Hub().consoleEnabled = enabled;
}

LogCapture::LogCapture() {
    std::lock_guard lock(Hub().mutex);
    Hub().captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(Hub().mutex);
    auto& list = Hub().captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void LogCapture::Append(LogLevel level, std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.text.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace skirmish::platform
