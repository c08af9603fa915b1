#pragma once
// Four clients in one match of the test arena, P0 and P2 for Delta, P1 and P3 for Recon, with
// P0 the master client; characters are found and placed on every client's copy.
#include "match/MatchFixture.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"

#include <gtest/gtest.h>

namespace skirmish::sim {

class FourPlayerMatch : public ::testing::Test {
public:
    // Everyone on the feet, spawn protection over.
    void EnterAll(GameMode mode, int scoreLimit = 0) {
        setup.mode = mode;
        setup.maxKills = scoreLimit;
        setup.roundTime = 600;
        const int teams[] = {1, 2, 1, 2};
        for (int i = 0; i < 4; ++i) f.JoinTeam(f.Enter(setup), teams[i]);
        ASSERT_TRUE(f.sim.StepUntil([&] { return AllSpawned(); }, 6.0f));
        for (std::size_t i = 0; i < 4; ++i) ASSERT_TRUE(WaitUnprotected(i));
    }
    bool AllSpawned() {
        for (std::size_t owner = 0; owner < 4; ++owner) {
            for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                if (!Character(owner, viewer)) return false;
            }
        }
        return true;
    }
    bool WaitUnprotected(std::size_t owner) {
        return f.sim.StepUntil(
            [&] {
                for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
                    const kx_PlayerDamageManager* copy = Health(owner, viewer);
                    if (!copy || copy->protecTime > 0) return false;
                }
                return true;
            },
            8.0f);
    }
    int ViewOf(std::size_t owner) {
        platform::SceneObject* avatar = f.Manager(owner).OurPlayer.Get();
        return avatar ? avatar->GetComponent<platform::NetworkView>()->ViewID() : -1;
    }
    // Client `viewer`'s copy of `owner`'s character.
    kx_PlayerSettings* Character(std::size_t owner, std::size_t viewer) {
        platform::NetworkView* view = f.sim.Net(viewer).FindView(ViewOf(owner));
        return view ? view->Object().GetComponent<kx_PlayerSettings>() : nullptr;
    }
    // Puts `owner`'s character at `foot` on every copy, as its stream would.
    void Move(std::size_t owner, const glm::vec3& foot) {
        for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
            if (kx_PlayerSettings* copy = Character(owner, viewer))
                copy->GetTransform().Root().SetPosition(foot + glm::vec3(0, 1, 0));
        }
        f.sim.Step(3);
    }
    kx_PlayerDamageManager* Health(std::size_t owner, std::size_t viewer) {
        kx_PlayerSettings* copy = Character(owner, viewer);
        return copy ? copy->Object().GetComponent<kx_PlayerDamageManager>() : nullptr;
    }

    testing::MatchFixture f;
    testing::RoomSetup setup;
};

}  // namespace skirmish::sim
