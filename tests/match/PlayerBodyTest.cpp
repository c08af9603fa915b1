// The owner of a character looks through its camera; everyone else sees its animated body.
#include "MatchFixture.h"

#include "platform/anim/Animator.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/render/MeshRenderer.h"
#include "player/kx_PlayerSettings.h"

namespace skirmish::testing {
namespace {

TEST(PlayerBody, OwnersSeeTheirCameraAndOthersTheBody) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.On(0, [&] { f.Manager(0).SpawnPlayer(Team::Delta); });
    f.sim.Step(10);
    for (std::size_t client : {0u, 1u}) {
        f.On(client, [&] {
            auto players = f.sim.Runtime(client).GetScene().FindObjectsOfType<kx_PlayerSettings>(true);
            ASSERT_EQ(players.size(), 1u) << "client " << client;
            platform::Transform& root = players[0]->GetTransform();
            const bool owner = client == 0;
            EXPECT_EQ(players[0]->isLocal(), owner);
            EXPECT_EQ(root.Find("Body")->Object().ActiveSelf(), !owner) << "client " << client;
            EXPECT_EQ(root.Find("CameraRoot")->Object().ActiveSelf(), owner) << "client " << client;
            EXPECT_EQ(root.Object().Tag(), owner ? "Player" : "Remote");
            EXPECT_EQ(root.Object().Layer() == platform::layers::IgnoreRaycast, !owner);
            // The copy's body animates on the client that shows it.
            if (!owner) {
                EXPECT_NE(root.Object().GetComponentInChildren<platform::Animator>(), nullptr);
            }
        });
    }
}

// The owner's arms blink for a while after spawning, then look as before; the character is named
// after its owner on every client.
TEST(PlayerBody, OwnersArmsBlinkAfterSpawningThenReturnToTheirColours) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.Enter(RoomSetup{GameMode::TDM, 300});
    f.On(0, [&] { f.Manager(0).SpawnPlayer(Team::Delta); });
    f.sim.Step(2);
    auto arms = [&] {
        std::vector<glm::vec4> colours;
        f.On(0, [&] {
            for (auto* part : f.sim.Runtime(0).GetScene().FindObjectsOfType<platform::MeshRenderer>(true)) {
                const std::string& name = part->Object().Name();
                if (name.starts_with("Hand.") || name.starts_with("Sleeve.")) colours.push_back(part->color);
            }
        });
        return colours;
    };
    const std::vector<glm::vec4> before = arms();
    ASSERT_FALSE(before.empty()) << "the owner holds a weapon with arms";
    f.sim.StepUntil([] { return false; }, 0.3f);  // into the first blink
    EXPECT_NE(arms(), before);
    f.sim.StepUntil([] { return false; }, 4.0f);  // all eight blinks are over
    EXPECT_EQ(arms(), before);
    for (std::size_t client : {0u, 1u}) {
        f.On(client, [&] {
            auto players = f.sim.Runtime(client).GetScene().FindObjectsOfType<kx_PlayerSettings>(true);
            ASSERT_EQ(players.size(), 1u);
            EXPECT_EQ(players[0]->Object().Name(), f.sim.NickName(0)) << "client " << client;
        });
    }
}

}  // namespace
}  // namespace skirmish::testing
