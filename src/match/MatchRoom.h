#pragma once
// Reads and writes of the room's and players' match properties through the current
// runtime's realtime client. Absent keys read as 0 (counters) or "" (texts); a value of
// another type reads as absent too, so a bad property never takes a client down.
#include "match/MatchTypes.h"
#include "platform/net/NetTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {
class NetworkClient;
}

namespace skirmish {

class MatchRoom {
public:
    // The realtime client of the current runtime, created on first use.
    static platform::NetworkClient& Client();
    static bool InRoom();
    static bool IsMaster();

    static int PlayerInt(const platform::NetPlayer& player, std::string_view key);
    static std::string PlayerText(const platform::NetPlayer& player, std::string_view key);
    static bool HasPlayerKey(const platform::NetPlayer& player, std::string_view key);
    // The player's "Team" as a team: "Delta", "Recon", "All"; anything else is None.
    static Team PlayerTeam(const platform::NetPlayer& player);

    static std::optional<int> RoomInt(std::string_view key);
    static std::optional<float> RoomFloat(std::string_view key);
    static std::optional<bool> RoomBool(std::string_view key);
    static std::string RoomText(std::string_view key);
    // "Team1Score" for Delta, "Team2Score" for Recon; 0 for other teams and absent keys.
    static int RoomScore(Team team);
    // The room's "GameMode"; FFA outside a room or for an unknown name.
    static GameMode RoomMode();

    // Players whose "Team" text is exactly `teamName`, in room order.
    static int CountInTeam(std::string_view teamName);
    static std::vector<const platform::NetPlayer*> Players();
    static std::string LocalName();
};

}  // namespace skirmish
