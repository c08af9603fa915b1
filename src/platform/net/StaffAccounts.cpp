/*
 * Turns a JSON object into the map of staff accounts and checks typed passwords against the stored
 * hashes. Loading is all or nothing: the first bad entry ends it with an error naming the file, a
 * path such as /name/Password and the expected form. Checking a password ends in the same wipe
 * that callers can also use on its own.
 */
#include "platform/net/StaffAccounts.h"

#include <sodium.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace skirmish::platform {

bool IsArgon2idHash(std::string_view text) {
    // crypto_pwhash_STRBYTES counts the terminating zero, so the text must be shorter than it.
    // Only the prefix and length are tested, not the parameters or digest.
    const std::string_view prefix = crypto_pwhash_argon2id_STRPREFIX;
    return text.size() < crypto_pwhash_STRBYTES && text.substr(0, prefix.size()) == prefix &&
           text.size() > prefix.size();
}

Expected<StaffAccounts> LoadStaffFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return AssetError{file.string(), "", "file is missing or unreadable"};
    // With exceptions off, a syntax error comes back as a discarded value.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) return AssetError{file.string(), "", "not valid JSON"};
    if (!document.is_object())
        return AssetError{file.string(), "", "expected an object of user names and accounts"};
    StaffAccounts accounts;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string path = "/" + it.key();
        if (it.key().empty()) return AssetError{file.string(), path, "empty user name"};
        if (!it->is_object()) {
            return AssetError{file.string(), path, "expected an object with \"Password\" and \"UserRole\""};
        }
        const auto password = it->find("Password");
        if (password == it->end() || !password->is_string() ||
            !IsArgon2idHash(password->get<std::string>())) {
            return AssetError{file.string(), path + "/Password",
                              "expected an Argon2id hash string made by crypto_pwhash_str"};
        }
        const auto role = it->find("UserRole");
        if (role == it->end() || !role->is_string())
            return AssetError{file.string(), path + "/UserRole", "expected the role text"};
        accounts[it.key()] = StaffAccount{password->get<std::string>(), role->get<std::string>()};
    }
    return accounts;
}

bool StaffPasswordMatches(const StaffAccount& account, std::string& password) {
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    const bool matched =
        sodium_init() >= 0 && !account.passwordHash.empty() &&
        crypto_pwhash_str_verify(account.passwordHash.c_str(), password.data(), password.size()) == 0;
    WipeSecret(password);
    return matched;
}

void WipeSecret(std::string& secret) {
    // Growing to the capacity does not reallocate, so the zeroes land in the buffer that held the
    // secret.
    secret.resize(secret.capacity());
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace skirmish::platform
