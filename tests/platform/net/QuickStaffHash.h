#pragma once
// A staff password hash made with libsodium's smallest limits, so tests stay quick: the check
// reads the limits from the hash string itself.
#include <sodium.h>

#include <gtest/gtest.h>

#include <string>

namespace skirmish::platform {

inline std::string QuickStaffHash(const std::string& password) {
    char out[crypto_pwhash_STRBYTES] = {};
    EXPECT_TRUE(sodium_init() >= 0 &&
                crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                                  crypto_pwhash_MEMLIMIT_MIN) == 0);
    return out;
}

}  // namespace skirmish::platform
