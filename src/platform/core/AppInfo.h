#pragma once
// Who the application is: read from assets/app.json so the names live in one setting.
#include <filesystem>
#include <string>

namespace skirmish::platform {

struct AppInfo {
    std::string companyName = "Karv";
    std::string productName = "Skirmish";
    std::string version = "0.1.0";

    // Reads `app.json` in the assets folder; keeps the defaults for what it lacks.
    static AppInfo Load(const std::filesystem::path& assetsDir);
};

}  // namespace skirmish::platform
