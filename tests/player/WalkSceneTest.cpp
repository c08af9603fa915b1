/*
 * Sets up a walking scene for each pairing of two maps and two player templates, lets it run for
 * two seconds, and checks that the map has a ladder and that the player's body is live and
 * standing.
 */
#include "match/GameComponents.h"
#include "match/MatchComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavComponents.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"
#include "player/PlayerComponents.h"
#include "player/WalkScene.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_Ladder.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

using namespace skirmish;

TEST(WalkScene, EveryMapTakesThePlayerTemplates) {
    for (const char* map : {"Outpost", "Ridge"}) {
        for (const char* player : {"Player1", "Player2"}) {
            // A new runtime for each pairing, so nothing from the scene before is left in it.
            skirmish::testing::TestRuntime rt{AllComponentRegistrars()};
            auto controller = SetUpWalkScene(*rt, map, player);
            ASSERT_TRUE(controller.Ok()) << map << "/" << player << ": " << controller.Error().ToString();
            EXPECT_NE(rt->GetScene().FindObjectOfType<kx_Ladder>(), nullptr) << map << ": no live ladder";
            // Gives the body time to drop from its spawn point before it is asked whether it
            // stands.
            rt.RunFor(2.0f);
            kx_FirstPersonController* body = controller.Value().Get();
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->IsInert()) << "the local player's body must move";
            EXPECT_TRUE(body->isGrounded())
                << map << "/" << player << " at " << body->GetTransform().Position().y;
        }
    }
}
