// Remote players over UDP through the real relay program, in a match the real headless game
// hosts: a walker's copy on another client follows it on the compact player stream, and the
// host process's own player streams to both; every copy wears its owner's name tag.
#include "e2e/ChildProcess.h"
#include "e2e/RelayProcess.h"
#include "hud/kx_DrawName.h"
#include "match/MatchSimulation.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_PlayerSync.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <utility>

namespace skirmish::e2e {
namespace {

TEST(RemotePlayerE2E, ACopyFollowsItsWalkingOwnerOnTheCompactStream) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    ChildProcess host(SKIRMISH_GAME_PROGRAM,
                      {"--headless", "--relay", relay.Address(), "--players", "1", "--round-time", "300",
                       "--map", "TestArena", "--room-size", "3"});
    ASSERT_NE(host.WaitFor("clock[Player1]: ", 10.0), std::string::npos) << host.Output();

    MatchSimulation::Options options;
    options.relay = relay.Address();
    MatchSimulation sim(options);
    platform::LogCapture log;
    const std::size_t walker = sim.AddClient("Walker");
    const std::size_t watcher = sim.AddClient("Watcher");
    for (std::size_t i : {walker, watcher}) {
        ASSERT_TRUE(sim.Connect(i));
        ASSERT_TRUE(sim.JoinRoom(i, "Headless")) << "client " << i << " could not join the hosted match";
        sim.With(i, [] { kx_RoomMenu::Instance()->JoinTeam(1); });
    }
    auto avatar = [&](std::size_t i) {
        return sim.With(i, [] { return kx_GameManager::Instance()->OurPlayer.Get(); });
    };
    // Every copy of a player on the watcher: the walker's and the host process's.
    auto copies = [&] {
        std::vector<kx_PlayerSync*> out;
        sim.With(watcher, [&] {
            for (kx_PlayerSync* sync : sim.Runtime(watcher).GetScene().FindObjectsOfType<kx_PlayerSync>())
                if (!sync->isLocal()) out.push_back(sync);
        });
        return out;
    };
    auto walkerCopy = [&]() -> platform::SceneObject* {
        platform::SceneObject* own = avatar(walker);
        if (!own) return nullptr;
        platform::NetworkView* view =
            sim.Net(watcher).FindView(own->GetComponent<platform::NetworkView>()->ViewID());
        return view ? &view->Object() : nullptr;
    };
    ASSERT_TRUE(sim.StepUntil(
        [&] {
            auto all = copies();
            return all.size() == 2 && all[0]->m_ReceivedNetworkUpdate && all[1]->m_ReceivedNetworkUpdate &&
                   walkerCopy();
        },
        10.0f))
        << "the watcher never had both players streaming:\n"
        << host.Output();

    sim.With(walker, [&] { platform::Input::Of(sim.Runtime(walker)).KeyDown(SDLK_w); });
    const float speed =
        sim.With(walker, [&] { return avatar(walker)->GetComponent<kx_FirstPersonController>()->WalkSpeed; });
    const glm::vec3 last = walkerCopy()->GetTransform().Position();
    const glm::vec3 start = avatar(walker)->GetTransform().Position();
    // The copy is drawn on the network's clock, which is the wall clock here, and each client
    // reads it at a different moment of a frame whose length swings on a loaded machine: speed
    // is measured over five frames against the wall time they took, which still shows a jump.
    float fastest = 0.0f;
    std::deque<std::pair<std::chrono::steady_clock::time_point, glm::vec3>> recent{
        {std::chrono::steady_clock::now(), last}};
    for (int frame = 0; frame < 90; ++frame) {
        sim.Step();
        const glm::vec3 at = walkerCopy()->GetTransform().Position();
        recent.emplace_back(std::chrono::steady_clock::now(), at);
        if (recent.size() > 6) recent.pop_front();
        const auto& [then, from] = recent.front();
        const float seconds = std::max(std::chrono::duration<float>(recent.back().first - then).count(),
                                       static_cast<float>(recent.size() - 1) / 60.0f);
        if (recent.size() > 1) fastest = std::max(fastest, glm::distance(at, from) / seconds);
    }
    sim.With(walker, [&] { platform::Input::Of(sim.Runtime(walker)).KeyUp(SDLK_w); });
    sim.Step(45);
    const glm::vec3 end = avatar(walker)->GetTransform().Position();
    EXPECT_GT(glm::distance(start, end), 3.0f) << "the walker did not walk";
    EXPECT_LT(glm::distance(walkerCopy()->GetTransform().Position(), end), 0.05f)
        << "the copy did not come to rest where its owner stopped";
    // Frames run on the wall clock here, and a loaded machine may drop one: a little slack.
    EXPECT_LE(fastest, speed * 2.0f) << "the copy jumped";
    EXPECT_FALSE(log.Contains("Dropped a player update")) << "an update did not decode";
    const platform::VariantArray sent = sim.With(
        walker, [&] { return avatar(walker)->GetComponent<platform::NetworkView>()->WriteStream(); });
    const auto* values = sent.at(0).TryGet<platform::VariantArray>();
    ASSERT_TRUE(values && values->size() == 1 && values->at(0).Is<platform::Bytes>())
        << "not the compact form";
    EXPECT_LE(values->at(0).TryGet<platform::Bytes>()->size(), 24u);
    // Each copy's name tag carries its owner's nickname; the walker's, a team mate's, with health.
    for (const kx_PlayerSync* copy : copies()) {
        ASSERT_TRUE(copy->DrawName);
        EXPECT_FALSE(copy->RemotePlayerName.empty());
        EXPECT_EQ(copy->DrawName->m_PlayerName, copy->RemotePlayerName);
    }
    const kx_DrawName* walkerTag = walkerCopy()->GetComponentInChildren<kx_DrawName>(true);
    ASSERT_NE(walkerTag, nullptr);
    EXPECT_EQ(walkerTag->m_PlayerName, "Walker");
    EXPECT_TRUE(walkerTag->Enabled() && walkerTag->ShowHealthBar && !walkerTag->RequireSight);
    EXPECT_EQ(host.Stop(), 0) << host.Output();
    EXPECT_EQ(host.Output().find("Dropped a player update"), std::string::npos) << host.Output();
}

}  // namespace
}  // namespace skirmish::e2e
