// The match menu over UDP through the real relay program: a player who changes team from the
// menu moves to the other team's scoreboard panel on another player's screen.
#include "e2e/RelayProcess.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchSimulation.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace skirmish::e2e {
namespace {

TEST(MatchMenuE2E, ATeamChangeFromTheMenuMovesTheRowOnAnotherPlayersScoreboard) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    MatchSimulation::Options options;
    options.relay = relay.Address();
    MatchSimulation sim(options);
    // Teams are chosen by hand here: with automatic teams the menu never offers a change.
    RoomSettings room;
    room.mode = GameMode::TDM;
    room.timeRoom = 300;
    room.levelName = room.customSceneName = "TestArena";
    room.autoTeam = false;
    const std::size_t changer = sim.AddClient("Changer");
    const std::size_t watcher = sim.AddClient("Watcher");
    ASSERT_TRUE(sim.Connect(changer) && sim.Connect(watcher));
    ASSERT_TRUE(sim.CreateRoom(changer, "Menu", room));
    ASSERT_TRUE(sim.JoinRoom(watcher, "Menu"));
    for (std::size_t i : {changer, watcher})
        sim.With(i, [] { kx_UIReferences::Instance()->DeltaButton->Press(); });
    const std::string row = "Changer" + std::to_string(sim.Net(changer).LocalActor());
    // The row names of a panel on the watcher's scoreboard.
    auto panel = [&](platform::Handle<platform::SceneObject> kx_UIReferences::*which) {
        return sim.With(watcher, [&] {
            kx_UIReferences& hud = *kx_UIReferences::Instance();
            hud.UpdateScoreboard();
            std::vector<std::string> names;
            for (platform::Transform* child : (hud.*which)->GetTransform().Children())
                if (!child->Object().IsBeingDestroyed()) names.push_back(child->Object().Name());
            return names;
        });
    };
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    ASSERT_TRUE(sim.StepUntil(
        [&] {
            return sim.With(changer, [] { return kx_GameManager::Instance()->OurPlayer.Get() != nullptr; }) &&
                   has(panel(&kx_UIReferences::Team1Panel), row);
        },
        10.0f));

    sim.With(changer, [] {
        kx_RoomMenu::Instance()->OnPause();
        kx_UIReferences& hud = *kx_UIReferences::Instance();
        ASSERT_TRUE(hud.ChangeTeamButton->Object().ActiveInHierarchy());
        hud.ChangeTeamButton->Press();
        hud.ReconButton->Press();
    });
    EXPECT_TRUE(sim.StepUntil(
        [&] {
            return has(panel(&kx_UIReferences::Team2Panel), row) &&
                   !has(panel(&kx_UIReferences::Team1Panel), row);
        },
        10.0f))
        << "the watcher still shows the changer in Delta";
}

}  // namespace
}  // namespace skirmish::e2e
