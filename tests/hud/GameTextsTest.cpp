/*
 * Checks the game's text table from three sides: the exact wording, what the format strings
 * produce, and the list of names given to bots. The wording check walks kQuoted, looks each name
 * up with ByName and compares the result, then reads a few static fields directly so that both
 * ways in are covered. The format check fills the same fields through fmt. The name checks look at
 * the list itself first, then at how RandomName draws from it with a seeded runtime.
 */
#include "hud/kx_GameTexts.h"
#include "support/TestRuntime.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using skirmish::kx_GameTexts;
using skirmish::testing::TestRuntime;

namespace {

// Every text as the game's screens quote it, letter for letter (typos included).
const std::pair<const char*, const char*> kQuoted[] = {
    {"Players", "Players"},
    {"TDM", "Team Death Match"},
    {"FFA", "Free For All"},
    {"CTF", "Capture The Flag"},
    {"SND", "Search And Destroy"},
    {"CP", "Cover Point"},
    {"GR", "Gun Race"},
    {"LSM", "Last Man Standing"},
    {"PickUpMedicalKit", "Pick up medical kit"},
    {"PickUpAmmoKit", "Pick up Ammo"},
    {"PickUpWeapon", "Press [E] for pick up <color=#70ABFF>{0}</color>"},
    {"PickUpWeaponEquipped", "<color=#70ABFF>{0}</color> is already equipped."},
    {"PlayerStart", "PLAYER STAR:\n<size=14><color=black>{0}</color></size>"},
    {"Killed", "Killed"},
    {"HeadShot", "HeadShot!"},
    {"JoinedInMatch", "Joined in the match"},
    {"LeftOfMatch", "Left of match"},
    {"CommittedSuicide", "Has committed suicide"},
    {"DeathByFall", "Death by Fall"},
    {"KilledEnemy", "Killed Enemy"},
    {"HeatShotBonus", "HeadShot Bonus"},
    {"JoinIn", "Join in "},
    {"GRPlayerWinning", "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>"},
    {"NoLimit", "No Limit"},
    {"Spectating", "Spectating"},
    {"KillingInAction", "KILLED IN ACTION"},
    {"ServerMesagge", "[Server]"},
    {"OpenChatStart", "[Server]: Press 'T' or 'Y' for open chat box"},
    {"NoOneWonName", "No One"},
    {"AFKWarning", "You are AFK, you will be kicked in: {0}"},
    {"FinalOneMatch", "Return to Lobby in"},
    {"FinalRounds", "Next Round in"},
    {"FinalWinner", "Won this round!"},
    {"NoRoomsCreated", "THERE ARE NOT ROOMS CREATED YET, CREATE ONE TO PLAY."},
    {"Spectators", "<b>{0}</b> SPECTATORS"},
    {"WaitingPlayers", "WAITING FOR PLAYERS <b>{0} OF {1}</b>"},
    {"RespawnIn", "RESPAWN IN: {0}"},
    {"LoadingLocalContent", "LOADING LOCAL GAME CONTENT..."},
    {"ConnectingToGameServer", "CONNECTING TO KARV SERVER..."},
    {"DisconnectCause", "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: {0}"},
    {"CaptureTheFlag", "Has capture Flag"},
    {"ObtainedFlag", "Obtained at the {0} flag"},
    {"CoverPointTime", "COVER POINT IN: <b>{0}</b>"},
    {"FireTypeAuto", "AUTO"},
    {"FireTypeSemi", "SEMI"},
    {"FireTypeSingle", "SINGLE"},
    {"RoomsCreated", "<b>ROOMS CREATED:</b> {0}"},
    {"PlayersOnline", "<b>PLAYERS ONLINE:</b> {0}"},
    {"PlayersPlaying", "<b>PLAYERS PLAYING:</b> {0}"},
    {"PlayersInLobby", "<b>PLAYERS IN LOBBY:</b> {0}"},
    {"KickConfirmation", "{0} HAS BEEN KICKED!"},
    {"KickFailed", "{0} HAS NOT BEEN KICKED!"},
    {"VoteBy", "VOTE BY: {0}"},
    {"KickQuestion", "KICK '{0}'?"},
    {"YouVote", "YOU VOTE {0}"},
    {"Kills", "Kills"},
    {"Deaths", "Deaths"},
    {"Score", "Score"},
    {"TimePlayed", "Time Played"},
    {"WinMatch", "Win Match: +{0}"},
    {"TotalScore", "Total Score"},
};

// A text changed in the game has to be changed in kQuoted too, misspellings included, since the
// comparison is exact. A text that is added to the game but not to kQuoted goes unnoticed here.
TEST(GameTextsTest, EveryQuotedTextIsPresentAndExact) {
    for (const auto& [name, text] : kQuoted) {
        const auto found = kx_GameTexts::ByName(name);
        // A missing name ends the test at once, as the next line dereferences the optional.
        ASSERT_TRUE(found.has_value()) << name << " is missing";
        EXPECT_EQ(*found, text) << name;
    }
    // An unknown name gives an empty optional, not an empty text, and "players" fails although
    // "Players" exists because case counts.
    EXPECT_FALSE(kx_GameTexts::ByName("Nope").has_value());
    EXPECT_FALSE(kx_GameTexts::ByName("players").has_value()) << "names match exactly";
    // The fields readers use directly are the same texts.
    EXPECT_EQ(kx_GameTexts::TDM, "Team Death Match");
    EXPECT_EQ(kx_GameTexts::ServerMesagge, "[Server]");
    EXPECT_EQ(kx_GameTexts::AntiStropicOptions,
              (std::array<std::string_view, 3>{"Disable", "Enable", "Force Enable"}));
}

// Each made string is built while the table is initialised, so a placeholder without an argument
// makes fmt throw there, before the first comparison. The format member serves just to name the
// failing row.
TEST(GameTextsTest, FormatsFillTheirPlaceholders) {
    // JoinIn has no placeholder and ends in a space, so joining it to "Delta" with "{0} {1}" gives
    // two spaces. The other texts are format strings themselves and go through fmt::runtime, which
    // moves fmt's check of them from compile time to run time.
    const struct {
        std::string_view format;
        std::string made;
        const char* expected;
    } cases[] = {
        {kx_GameTexts::JoinIn, fmt::format("{0} {1}", kx_GameTexts::JoinIn, "Delta"), "Join in  Delta"},
        {kx_GameTexts::WaitingPlayers, fmt::format(fmt::runtime(kx_GameTexts::WaitingPlayers), 1, 4),
         "WAITING FOR PLAYERS <b>1 OF 4</b>"},
        {kx_GameTexts::GRPlayerWinning,
         fmt::format(fmt::runtime(kx_GameTexts::GRPlayerWinning), "Ann", 3, 10),
         "PLAYER WINNING:\n<size=10><color=black>Ann | 3/10</color></size>"},
        {kx_GameTexts::AFKWarning, fmt::format(fmt::runtime(kx_GameTexts::AFKWarning), "9.50"),
         "You are AFK, you will be kicked in: 9.50"},
        {kx_GameTexts::PickUpWeapon, fmt::format(fmt::runtime(kx_GameTexts::PickUpWeapon), "M4A1"),
         "Press [E] for pick up <color=#70ABFF>M4A1</color>"},
        {kx_GameTexts::KickQuestion, fmt::format(fmt::runtime(kx_GameTexts::KickQuestion), "Bob"),
         "KICK 'Bob'?"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, c.expected) << c.format;
}

TEST(GameTextsTest, RandomNamesAreEightySevenDistinctFirstNames) {
    const auto& names = kx_GameTexts::RandomNames;
    EXPECT_EQ(names.size(), 87u);
    // The set compares the characters of the views, so two equal names at different places in the
    // list count as one and make the set smaller than the list.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size())
        << "a name repeats";
    // A comma or bar inside a name would split a bot record in the wrong place. The search set
    // also holds the space, so a name has to be a single word.
    for (std::string_view name : names) {
        EXPECT_FALSE(name.empty());
        // Bot names travel in the "{0},{1},...|" bot records: no separators, no nickname brackets.
        EXPECT_EQ(name.find_first_of(",|[{ "), std::string_view::npos) << name;
    }
}

// Draws 20 names from each of two runtimes built with seed 42. The views are compared after both
// runtimes are gone, so RandomName must return views of text that does not belong to a runtime.
TEST(GameTextsTest, RandomNameComesFromTheRuntimesGenerator) {
    std::vector<std::string_view> first;
    std::vector<std::string_view> second;
    // A fresh runtime for each list starts the generator over; sharing one would make the second
    // list continue the sequence of the first.
    for (auto* out : {&first, &second}) {
        TestRuntime rt({}, {}, 42);
        for (int i = 0; i < 20; ++i) out->push_back(kx_GameTexts::RandomName(rt->Rand()));
    }
    EXPECT_EQ(first, second) << "the same seed gives the same bot names";
    // One list is enough here, since the two were just compared.
    for (std::string_view name : first) {
        EXPECT_NE(std::find(kx_GameTexts::RandomNames.begin(), kx_GameTexts::RandomNames.end(), name),
                  kx_GameTexts::RandomNames.end());
    }
    // Guards against a generator that is stuck on a few names. Even draws from 87 names would give
    // about 18 different ones in 20, so more than five is a loose bound.
    EXPECT_GT(std::set<std::string_view>(first.begin(), first.end()).size(), 5u);
}

}  // namespace
