/*
 * Typed, read-only access to the properties of the room and its players. Each call goes through
 * Client, which asks the current Runtime for its NetworkClient, so with several runtimes in one
 * process the answer depends on which one is current. The readers look a key up, check the stored
 * type, and fall back to a default or an empty optional.
 */
#include "match/MatchRoom.h"

#include "match/PropertiesKeys.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"

namespace skirmish {

using platform::NetPlayer;
using platform::NetworkClient;
using platform::Variant;

NetworkClient& MatchRoom::Client() {
    return platform::Runtime::Current().System<NetworkClient>();
}

bool MatchRoom::InRoom() {
    return Client().InRoom();
}

bool MatchRoom::IsMaster() {
    return Client().IsMasterClient();
}

// Only a stored 32-bit integer counts; a number kept as a float gives 0 and is not converted.
int MatchRoom::PlayerInt(const NetPlayer& player, std::string_view key) {
    const Variant* value = player.Property(key);
    const std::int32_t* number = value ? value->TryGet<std::int32_t>() : nullptr;
    return number ? *number : 0;
}

std::string MatchRoom::PlayerText(const NetPlayer& player, std::string_view key) {
    const Variant* value = player.Property(key);
    const std::string* text = value ? value->TryGet<std::string>() : nullptr;
    return text ? *text : std::string();
}

// Looks at presence alone, so it is true even for a value that PlayerInt or PlayerText would
// reject for its type.
bool MatchRoom::HasPlayerKey(const NetPlayer& player, std::string_view key) {
    return player.Property(key) != nullptr;
}

// The match is case-sensitive: "Delta" gives Team::Delta, "delta" gives Team::None.
Team MatchRoom::PlayerTeam(const NetPlayer& player) {
    const std::string text = PlayerText(player, PropertiesKeys::TeamKey);
    if (text == "Delta") return Team::Delta;
    if (text == "Recon") return Team::Recon;
    if (text == "All") return Team::All;
    return Team::None;
}

// The optional keeps a stored 0 apart from a key that is absent or of another type, which
// PlayerInt cannot do.
std::optional<int> MatchRoom::RoomInt(std::string_view key) {
    const platform::NetRoom* room = Client().Room();
    const Variant* value = room ? room->Property(key) : nullptr;
    if (!value) return std::nullopt;
    if (const auto* number = value->TryGet<std::int32_t>()) return *number;
    return std::nullopt;
}

std::optional<float> MatchRoom::RoomFloat(std::string_view key) {
    const platform::NetRoom* room = Client().Room();
    const Variant* value = room ? room->Property(key) : nullptr;
    if (!value) return std::nullopt;
    if (const auto* number = value->TryGet<float>()) return *number;
    return std::nullopt;
}

std::optional<bool> MatchRoom::RoomBool(std::string_view key) {
    const platform::NetRoom* room = Client().Room();
    const Variant* value = room ? room->Property(key) : nullptr;
    if (!value) return std::nullopt;
    if (const auto* flag = value->TryGet<bool>()) return *flag;
    return std::nullopt;
}

std::string MatchRoom::RoomText(std::string_view key) {
    const platform::NetRoom* room = Client().Room();
    const Variant* value = room ? room->Property(key) : nullptr;
    const std::string* text = value ? value->TryGet<std::string>() : nullptr;
    return text ? *text : std::string();
}

int MatchRoom::RoomScore(Team team) {
    if (team == Team::Delta) return RoomInt(PropertiesKeys::Team1Score).value_or(0);
    if (team == Team::Recon) return RoomInt(PropertiesKeys::Team2Score).value_or(0);
    return 0;
}

GameMode MatchRoom::RoomMode() {
    if (!InRoom()) return GameMode::FFA;
    // An absent mode reads as "", which matches no name, so it takes the same fallback as an
    // unknown one.
    return GameModeFromName(RoomText(PropertiesKeys::GameModeKey)).value_or(GameMode::FFA);
}

// A player without a team reads as "", so an empty teamName counts those players.
int MatchRoom::CountInTeam(std::string_view teamName) {
    int count = 0;
    for (const NetPlayer* player : Players())
        count += PlayerText(*player, PropertiesKeys::TeamKey) == teamName;
    return count;
}

std::vector<const NetPlayer*> MatchRoom::Players() {
    if (!InRoom()) return {};
    return Client().PlayerList();
}

// Gives the placeholder "None" while disconnected, so callers have something to print.
std::string MatchRoom::LocalName() {
    const NetPlayer* local = Client().IsConnected() ? Client().LocalPlayer() : nullptr;
    return local ? local->NickName : std::string("None");
}

}  // namespace skirmish
