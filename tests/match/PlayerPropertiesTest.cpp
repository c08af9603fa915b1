// Team, counter and score reads and writes over a real relay with two clients.
#include "match/PlayerProperties.h"
#include "match/PropertiesKeys.h"
#include "platform/net/NetworkClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "sim/SimHarness.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using platform::PropertyMap;
using platform::Variant;

// Builds a player that belongs to no room, so the property readers can be tested without a
// connection.
platform::NetPlayer PlayerWith(PropertyMap properties, std::string nick = "Nick") {
    platform::NetPlayer player;
    player.NickName = std::move(nick);
    player.CustomProperties = std::move(properties);
    return player;
}

TEST(PlayerProperties, TeamReadsOnlyTheThreeNamesAndReportsWrongTypes) {
    struct Case {
        const char* what;
        PropertyMap properties;
        Team expected;
        bool ok;
    };
    // Matching is exact and case-sensitive: "Blue" and "delta" read as Team::None without an
    // error. A value of another type, such as the int 1, also gives Team::None but sets the error,
    // so Ok() tells an unknown name from a wrong type.
    const std::vector<Case> cases = {
        {"absent", {}, Team::None, true},
        {"None", {{"Team", "None"}}, Team::None, true},
        {"unknown text", {{"Team", "Blue"}}, Team::None, true},
        {"lower case", {{"Team", "delta"}}, Team::None, true},
        {"Delta", {{"Team", "Delta"}}, Team::Delta, true},
        {"Recon", {{"Team", "Recon"}}, Team::Recon, true},
        {"All", {{"Team", "All"}}, Team::All, true},
        {"an int", {{"Team", 1}}, Team::None, false},
    };
    for (const Case& c : cases) {
        const PropertyRead<Team> read = PlayerProperties::GetPlayerTeam(PlayerWith(c.properties));
        EXPECT_EQ(read.value, c.expected) << c.what;
        EXPECT_EQ(read.Ok(), c.ok) << c.what;
    }
}

TEST(PlayerProperties, CountersReadZeroWhenAbsentAndFailOnOtherTypes) {
    // Deaths is stored as the float 2.0, which is not converted to 2 although it is whole. The
    // read fails and its error names the key, while the missing score is a plain 0 and no error.
    const auto player = PlayerWith({{"Kills", 4}, {"Deaths", 2.0f}});
    EXPECT_EQ(PlayerProperties::GetKills(player).value, 4);
    EXPECT_EQ(PlayerProperties::GetPlayerScore(player).value, 0);
    EXPECT_TRUE(PlayerProperties::GetPlayerScore(player).Ok());
    const PropertyRead<int> deaths = PlayerProperties::GetDeaths(player);
    EXPECT_FALSE(deaths.Ok());
    EXPECT_NE(deaths.error.find("Deaths"), std::string::npos) << deaths.error;
}

TEST(PlayerProperties, RoomScoresAndTeamTexts) {
    platform::NetRoom room;
    // Delta reads Team1Score and Recon reads Team2Score. All and None read 0 even though both
    // scores are set, so neither falls back to one of the teams.
    room.CustomProperties = {{"Team1Score", 3}, {"Team2Score", 5}};
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Delta).value, 3);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::Recon).value, 5);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::All).value, 0);
    EXPECT_EQ(PlayerProperties::GetRoomScore(room, Team::None).value, 0);
    EXPECT_EQ(PlayerProperties::GetName(GameMode::DM), "DM");
    EXPECT_EQ(PlayerProperties::GetName(GameMode::CTF), "Capture The Flag");
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::None), "Global");
    EXPECT_EQ(PlayerProperties::GetTeamName(Team::All), "Global");
    EXPECT_EQ(PlayerProperties::GetTeamColor(Team::All), glm::vec4(1.0f));
}

TEST(PlayerProperties, TheRoleBadgeAppliesEvenWhenEmpty) {
    // The badge depends on the property being present, not on its text: an empty role still gives
    // the bold tags and the space, while a missing one leaves the bare nickname.
    EXPECT_EQ(PlayerProperties::NickNameAndRole(PlayerWith({{"UserRole", ""}}, "Ana")), "<b></b> Ana");
    EXPECT_EQ(PlayerProperties::NickNameAndRole(PlayerWith({{"UserRole", "Admin"}}, "Ana")),
              "<b>Admin</b> Ana");
    EXPECT_EQ(PlayerProperties::NickNameAndRole(PlayerWith({}, "Ana")), "Ana");
}

// Joins two clients to one room before each test. SetUp asserts this because Local() and the tests
// dereference LocalPlayer() and Room() without a check.
class NetworkedProperties : public ::testing::Test {
protected:
    NetworkedProperties() : sim(sim::SimHarness::Options{2, {}, 1, {}, 1.0f / 60.0f}) {}
    void SetUp() override { ASSERT_TRUE(sim.AllInRoom()); }
    const platform::NetPlayer& Local(std::size_t i) { return *sim.Net(i).LocalPlayer(); }
    sim::SimHarness sim;
};

TEST_F(NetworkedProperties, PostsAddToTheCurrentValueAndReachEveryone) {
    sim.With(0, [&] {
        PlayerProperties::PostKill(Local(0), 1);
        PlayerProperties::PostScore(Local(0), 100);
    });
    sim.Step(3);
    // The second post follows three steps, so that it adds to a value already written: 1 + 2 gives
    // the 3 that client 1 reads. The score is posted once and must stay at 100 through the second
    // kill.
    sim.With(0, [&] { PlayerProperties::PostKill(Local(0), 2); });
    sim.Step(3);
    // Actor numbers are shared by the room, so client 0's own number finds its copy on client 1.
    const platform::NetPlayer* copy = sim.Net(1).Player(sim.Net(0).LocalActor());
    EXPECT_EQ(PlayerProperties::GetKills(*copy).value, 3);
    EXPECT_EQ(PlayerProperties::GetPlayerScore(*copy).value, 100);
}

TEST_F(NetworkedProperties, AllScoresUnderTeam2) {
    // SetTeamScore adds a point to a missing score. Team::All goes to Team2Score and Team::Delta
    // to Team1Score, so each ends at 1; had both gone to one key, the other would be absent.
    // Client 1 writes and client 0 reads, so the values must also cross the relay.
    sim.With(1, [&] {
        PlayerProperties::SetTeamScore(*sim.Net(1).Room(), Team::All);
        PlayerProperties::SetTeamScore(*sim.Net(1).Room(), Team::Delta);
    });
    sim.Step(3);
    EXPECT_EQ(*sim.Net(0).Room()->Property("Team2Score"), Variant(1));
    EXPECT_EQ(*sim.Net(0).Room()->Property("Team1Score"), Variant(1));
}

TEST_F(NetworkedProperties, TeamMatesAndTeamListsFollowTheTeamProperty) {
    sim.Net(0).SetLocalPlayerProperties({{"Team", "All"}});
    sim.Net(1).SetLocalPlayerProperties({{"Team", "All"}});
    sim.Step(3);
    // isTeamMate and GetPlayersInTeam are given no client. They work from the runtime in scope, so
    // both must be called inside With, and the player passed to isTeamMate is compared with client
    // 0's own.
    sim.With(0, [&] {
        EXPECT_TRUE(PlayerProperties::isTeamMate(*sim.Net(0).Player(sim.Net(1).LocalActor())))
            << "two free-for-all players are team mates";
        EXPECT_EQ(PlayerProperties::GetPlayersInTeam(Team::All).size(), 2u);
    });
    // Client 0 stays in All, so changing client 1 alone is enough to end the match between them.
    // The Recon list must then hold just that client, whose nickname is P1.
    sim.Net(1).SetLocalPlayerProperties({{"Team", "Recon"}});
    sim.Step(3);
    sim.With(0, [&] {
        EXPECT_FALSE(PlayerProperties::isTeamMate(*sim.Net(0).Player(sim.Net(1).LocalActor())));
        const auto recon = PlayerProperties::GetPlayersInTeam(Team::Recon);
        ASSERT_EQ(recon.size(), 1u);
        EXPECT_EQ(recon[0]->NickName, "P1");
    });
}

TEST_F(NetworkedProperties, TheSavedClassFallsBackToAssault) {
    sim.With(0, [&] {
        const std::string key = PropertiesKeys::PlayerClassKey();
        // Class numbers run from 0 to 3. The values 4 and -1 lie just outside that range on either
        // side and read as Assault, the same as a stored 0.
        for (const auto& [stored, expected] :
             std::vector<std::pair<int, PlayerClass>>{{0, PlayerClass::Assault},
                                                      {4, PlayerClass::Assault},
                                                      {-1, PlayerClass::Assault},
                                                      {3, PlayerClass::Engineer},
                                                      {1, PlayerClass::Recon}}) {
            platform::Prefs().SetInt(key, stored);
            EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), expected) << "stored " << stored;
        }
        // Support is not the fallback, so this round trip would fail if saving wrote a number that
        // cannot be read back.
        PlayerProperties::SavePlayerClass(PlayerClass::Support);
        EXPECT_EQ(PlayerProperties::GetSavePlayerClass(), PlayerClass::Support);
    });
}

}  // namespace
}  // namespace skirmish
