#pragma once
// Staff account hashes kept outside the shipped asset, so an owner can set a new password
// without rebuilding: see docs/staff-accounts.md.
#include "match/GameDataRecords.h"
#include "platform/core/AssetError.h"
#include "platform/net/StaffAccounts.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace skirmish {

// Environment variable naming the file of staff hashes; without it, <data folder>/staff.json.
inline constexpr const char* kStaffFileVariable = "SKIRMISH_STAFF_FILE";

// A crypto_pwhash_str string of Argon2id; anything else (a clear password above all) is not.
bool IsPasswordHash(std::string_view text);

// Replaces the Password hash of each account the staff file names ({"UserName": "$argon2id$..."}).
// No file is fine; a broken one, an unknown account or a value that is no hash is an error.
platform::Status ApplyStaffHashOverrides(std::vector<GameTeamInfo>& accounts,
                                         const std::filesystem::path& dataDir);

// " <color=#RRGGBBAA>[Role]</color>": the badge the relay stamps on a signed-in account.
std::string RoleBadge(const GameTeamInfo& staff);

}  // namespace skirmish
