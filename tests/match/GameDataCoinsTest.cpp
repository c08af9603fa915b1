/*
 * Runs VirtualCoin against the preference store of a TestRuntime, which each test creates before
 * it touches Prefs(). A balance lives under a key built from the nickname and the stored username,
 * so that username must stay the same between writing a balance and reading it back. SetCoins adds
 * a signed amount to the stored balance, or to InitialCoins when there is none, and leaves the sum
 * in UserCoins.
 */
#include "match/GameDataRecords.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <climits>

using namespace skirmish;
using skirmish::testing::TestRuntime;

namespace {

TEST(GameDataCoinsTest, UnknownNicknameStartsWithTheInitialCoins) {
    TestRuntime rt;
    VirtualCoin coins;
    coins.InitialCoins = 750;
    coins.LoadCoins("Newcomer");
    EXPECT_EQ(coins.UserCoins, 750);
    EXPECT_FALSE(platform::Prefs().HasKey(VirtualCoin::CoinKey("Newcomer")))
        << "loading alone stores nothing";
}

TEST(GameDataCoinsTest, CoinKeyJoinsNicknameAndTheStoredUserCoinsKey) {
    TestRuntime rt;
    EXPECT_EQ(VirtualCoin::CoinKey("Ann"), "Ann..karv.coins") << "no stored username yet";
    platform::Prefs().SetString("karv.game.username", "Ann");
    EXPECT_EQ(VirtualCoin::CoinKey("Ann"), "Ann.Ann.karv.coins");
}

TEST(GameDataCoinsTest, SetCoinsAddsToTheStoredBalanceAndSurvivesAReopen) {
    TestRuntime rt;
    platform::Prefs().SetString("karv.game.username", "Ann");
    VirtualCoin coins;
    // Nothing is stored for Ann yet, so this gives 1000 + 250 = 1250, and the next call takes 1000
    // off that.
    coins.SetCoins(250, "Ann");
    EXPECT_EQ(coins.UserCoins, 1250) << "first award starts from InitialCoins";
    coins.SetCoins(-1000, "Ann");
    EXPECT_EQ(coins.UserCoins, 250);

    VirtualCoin other;
    other.SetCoins(5, "Bob");
    EXPECT_EQ(other.UserCoins, 1005) << "balances are per nickname";

    // A second store on the same file sees only what has already been written out.
    platform::PreferenceStore reopened(platform::Prefs().File());
    EXPECT_EQ(reopened.GetInt(VirtualCoin::CoinKey("Ann")), 250);
    VirtualCoin fresh;
    fresh.LoadCoins("Ann");
    EXPECT_EQ(fresh.UserCoins, 250);
}

TEST(GameDataCoinsTest, HugeAwardsSaturateInsteadOfWrapping) {
    TestRuntime rt;
    VirtualCoin coins;
    // One below the limit, so adding 10 would overflow a signed int.
    platform::Prefs().SetInt(VirtualCoin::CoinKey("Rich"), INT_MAX - 1);
    coins.SetCoins(10, "Rich");
    EXPECT_EQ(coins.UserCoins, INT_MAX);
    platform::Prefs().SetInt(VirtualCoin::CoinKey("Poor"), INT_MIN + 1);
    coins.SetCoins(-10, "Poor");
    EXPECT_EQ(coins.UserCoins, INT_MIN);
}

}  // namespace
