#pragma once
// Staff accounts the relay signs in: a user name, the Argon2id hash of its password
// (libsodium's crypto_pwhash_str) and the role text the relay stamps on the player.
#include "platform/core/AssetError.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace skirmish::platform {

struct StaffAccount {
    std::string passwordHash;
    std::string role;
};
using StaffAccounts = std::map<std::string, StaffAccount, std::less<>>;

// A crypto_pwhash_str string of Argon2id; anything else (a clear password above all) is not.
bool IsArgon2idHash(std::string_view text);

// {"UserName": {"Password": "$argon2id$...", "UserRole": "role text"}, ...}. A value that is
// no hash is refused without echoing it, so a password typed there by mistake stays unseen.
Expected<StaffAccounts> LoadStaffFile(const std::filesystem::path& file);

// Checks a password against the account's hash and wipes the password buffer, whatever the
// outcome.
bool StaffPasswordMatches(const StaffAccount& account, std::string& password);

// Zeroes the whole buffer, not just the current text: an earlier, longer value may linger.
void WipeSecret(std::string& secret);

}  // namespace skirmish::platform
