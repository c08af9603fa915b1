// The questions match components ask through their helper base, on real clients.
#include "match/kx_TovoCallbacks.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkView.h"
#include "sim/SimHarness.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using platform::Variant;

// Two clients with the match components registered, and a Soldier template whose root has a
// NetworkView while its child Body has none. Connecting is left to the tests, so a helper can also
// be asked before a connection exists.
class TovoHelperTest : public ::testing::Test {
protected:
    TovoHelperTest() : sim(Options()) {
        sim.WriteTemplate("Soldier", R"({"name": "Soldier", "components": [{"type": "NetworkView"}],
                                         "children": [{"name": "Body"}]})");
    }
    // Static because it runs in the initializer of sim, when that member does not exist yet.
    static sim::SimHarness::Options Options() {
        sim::SimHarness::Options options;
        options.clients = 2;
        options.registrars = {&RegisterTovoComponents};
        return options;
    }
    // Client i's runtime is current just while the component is created; later calls on the helper
    // run outside this scope. With a parent the helper becomes its child, which lets isMine answer
    // for the view on that parent.
    kx_TovoHelper& HelperOn(std::size_t i, platform::SceneObject* parent = nullptr) {
        platform::RuntimeScope scope(sim.Runtime(i));
        auto& object =
            sim.Runtime(i).GetScene().CreateObject("Helper", parent ? &parent->GetTransform() : nullptr);
        return object.AddComponent<kx_TovoHelper>();
    }
    sim::SimHarness sim;
};

TEST_F(TovoHelperTest, AnswersWithoutConnectionFallBack) {
    kx_TovoHelper& helper = HelperOn(0);
    EXPECT_FALSE(helper.isConnected());
    EXPECT_FALSE(helper.isRoomReady());
    EXPECT_EQ(helper.LocalName(), "None");
    EXPECT_FALSE(helper.myTeam().has_value());
    // A null player is accepted and counts as one without a team.
    EXPECT_EQ(helper.GetTeamEnum(nullptr), Team::All);
    EXPECT_EQ(helper.GetGameMode(), GameMode::FFA);
    EXPECT_FALSE(helper.GameModeDownloaded) << "no room: the mode is not cached";
    EXPECT_FALSE(helper.isMine());
}

TEST_F(TovoHelperTest, TheGameModeIsReadOnceAndKept) {
    kx_TovoHelper& helper = HelperOn(0);
    ASSERT_TRUE(sim.Connect(0, "P0"));
    // This FFA is a fallback, not a mode read from a room. The flag stays false, so the same
    // helper can still take CTF once the room exists.
    EXPECT_EQ(helper.GetGameMode(), GameMode::FFA) << "connected but not in a room";
    EXPECT_FALSE(helper.GameModeDownloaded);
    platform::RoomOptions options;
    options.CustomRoomProperties = {{"GameMode", "CTF"}};
    ASSERT_TRUE(sim.Create(0, "Arena", options));
    EXPECT_EQ(helper.GetGameMode(), GameMode::CTF);
    EXPECT_TRUE(helper.isOneTeamMode() == false);
    // The new helper created below sees TDM, which shows that the change did arrive and that the
    // CTF of the old helper comes from its cache.
    sim.Net(0).SetRoomProperties({{"GameMode", "TDM"}});
    sim.Step(3);
    EXPECT_EQ(helper.GetGameMode(), GameMode::CTF) << "the first room's mode stays with the component";
    EXPECT_EQ(HelperOn(0).GetGameMode(), GameMode::TDM) << "a new component reads the room again";
}

TEST_F(TovoHelperTest, AnUnknownModeIsNotCachedAndIsTriedAgain) {
    kx_TovoHelper& helper = HelperOn(0);
    ASSERT_TRUE(sim.Connect(0, "P0"));
    platform::RoomOptions options;
    // A text that matches no mode gives the same FFA as having no room. Were it cached, the change
    // to DM below would go unnoticed.
    options.CustomRoomProperties = {{"GameMode", "Siege"}};
    ASSERT_TRUE(sim.Create(0, "Arena", options));
    EXPECT_EQ(helper.GetGameMode(), GameMode::FFA);
    EXPECT_FALSE(helper.GameModeDownloaded);
    sim.Net(0).SetRoomProperties({{"GameMode", "DM"}});
    sim.Step(3);
    EXPECT_EQ(helper.GetGameMode(), GameMode::DM);
}

TEST_F(TovoHelperTest, TeamTextsAndEnums) {
    ASSERT_TRUE(sim.AllInRoom());
    kx_TovoHelper& helper = HelperOn(0);
    // This is client 0's own record of P1, so the team texts set on client 1 have to travel
    // through the room before the helper can see them.
    const platform::NetPlayer* other = sim.Net(0).Player(sim.Net(1).LocalActor());
    EXPECT_FALSE(helper.GetTeam(other).has_value()) << "absent key";
    EXPECT_EQ(helper.GetTeamEnum(other), Team::All);
    // "None" and "Gold" both become Team::All as an enum, while myTeam and GetPlayersInTeam still
    // work with the raw text.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, Team>>{
             {"None", Team::All}, {"Gold", Team::All}, {"Delta", Team::Delta}, {"Recon", Team::Recon}}) {
        sim.Net(1).SetLocalPlayerProperties({{"Team", text}});
        // Both players get the same text, so the count of 2 below includes the local player.
        sim.Net(0).SetLocalPlayerProperties({{"Team", text}});
        sim.Step(3);
        EXPECT_EQ(helper.GetTeamEnum(other), expected) << text;
        EXPECT_EQ(helper.myTeam(), std::optional<std::string>(text));
        EXPECT_EQ(helper.GetPlayersInTeam(text).size(), 2u) << text;
    }
    EXPECT_EQ(helper.LocalName(), "P0");
}

TEST_F(TovoHelperTest, TheMasterTakesOverViewsWhoseOwnerLeft) {
    ASSERT_TRUE(sim.Connect(0, "P0") && sim.Connect(1, "P1"));
    platform::RoomOptions keep;
    // The soldier has to outlive its owner's stay in the room, or client 0 would have no copy left
    // to take over.
    keep.CleanupCacheOnLeave = false;
    ASSERT_TRUE(sim.Create(0, "Arena", keep));
    ASSERT_TRUE(sim.Join(1, "Arena"));
    auto soldier = sim.With(1, [&] { return sim.Net(1).Instantiate("Soldier", {}, glm::quat(1, 0, 0, 0)); });
    // The view ID is the same on both clients, so it leads to client 0's copy of what client 1
    // instantiated.
    const int viewId = soldier->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(3);
    platform::SceneObject* copy =
        sim.Net(0).FindView(viewId) ? &sim.Net(0).FindView(viewId)->Object() : nullptr;
    ASSERT_NE(copy, nullptr);
    kx_TovoHelper& onCopy = HelperOn(0, copy);
    kx_TovoHelper& onOwner = HelperOn(1, soldier.Get());
    EXPECT_FALSE(onCopy.isMine());
    EXPECT_TRUE(onOwner.isMine());

    EXPECT_EQ(onCopy.FindPlayerRoot(viewId), copy);
    EXPECT_EQ(onCopy.FindPlayerView(viewId + 1), nullptr);
    // The copy takes its owner's nickname, under which FindTovoPlayer then finds it. The path
    // "P1/Body" below depends on the same name.
    copy->SetName("P1");
    EXPECT_EQ(onCopy.FindTovoPlayer(*sim.Net(0).Player(sim.Net(1).LocalActor())), copy);
    platform::SceneObject* body = sim.Runtime(0).GetScene().Find("P1/Body");
    ASSERT_NE(body, nullptr);
    // GetTovoView does not climb to the parent: Body hangs under an object with a view and still
    // gives null.
    EXPECT_EQ(kx_TovoHelper::GetTovoView(*body), nullptr) << "a child without a view of its own below it";
    EXPECT_EQ(kx_TovoHelper::GetTovoView(*copy), sim.Net(0).FindView(viewId));

    sim.Net(1).LeaveRoom();
    sim.Step(3);
    // The answer is not fixed at creation. The same component that said false above says true once
    // the leave has reached client 0.
    EXPECT_TRUE(onCopy.isMine()) << "the owner is gone, so the master client speaks for it";
}

}  // namespace
}  // namespace skirmish
