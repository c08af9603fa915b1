/*
 * Turns a RoomSettings into the room options given to the network service. The creation keys serve
 * twice, as the list shown in the lobby and as the names of the properties filled in, so the two
 * must stay in step.
 */
#include "match/RoomCreation.h"

#include "match/PropertiesKeys.h"

namespace skirmish {

// Built on the first call and shared afterwards, so the returned reference stays valid while the
// program runs.
const std::vector<std::string>& RoomCreationKeys() {
    static const std::vector<std::string> keys{
        std::string(PropertiesKeys::TimeRoomKey),      std::string(PropertiesKeys::GameModeKey),
        std::string(PropertiesKeys::SceneNameKey),     std::string(PropertiesKeys::RoomRoundKey),
        std::string(PropertiesKeys::TeamSelectionKey), std::string(PropertiesKeys::CustomSceneName),
        std::string(PropertiesKeys::RoomMaxKills),     std::string(PropertiesKeys::RoomFriendlyFire),
        std::string(PropertiesKeys::MaxPing),          std::string(PropertiesKeys::RoomPassworld),
        std::string(PropertiesKeys::WithBotsKey)};
    return keys;
}

platform::RoomOptions BuildRoomOptions(const RoomSettings& s) {
    platform::RoomOptions options;
    options.MaxPlayers = s.maxPlayers;
    options.IsVisible = true;
    options.IsOpen = true;
    options.CleanupCacheOnLeave = true;
    // With autoCreated set neither field is touched, and the initial values of RoomOptions stand.
    if (!s.autoCreated) {
        options.PublishUserId = true;
        options.EmptyRoomTtl = 0;
    }
    options.CustomRoomPropertiesForLobby = RoomCreationKeys();
    options.MasterOnlyProperties = PropertiesKeys::MasterOnlyRoomKeys();
    platform::PropertyMap& p = options.CustomRoomProperties;
    p[std::string(PropertiesKeys::TimeRoomKey)] = s.timeRoom;
    // The mode travels as its member name, such as "CTF", while the round style below travels as
    // an int, 0 or 1. Readers have to decode each in its own form.
    p[std::string(PropertiesKeys::GameModeKey)] = std::string(ToString(s.mode));
    p[std::string(PropertiesKeys::SceneNameKey)] = s.levelName;
    p[std::string(PropertiesKeys::RoomRoundKey)] = static_cast<int>(s.roundStyle);
    p[std::string(PropertiesKeys::TeamSelectionKey)] = s.autoTeam;
    p[std::string(PropertiesKeys::CustomSceneName)] = s.customSceneName;
    p[std::string(PropertiesKeys::RoomMaxKills)] = s.maxKills;
    p[std::string(PropertiesKeys::RoomFriendlyFire)] = s.friendlyFire;
    p[std::string(PropertiesKeys::MaxPing)] = s.maxPing;
    p[std::string(PropertiesKeys::RoomPassworld)] = s.password;
    p[std::string(PropertiesKeys::WithBotsKey)] = s.withBots;
    return options;
}

}  // namespace skirmish
