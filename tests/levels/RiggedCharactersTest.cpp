// The characters the game spawns wear the animated rig, with its right hand to hold a weapon.
#include "match/GameComponents.h"
#include "match/kx_GameData.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

// Searches the children as well as the root, so the rig may sit anywhere inside the template. The
// hand is looked up by bone name, and renaming that bone in the rig fails here.
TEST(RiggedCharacters, PlayerAndBotTemplatesWearTheRig) {
    TestRuntime rt{AllComponentRegistrars()};
    for (const char* name : {"Player1", "Player2", "BotTeam1", "BotTeam2"}) {
        auto object = rt->Content().Instantiate(name);
        ASSERT_TRUE(object.Ok()) << object.Error().ToString();
        auto* animator = object.Value()->GetComponentInChildren<platform::Animator>();
        ASSERT_NE(animator, nullptr) << name;
        EXPECT_NE(animator->GetBoneTransform("Hand.R"), nullptr) << name;
        EXPECT_NE(object.Value()->GetComponentInChildren<platform::Ragdoll>(), nullptr) << name;
    }
}

TEST(RiggedCharacters, BodiesWearTheirTeamsColour) {
    TestRuntime rt{AllComponentRegistrars()};
    // The team colours come from the game data, so it must be loaded before Instance() is
    // dereferenced on the next line.
    ASSERT_TRUE(kx_GameData::EnsureLoaded().Ok());
    const kx_GameData& data = *kx_GameData::Instance();
    struct Case {
        const char* templateName;
        const char* chest;
        glm::vec4 colour;
    };
    // Player and bot templates of the same team are held to the same configured colour, so
    // changing a team's colour means changing both.
    for (const Case& c : {Case{"Player1", "Body/Hips/Spine/Chest", data.Team1Color},
                          Case{"Player2", "Body/Hips/Spine/Chest", data.Team2Color},
                          Case{"BotTeam1", "Body/Hips/Spine/Chest", data.Team1Color},
                          Case{"BotTeam2", "Body/Hips/Spine/Chest", data.Team2Color}}) {
        auto object = rt->Content().Instantiate(c.templateName);
        ASSERT_TRUE(object.Ok()) << object.Error().ToString();
        // The path starts at the template's root and names each bone down to the chest, so the
        // rig's hierarchy must keep these names.
        auto* mesh =
            object.Value()->GetTransform().Find(c.chest)->Object().GetComponent<platform::MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        // Compares red, green and blue only; alpha is left out. The tolerance is about two and a
        // half steps of an 8-bit channel.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mesh->color[i], c.colour[i], 0.01f) << c.templateName;
    }
}

// The hit zones are colliders on the player's own body. If the controller bumped into them, it
// would stick or be pushed aside and fall short of the expected distance.
TEST(RiggedCharacters, APlayerWalksFreelyInsideItsOwnHitZones) {
    TestRuntime rt{AllComponentRegistrars()};
    auto& ground = rt->GetScene().CreateObject("Ground");
    // A box one unit high centred at -0.5 has its top at height 0, one unit below where the player
    // is placed.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<platform::BoxCollider>().SetSize({40, 1, 40});
    auto player = rt->Content().Instantiate("Player1", {0, 1.0f, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(player.Ok()) << player.Error().ToString();
    auto* controller = player.Value()->GetComponent<platform::CharacterController>();
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < 100; ++i) {
        // Moves the controller and steps physics directly, without running frames. The small
        // downward part adds up to two units over the loop, enough to bring the body down from its
        // start and keep it on the ground.
        controller->Move({0.05f, -0.02f, 0});
        rt->System<platform::PhysicsWorld>().Step(platform::Runtime::kFixedStep);
    }
    // A hundred moves of 0.05 make 5 units, so a loss of more than two moves' worth fails.
    EXPECT_NEAR(player.Value()->GetTransform().Position().x, 5.0f, 0.1f);
}

}  // namespace
}  // namespace skirmish::testing
