// The coin balance of a nickname, kept in the preference store.
#include "match/GameDataRecords.h"

#include "platform/prefs/PreferenceStore.h"

#include <algorithm>
#include <climits>
#include <string>

namespace skirmish {
namespace {

// The UserCoins key of the property keys: "{0}.karv.coins" with the stored nickname.
// Kept here until the shared key table offers it.
std::string UserCoinsKey() {
    return platform::Prefs().GetString("karv.game.username") + ".karv.coins";
}

}  // namespace

std::string VirtualCoin::CoinKey(std::string_view nickname) {
    return std::string(nickname) + "." + UserCoinsKey();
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
