#pragma once
// What a new room is made of, and the one place it becomes the service's room options: the
// lobby, the practice room, the headless match and the match tests all create rooms here.
#include "match/MatchTypes.h"
#include "platform/net/NetTypes.h"

#include <string>
#include <vector>

namespace skirmish {

struct RoomSettings {
    int maxPlayers = 6;
    int timeRoom = 600;
    GameMode mode = GameMode::TDM;
    std::string levelName;
    std::string customSceneName;
    RoundStyle roundStyle = RoundStyle::OneMacht;
    bool autoTeam = false;
    int maxKills = 50;
    bool friendlyFire = false;
    int maxPing = 100;
    std::string password;  // "" = open room; the relay keeps only a hash of it
    bool withBots = false;
    // Made by auto-matching: user ids and the empty-room time stay as the service sets them.
    bool autoCreated = false;
};

// The eleven creation properties, also lobby-visible in this order.
const std::vector<std::string>& RoomCreationKeys();
platform::RoomOptions BuildRoomOptions(const RoomSettings& settings);

}  // namespace skirmish
