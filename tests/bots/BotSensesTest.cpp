// What a bot counts as in front of it, where it turns when hit, and what blocks its fire.
#include "bots/BotSenses.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PrimitiveColliders.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace skirmish::testing {
namespace {

// Feeds small tables of positions to the functions a bot uses to judge its surroundings. IsInFront
// and HitFacingDirection are tested on bare vectors, while ObstacleBetween needs a scene with
// colliders to cast through. Each row carries its expected answer, and the message names the row,
// so one failure does not hide the others.
TEST(BotSenses, InFrontMeansWithinTheFrontConeNeverBehind) {
    const glm::vec3 bot(0, 0, 0), forward(0, 0, 1);
    struct Case {
        glm::vec3 target;
        bool inFront;
        const char* what;
    };
    // Two rows enclose the edge of the cone: 14 across and 10 ahead is atan(1.4) = 54.5 degrees
    // and counts, 15 across is 56.3 degrees and does not. The row at (1, 0, -3) lies only 1 m from
    // the forward line but behind the bot, so nearness to that line must not be enough.
    for (const Case& c : {
             Case{{0, 0, 10}, true, "straight ahead"},
             Case{{1.5f, 0, 10}, true, "ahead, near the forward axis"},
             Case{{6, 0, 10}, true, "ahead at 31 degrees"},
             Case{{14, 0, 10}, true, "ahead at 54.5 degrees"},
             Case{{15, 0, 10}, false, "ahead at 56 degrees"},
             Case{{10, 0, 0}, false, "beside"},
             Case{{0, 0, -10}, false, "straight behind, on the forward axis"},
             Case{{1, 0, -3}, false, "behind, within 2 m of the forward axis"},
             Case{{0, 8, 10}, true, "ahead and above: height does not count"},
         }) {
        EXPECT_EQ(IsInFront(bot, forward, c.target), c.inFront) << c.what;
    }
}

TEST(BotSenses, AHitBotFacesItsAttacker) {
    const glm::vec3 bot(5, 0, 5), forward(0, 0, 1);
    struct Case {
        glm::vec3 attacker;
        glm::vec3 expected;  // normalised, on the ground plane
    };
    // The expected direction is the attacker's position less the bot's. For (0, 2, 5) that is (-5,
    // 2, 0), which becomes (-1, 0, 0) once the height is dropped.
    for (const Case& c :
         {Case{{5, 0, -5}, {0, 0, -1}}, Case{{15, 0, 5}, {1, 0, 0}}, Case{{0, 2, 5}, {-1, 0, 0}}}) {
        glm::vec3 turn = HitFacingDirection(bot, forward, c.attacker);
        turn.y = 0.0f;
        // A dot product above 0.99 allows about 8 degrees of error; facing away would give -1.
        EXPECT_GT(glm::dot(glm::normalize(turn), c.expected), 0.99f)
            << "from " << c.attacker.x << "," << c.attacker.z << " the bot must face the shooter, not away";
    }
    // The offset is zero here and has no direction to normalise, so the function falls back to a
    // point 10 m ahead.
    EXPECT_EQ(HitFacingDirection(bot, forward, bot), forward * 10.0f)
        << "a hit from its own spot: it looks ahead";
}

TEST(BotSenses, OnlyWhatIsNotAPlayerBlocksTheLineOfFire) {
    TestRuntime rt{{&platform::RegisterPhysicsComponents}};
    // The parent is given at creation and the position set afterwards, so the arm stands at its
    // own place, 10 m behind the player's box.
    auto box = [&](const char* name, const char* tag, glm::vec3 at, platform::SceneObject* parent = nullptr) {
        auto& object = rt->GetScene().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        object.SetTag(tag);
        object.GetTransform().SetPosition(at);
        object.AddComponent<platform::BoxCollider>().SetSize({1, 2, 1});
        return &object;
    };
    box("Wall", "Concrete", {0, 1, 10});
    auto* player = box("Player", "Player", {10, 1, 10});
    box("Arm", "Untagged", {10, 1, 20}, player);
    auto& trigger = *box("Zone", "DeathZone", {-10, 1, 10});
    trigger.GetComponent<platform::BoxCollider>()->SetTrigger(true);
    rt.Run(1);
    const std::uint32_t all = platform::kAllLayers;
    struct Case {
        glm::vec3 from, to;
        bool blocked;
        const char* what;
    };
    // Boxes are 1 m deep. The third line runs from z = 30 to 19, so it crosses the arm at 20 and
    // ends before the player at 10. The arm is untagged, which means the player tag has to be
    // found on its parent.
    for (const Case& c : {Case{{0, 1, 0}, {0, 1, 20}, true, "a wall in the way"},
                          Case{{10, 1, 0}, {10, 1, 15}, false, "the player it aims at"},
                          Case{{10, 1, 30}, {10, 1, 19}, false, "a part of a player's body"},
                          Case{{-10, 1, 0}, {-10, 1, 20}, false, "a trigger volume"},
                          Case{{5, 1, 0}, {5, 1, 20}, false, "open ground"}}) {
        EXPECT_EQ(ObstacleBetween(c.from, c.to, all), c.blocked) << c.what;
    }
    // The same line as the wall row, so only the empty mask can change the answer.
    EXPECT_FALSE(ObstacleBetween({0, 1, 0}, {0, 1, 20}, 0)) << "layers outside the mask never block";
}

}  // namespace
}  // namespace skirmish::testing
