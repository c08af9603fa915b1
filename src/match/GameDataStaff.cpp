// Staff accounts: nickname checks, hashes for new passwords, and the accounts handed to the
// embedded relay, which checks sign-ins and stamps the role badge.
#include "match/GameDataStaff.h"

#include "match/kx_GameData.h"
#include "platform/core/Log.h"

#include <fmt/format.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace skirmish {
namespace {

// sodium_init returns 0 on the first success, 1 when already initialised and -1 on failure, hence
// the test for >= 0. The static keeps the first answer for the life of the process, so a failure
// is not retried.
bool SodiumReady() {
    // sodium_init is safe to call again; it only does work the first time.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Clamping before scaling keeps the result within 0 to 255, so it fits the two hex digits
// RoleBadge gives it: 0.5 becomes 127.5 and rounds to 128 (80), while 1.7 ends at 255 (FF).
int ColourByte(float channel) {
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::string_view ToString(Role value) {
    switch (value) {
        case Role::Admin:
            return "Admin";
        case Role::Moderator:
            return "Moderator";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "";
}

std::optional<Role> RoleFromName(std::string_view name) {
    if (name == "Admin") return Role::Admin;
    if (name == "Moderator") return Role::Moderator;
    return std::nullopt;
}

bool IsPasswordHash(std::string_view text) {
    return platform::IsArgon2idHash(text);
}

// Entries are applied in place one by one, so an error part way leaves the accounts handled before
// it with their new hashes.
platform::Status ApplyStaffHashOverrides(std::vector<GameTeamInfo>& accounts,
                                         const std::filesystem::path& dataDir) {
    const char* variable = std::getenv(kStaffFileVariable);
    // A variable that is set but empty counts as unset, which falls back to staff.json in the data
    // folder.
    const bool named = variable != nullptr && *variable != '\0';
    const std::filesystem::path file = named ? std::filesystem::path(variable) : dataDir / "staff.json";
    std::error_code ignored;
    // Only the default file is optional; one named by the variable goes on to the open below and
    // is an error when missing.
    if (!named && !std::filesystem::exists(file, ignored)) return platform::StatusOk();

    std::ifstream in(file, std::ios::binary);
    if (!in) return platform::AssetError{file.string(), "", "file is missing or unreadable"};
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // tests.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) return platform::AssetError{file.string(), "", "not valid JSON"};
    if (!document.is_object()) {
        return platform::AssetError{file.string(), "",
                                    "expected an object of user names and password hashes"};
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string path = "/" + it.key();
        auto account = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const GameTeamInfo& staff) { return staff.UserName == it.key(); });
        if (account == accounts.end()) {
            return platform::AssetError{file.string(), path,
                                        "no staff account of that user name in the game data"};
        }
        // The type test must come first, because get<std::string> throws on a JSON value that is
        // not a string.
        if (!it->is_string() || !IsPasswordHash(it->get<std::string>())) {
            return platform::AssetError{file.string(), path,
                                        "expected an Argon2id hash string made by crypto_pwhash_str"};
        }
        account->Password = it->get<std::string>();
    }
    platform::LogInfo("Staff password hashes taken from {}", file.string());
    return platform::StatusOk();
}

// Consumes the password: the caller's string is wiped whether or not hashing worked. The result is
// empty when libsodium cannot start or the hash fails, for instance for lack of memory.
std::optional<std::string> HashStaffPassword(std::string& password) {
    std::optional<std::string> result;
    char out[crypto_pwhash_STRBYTES];
    if (SodiumReady() &&
        crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0) {
        result = std::string(out);
    }
    platform::WipeSecret(password);
    return result;
}

// Returns 1 for a staff name, 2 for a name containing an opening bracket or brace, and 0
// otherwise. The staff match is exact and case-sensitive.
int kx_GameData::CheckPlayerName(std::string_view name) {
    // The staff check comes first, so a reserved name with a bracket still asks for a password.
    for (const GameTeamInfo& staff : GameTeam) {
        if (staff.UserName == name) return 1;
    }
    if (name.find('[') != std::string_view::npos || name.find('{') != std::string_view::npos) return 2;
    return 0;
}

std::string RoleBadge(const GameTeamInfo& staff) {
    const glm::vec4& c = staff.m_Color;
    const std::string colour = fmt::format("{:02X}{:02X}{:02X}{:02X}", ColourByte(c.r), ColourByte(c.g),
                                           ColourByte(c.b), ColourByte(c.a));
    return fmt::format(" <color=#{1}>[{0}]</color>", ToString(staff.m_Role), colour);
}

platform::StaffAccounts kx_GameData::RelayStaffAccounts() const {
    platform::StaffAccounts accounts;
    for (const GameTeamInfo& staff : GameTeam) {
        // An account without a hash is not handed over, yet CheckPlayerName still returns 1 for
        // its name, so the name stays reserved.
        if (!staff.Password.empty()) accounts[staff.UserName] = {staff.Password, RoleBadge(staff)};
    }
    return accounts;
}

}  // namespace skirmish
