/*
 * Builds the preference keys that depend on the stored nickname or the application, stores
 * booleans as ints, and lists the room properties reserved for the master client.
 */
#include "match/PropertiesKeys.h"

#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

#include <fmt/format.h>

namespace skirmish {

// The nickname is read on each call, so after a rename the key points at another entry: "Ann"
// gives "Ann.karv.coins".
std::string PropertiesKeys::UserCoins() {
    return fmt::format("{0}.karv.coins", platform::Prefs().GetString(PlayerName));
}

std::string PropertiesKeys::GetUniqueKey(std::string_view key) {
    const platform::AppInfo& app = platform::Runtime::Current().App();
    return fmt::format("{0}.{1}.{2}", app.companyName, app.productName, key);
}

bool PropertiesKeys::GetBoolPrefs(std::string_view key, bool defaultValue) {
    return platform::Prefs().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PropertiesKeys::SetBoolPrefs(std::string_view key, bool value) {
    platform::Prefs().SetInt(key, value ? 1 : 0);
}

std::string PropertiesKeys::PlayerClassKey() {
    return fmt::format(PLAYER_CLASS_KEY, platform::Runtime::Current().App().productName);
}

// Holds the same eleven keys as RoomCreationKeys plus RoomTimeKey. A creation key added there must
// be added here too if it is to stay master-only.
const std::vector<std::string>& PropertiesKeys::MasterOnlyRoomKeys() {
    static const std::vector<std::string> keys{
        std::string(TimeRoomKey),   std::string(GameModeKey),      std::string(SceneNameKey),
        std::string(RoomRoundKey),  std::string(TeamSelectionKey), std::string(CustomSceneName),
        std::string(RoomMaxKills),  std::string(RoomFriendlyFire), std::string(MaxPing),
        std::string(RoomPassworld), std::string(WithBotsKey),      std::string(RoomTimeKey)};
    return keys;
}

}  // namespace skirmish
