/*
 * Starts from the built-in names and overwrites those that app.json supplies as strings, so a
 * missing or broken file still yields a usable result.
 */
#include "platform/core/AppInfo.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace skirmish::platform {

AppInfo AppInfo::Load(const std::filesystem::path& assetsDir) {
    AppInfo info;
    const std::filesystem::path file = assetsDir / "app.json";
    std::ifstream in(file);
    if (!in) return info;
    // With exceptions off, malformed text gives a discarded value, which is not an object and ends
    // in the warning below.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object()) {
        LogWarning("{}: not a JSON object, using the built-in application names", file.string());
        return info;
    }
    // An absent key keeps the default silently; a key of another type keeps it with a warning.
    auto readString = [&](const char* key, std::string& out) {
        auto it = document.find(key);
        if (it == document.end()) return;
        if (it->is_string()) {
            out = it->get<std::string>();
        } else {
            LogWarning("{}: /{}: expected a string", file.string(), key);
        }
    };
    readString("companyName", info.companyName);
    readString("productName", info.productName);
    readString("version", info.version);
    return info;
}

}  // namespace skirmish::platform
