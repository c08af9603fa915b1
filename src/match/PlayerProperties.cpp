/*
 * Keeps a match's per-player counters, team membership and team scores in network custom
 * properties, and supplies team names, colours, the saved class and display names around them.
 * Reads turn a value of the wrong type into a fallback with an error text. The raising methods
 * read first, stop if that read failed, and otherwise hand the network client a change of one key.
 * Players, the room, the preference store and the loaded game data are the sources of truth; the
 * one thing held here is a set of default game data.
 */
#include "match/PlayerProperties.h"

#include "hud/kx_GameTexts.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/prefs/PreferenceStore.h"

#include <fmt/format.h>

namespace skirmish {

namespace {

std::string TypeError(std::string_view key, const platform::Variant& value, std::string_view expected) {
    return fmt::format("property \"{}\" holds a {}, not a {}", key, platform::VariantTypeName(value.Type()),
                       expected);
}

}  // namespace

// An absent key and a mistyped one both yield 0, and Ok() is what tells them apart. PostCounter
// and SetTeamScore rely on that: absent means start counting at 0, mistyped means leave the
// property alone.
PropertyRead<int> ReadIntProperty(const platform::PropertyMap& properties, std::string_view key) {
    auto it = properties.find(key);
    if (it == properties.end()) return {0, {}};
    if (const std::int32_t* value = it->second.TryGet<std::int32_t>()) return {*value, {}};
    return {0, TypeError(key, it->second, "int")};
}

PropertyRead<Team> PlayerProperties::GetPlayerTeam(const platform::NetPlayer& player) {
    const platform::Variant* value = player.Property(PropertiesKeys::TeamKey);
    if (!value) return {Team::None, {}};
    const std::string* text = value->TryGet<std::string>();
    if (!text) return {Team::None, TypeError(PropertiesKeys::TeamKey, *value, "string")};
    // The match is exact and case-sensitive, so "recon" ends as None. Unknown text is not an
    // error: Ok() stays true, unlike for a value that is no string.
    if (*text == "Recon") return {Team::Recon, {}};
    if (*text == "Delta") return {Team::Delta, {}};
    if (*text == "All") return {Team::All, {}};
    return {Team::None, {}};
}

PropertyRead<int> PlayerProperties::ReadCounter(const platform::NetPlayer& player, std::string_view key) {
    return ReadIntProperty(player.CustomProperties, key);
}

PropertyRead<int> PlayerProperties::GetKills(const platform::NetPlayer& player) {
    return ReadCounter(player, PropertiesKeys::KillsKey);
}
PropertyRead<int> PlayerProperties::GetDeaths(const platform::NetPlayer& player) {
    return ReadCounter(player, PropertiesKeys::DeathsKey);
}
PropertyRead<int> PlayerProperties::GetPlayerScore(const platform::NetPlayer& player) {
    return ReadCounter(player, PropertiesKeys::ScoreKey);
}

void PlayerProperties::PostCounter(const platform::NetPlayer& player, std::string_view key, int n) {
    const PropertyRead<int> current = ReadCounter(player, key);
    // The fallback value of a failed read is 0, so going on would replace the foreign value with n
    // as if it had been a count.
    if (!current.Ok()) {
        platform::LogError("Not raising {} of {}: {}", key, player.NickName, current.error);
        return;
    }
    // Read-modify-write of the local copy: two writers at once may lose one increment.
    platform::Network().SetPlayerProperties(player.ActorNumber, {{std::string(key), current.value + n}});
}

void PlayerProperties::PostKill(const platform::NetPlayer& player, int n) {
    PostCounter(player, PropertiesKeys::KillsKey, n);
}
void PlayerProperties::PostDeaths(const platform::NetPlayer& player, int n) {
    PostCounter(player, PropertiesKeys::DeathsKey, n);
}
void PlayerProperties::PostScore(const platform::NetPlayer& player, int n) {
    PostCounter(player, PropertiesKeys::ScoreKey, n);
}

// None and All have no score to read, and their 0 comes without an error, so Ok() cannot tell it
// from a real score of 0.
PropertyRead<int> PlayerProperties::GetRoomScore(const platform::NetRoom& room, Team team) {
    if (team == Team::Delta) return ReadIntProperty(room.CustomProperties, PropertiesKeys::Team1Score);
    if (team == Team::Recon) return ReadIntProperty(room.CustomProperties, PropertiesKeys::Team2Score);
    return {0, {}};
}

void PlayerProperties::SetTeamScore(const platform::NetRoom& room, Team team) {
    // Every team but Delta scores under "Team2Score", All and None included.
    const std::string_view key =
        team == Team::Delta ? PropertiesKeys::Team1Score : PropertiesKeys::Team2Score;
    // For Delta with a stored 3 this reads 3 and the change sent below carries 4. As in
    // PostCounter, a mistyped score stops here instead of restarting from 0.
    const PropertyRead<int> current = GetRoomScore(room, team);
    if (!current.Ok()) {
        platform::LogError("Not raising {}: {}", key, current.error);
        return;
    }
    platform::Network().SetRoomProperties({{std::string(key), current.value + 1}});
}

namespace {

// The game data of this runtime, or its built-in values while none is loaded.
const kx_GameData& TeamData() {
    // Static because a reference to it is returned and must outlive the call. The instance is
    // looked up anew on each call, so game data loaded later takes over from the defaults at once.
    static const kx_GameData defaults{};
    const kx_GameData* data = kx_GameData::Instance();
    return data ? *data : defaults;
}

}  // namespace

std::string PlayerProperties::GetTeamName(Team team) {
    if (team == Team::Delta) return TeamData().Team1Name;
    if (team == Team::Recon) return TeamData().Team2Name;
    return "Global";
}

glm::vec4 PlayerProperties::GetTeamColor(Team team) {
    if (team == Team::Delta) return TeamData().Team1Color;
    if (team == Team::Recon) return TeamData().Team2Color;
    return glm::vec4(1.0f);
}

// Compares the bare values and ignores read errors, so a player whose team is mistyped counts as
// None. The local player is a team mate of itself, and without a local player the answer is false.
bool PlayerProperties::isTeamMate(const platform::NetPlayer& player) {
    const platform::NetPlayer* local = platform::Network().LocalPlayer();
    if (!local) return false;
    return GetPlayerTeam(player).value == GetPlayerTeam(*local).value;
}

// The pointers are the ones the network client's list hands out, so the caller doesn't own them.
// Asking for None also returns players whose team is absent, unknown or mistyped.
std::vector<const platform::NetPlayer*> PlayerProperties::GetPlayersInTeam(Team team) {
    std::vector<const platform::NetPlayer*> out;
    for (const platform::NetPlayer* player : platform::Network().PlayerList()) {
        if (GetPlayerTeam(*player).value == team) out.push_back(player);
    }
    return out;
}

void PlayerProperties::SavePlayerClass(PlayerClass playerClass) {
    platform::Prefs().SetInt(PropertiesKeys::PlayerClassKey(), static_cast<int>(playerClass));
}

PlayerClass PlayerProperties::GetSavePlayerClass() {
    const int stored = platform::Prefs().GetInt(PropertiesKeys::PlayerClassKey(), 0);
    // The range check comes before the cast because the store can hold any int: 2 gives Support,
    // while 7 or -1 falls back to Assault. A new class after Engineer needs the upper bound
    // raised, or it would be saved but read back as Assault.
    if (stored >= 1 && stored <= 3) return static_cast<PlayerClass>(stored);
    return PlayerClass::Assault;
}

std::string PlayerProperties::NickNameAndRole(const platform::NetPlayer& player) {
    // The role comes first in the result although it is the second format argument: nickname "Ann"
    // with role "Mod" gives "<b>Mod</b> Ann".
    const platform::Variant* role = player.Property(PropertiesKeys::UserRole);
    if (!role) return player.NickName;
    const std::string* text = role->TryGet<std::string>();
    // A badge of another type is shown as its text rather than hidden.
    return fmt::format("<b>{1}</b> {0}", player.NickName, text ? *text : role->ToString());
}

std::string PlayerProperties::GetName(GameMode mode) {
    // The display texts of the three modes that have one.
    switch (mode) {
        case GameMode::TDM:
            return std::string(kx_GameTexts::TDM);
        case GameMode::FFA:
            return std::string(kx_GameTexts::FFA);
        case GameMode::CTF:
            return std::string(kx_GameTexts::CTF);
        // DM lands here and gives "DM", as would a mode added later without a display text.
        default:
            return std::string(ToString(mode));
    }
}

}  // namespace skirmish
