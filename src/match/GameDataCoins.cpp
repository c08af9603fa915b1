// The coin balance of a nickname, kept in the preference store.
#include "match/GameDataRecords.h"

#include "match/PropertiesKeys.h"
#include "platform/prefs/PreferenceStore.h"

#include <algorithm>
#include <climits>
#include <string>

namespace skirmish {

std::string VirtualCoin::CoinKey(std::string_view nickname) {
    return std::string(nickname) + "." + PropertiesKeys::UserCoins();
}

void VirtualCoin::LoadCoins(std::string_view nickname) {
    UserCoins = platform::Prefs().GetInt(CoinKey(nickname), InitialCoins);
}

void VirtualCoin::SetCoins(int coins, std::string_view nickname) {
    LoadCoins(nickname);
    // Saturate rather than wrap: a corrupt or huge stored value must not turn into debt.
    const long long sum = static_cast<long long>(UserCoins) + coins;
    UserCoins = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    platform::Prefs().SetInt(CoinKey(nickname), UserCoins);
}

}  // namespace skirmish
