#pragma once
// Team, counter and team-score operations on network players and the room, the team names
// and colours, the saved player class, the nickname with its staff badge and mode names.
#include "match/MatchTypes.h"
#include "platform/net/NetTypes.h"

#include <glm/vec4.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {
struct NetRoom;
}

namespace skirmish {

// A property read: the value, or the fallback with an error when the key holds another type.
// Reads like the value itself; callers that care ask Ok().
template <typename T>
struct PropertyRead {
    T value{};
    std::string error;  // empty when the read succeeded

    bool Ok() const { return error.empty(); }
    operator T() const { return value; }
};

class PlayerProperties {
public:
    // "Recon", "Delta", "All" by name; any other text and an absent key give None.
    static PropertyRead<Team> GetPlayerTeam(const platform::NetPlayer& player);
    // 0 when the key is absent.
    static PropertyRead<int> GetKills(const platform::NetPlayer& player);
    static PropertyRead<int> GetDeaths(const platform::NetPlayer& player);
    static PropertyRead<int> GetPlayerScore(const platform::NetPlayer& player);
    // Current value (0 if absent) + n, sent as a one-key change of that player. Nothing is
    // sent when the stored value is not an int (the error is logged).
    static void PostKill(const platform::NetPlayer& player, int n);
    static void PostDeaths(const platform::NetPlayer& player, int n);
    static void PostScore(const platform::NetPlayer& player, int n);

    // Delta reads "Team1Score", Recon "Team2Score"; any other team gives 0.
    static PropertyRead<int> GetRoomScore(const platform::NetRoom& room, Team team);
    // One more point under "Team1Score" for Delta and under "Team2Score" for every other team.
    static void SetTeamScore(const platform::NetRoom& room, Team team);

    // The game data's names and colours of the two teams; "Global" and white for the rest.
    static std::string GetTeamName(Team team);
    static glm::vec4 GetTeamColor(Team team);

    // Same team as the local player (two All players, or two None players, count too).
    static bool isTeamMate(const platform::NetPlayer& player);
    // Players of the room in room order whose team is `team`.
    static std::vector<const platform::NetPlayer*> GetPlayersInTeam(Team team);

    static void SavePlayerClass(PlayerClass playerClass);
    // The stored class when it is 1..3, otherwise Assault.
    static PlayerClass GetSavePlayerClass();

    // "<b>{role}</b> {nickname}" when the player carries "UserRole", otherwise the nickname.
    static std::string NickNameAndRole(const platform::NetPlayer& player);
    // Display name of a mode; a mode without a display text gives its member name.
    static std::string GetName(GameMode mode);

private:
    static PropertyRead<int> ReadCounter(const platform::NetPlayer& player, std::string_view key);
    static void PostCounter(const platform::NetPlayer& player, std::string_view key, int n);
};

// Reads an int property of a map: 0 when absent, an error when of another type.
PropertyRead<int> ReadIntProperty(const platform::PropertyMap& properties, std::string_view key);

}  // namespace skirmish
