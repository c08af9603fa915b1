/*
 * Sends each log line to the console and to every registered LogCapture. LogLine escapes the text
 * first, so both receive the same single-line form. One shared hub holds the console logger and
 * the list of captures; a capture adds itself on construction and removes itself on destruction.
 * The hub's mutex guards that list, and each capture guards its entries with its own.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace skirmish::platform {
namespace {

// The captures are not owned. The console flag is atomic because LogLine reads it without taking
// the mutex.
struct LogHub {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::atomic<bool> consoleEnabled{true};
    std::shared_ptr<spdlog::logger> console = spdlog::stderr_color_mt("skirmish");

    LogHub() { console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v"); }
};

// Built on first use, so logging also works while other static objects are being constructed.
LogHub& Hub() {
    static LogHub hub;
    return hub;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // Zero at the end of the text, so a final 0xc2 byte is not taken for the start of a pair.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // U+0080..U+009F, the C1 controls (a terminal takes U+009B as an escape).
            out += fmt::format("\\u{:04x}", next);
            ++i;
        } else if (byte >= 0x20 && byte != 0x7f) {
            // Bytes from 0x80 up pass unchanged, which keeps other UTF-8 text readable.
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += fmt::format("\\x{:02x}", byte);
        }
    }
    return out;
}

void LogLine(LogLevel level, std::string_view raw) {
    // Names and texts from the network end up in lines: a line break in one would forge a
    // line of its own, and a terminal escape would reach whoever reads the console.
    const std::string escaped = EscapeControlCharacters(raw);
    const std::string_view text = escaped;
    LogHub& hub = Hub();
    if (hub.consoleEnabled) {
        switch (level) {
            case LogLevel::Info:
                // The text goes in as an argument, so braces inside it are not read as format
                // fields.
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
    // Held during the appends, so a capture cannot finish its destructor while a line is being
    // added to it. The order is hub mutex first, then the capture's own.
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

// Returns a copy, which later lines do not change.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Entries hold the escaped text, so a logged line break is found as a backslash and an n.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

// Counts entries, not occurrences: a line that has the text twice adds one.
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
