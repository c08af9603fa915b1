/*
 * Checks how preference keys are put together and how booleans are kept in an integer store. Keys
 * are built when asked for, from the stored nickname or from the running application's company and
 * product names, so a TestRuntime must be alive before Prefs or PropertiesKeys is used. Booleans
 * go in as 1 or 0 and come back true for 1 alone, with the default applying only while nothing is
 * stored.
 */
#include "match/PropertiesKeys.h"

#include "platform/prefs/PreferenceStore.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace skirmish {
namespace {

using platform::Prefs;

TEST(PropertiesKeysTest, UserCoinsFollowsTheStoredNickname) {
    struct Case {
        const char* name;
        void (*store)();
        const char* expected;
    };
    // A nickname stored as the int 7 counts as no nickname: it gives ".karv.coins", not
    // "7.karv.coins".
    const Case cases[] = {
        {"no nickname stored", [] {}, ".karv.coins"},
        {"nickname stored", [] { Prefs().SetString(PropertiesKeys::PlayerName, "Ana"); }, "Ana.karv.coins"},
        {"empty nickname", [] { Prefs().SetString(PropertiesKeys::PlayerName, ""); }, ".karv.coins"},
        {"nickname with dots", [] { Prefs().SetString(PropertiesKeys::PlayerName, "a.b"); },
         "a.b.karv.coins"},
        {"nickname stored as an int", [] { Prefs().SetInt(PropertiesKeys::PlayerName, 7); }, ".karv.coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, and before store() writes, so that one case's nickname does
        // not reach the next.
        testing::TestRuntime rt;
        c.store();
        EXPECT_EQ(PropertiesKeys::UserCoins(), c.expected);
    }
}

TEST(PropertiesKeysTest, ApplicationKeysUseTheApplicationsNames) {
    {
        testing::TestRuntime rt;
        EXPECT_EQ(PropertiesKeys::GetUniqueKey("sound"), "Karv.Skirmish.sound");
        EXPECT_EQ(PropertiesKeys::GetUniqueKey(""), "Karv.Skirmish.");
        EXPECT_EQ(PropertiesKeys::GetUniqueKey("{0}"), "Karv.Skirmish.{0}") << "a key is text, not a format";
        EXPECT_EQ(PropertiesKeys::PlayerClassKey(), "Skirmish.playerclass");
    }
    // Another application's names, as its own app.json gives them.
    testing::TempDir assets;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the runtime below reads it.
    std::ofstream(assets.Path() / "app.json") << R"({"companyName": "Acme", "productName": "Duel"})";
    testing::TestRuntime rt({}, assets.Path());
    EXPECT_EQ(PropertiesKeys::GetUniqueKey("sound"), "Acme.Duel.sound");
    EXPECT_EQ(PropertiesKeys::PlayerClassKey(), "Duel.playerclass");
}

TEST(PropertiesKeysTest, BoolPrefsAreTrueOnlyForOne) {
    struct Case {
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {0, true, false},
        {0, false, false},
        {1, true, true},
        {1, false, true},
        {2, true, false},
        {2, false, false},
        {-1, true, false},
    };
    testing::TestRuntime rt;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "nothing")
                                          << ", default " << c.defaultValue);
        // One runtime serves all the cases, so a value left by an earlier case would hide the
        // default.
        Prefs().DeleteAll();
        if (c.stored) Prefs().SetInt(PropertiesKeys::MotionBlur, *c.stored);
        EXPECT_EQ(PropertiesKeys::GetBoolPrefs(PropertiesKeys::MotionBlur, c.defaultValue), c.expected);
    }
}

TEST(PropertiesKeysTest, SetBoolPrefsStoresOneOrZero) {
    testing::TestRuntime rt;
    for (bool value : {true, false}) {
        SCOPED_TRACE(value);
        PropertiesKeys::SetBoolPrefs(PropertiesKeys::PushToTalk, value);
        // The default of -1 tells a stored 0 from nothing stored.
        EXPECT_EQ(Prefs().GetInt(PropertiesKeys::PushToTalk, -1), value ? 1 : 0);
        // The opposite value is passed as the default, so the read succeeds only if it uses the
        // stored one.
        EXPECT_EQ(PropertiesKeys::GetBoolPrefs(PropertiesKeys::PushToTalk, !value), value);
    }
}

}  // namespace
}  // namespace skirmish
