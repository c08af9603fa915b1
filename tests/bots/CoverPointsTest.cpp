// The cover searches: nearest within reach, never the excluded or a taken cover, and none
// (rather than a crash) when the map has no free cover.
#include "bots/BotComponents.h"
#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "match/GameComponents.h"
#include "platform/core/Content.h"
#include "platform/core/SceneObject.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <set>

namespace skirmish::testing {
namespace {

// Builds a small scene with one cover manager and asks it for covers from chosen positions. Covers
// are never handed to the manager: adding the component is enough for its searches to find them,
// through the static list AllCovers. Take and Release mark a cover as held by a component, and the
// searches skip covers held by anyone but the asker. The last test loads the real maps instead of
// using the fixture.
class CoverPoints : public ::testing::Test {
protected:
    kx_AICoverPoint& Cover(const char* name, glm::vec3 at) {
        auto& object = rt->GetScene().CreateObject(name);
        object.GetTransform().SetPosition(at);
        return object.AddComponent<kx_AICoverPoint>();
    }
    // Stands for the bot that holds a cover.
    struct Holder : platform::Component {};
    platform::Component& Bot(const char* name) {
        return rt->GetScene().CreateObject(name).AddComponent<Holder>();
    }

    TestRuntime rt{{&RegisterBotComponents}};
    // Its initialiser uses rt, so it has to be declared after it.
    kx_AICovertPointManager& manager =
        rt->GetScene().CreateObject("Bots").AddComponent<kx_AICovertPointManager>();
};

TEST_F(CoverPoints, TheNearestFreeCoverWithinReach) {
    auto& a = Cover("A", {10, 0, 0});
    auto& b = Cover("B", {0, 0, 10});  // as near as A: A comes first
    auto& c = Cover("C", {30, 0, 0});
    Cover("Far", {0, 0, 60});
    const glm::vec3 bot(0, 0, 0);
    // The second argument is the bot that asks, null for nobody, and the third is a cover to leave
    // out.
    EXPECT_EQ(manager.GetCloseCover(bot, nullptr), &a) << "a tie keeps the earlier cover";
    EXPECT_EQ(manager.GetCloseCover(bot, nullptr, &a), &b) << "never the cover it is told to leave";
    // From x = 60, C is 30 m away, while A is 50 m and B and Far are more than 60 m away.
    EXPECT_EQ(manager.GetCloseCover({60, 0, 0}, nullptr), &c);
    // Far stands at z = 60, exactly 50 m from here, so the limit itself is already out of reach.
    // The forced search, asked from the same spot, does find a cover.
    EXPECT_EQ(manager.GetCloseCover({0, 0, 110}, nullptr), nullptr) << "nothing within 50 m";
    EXPECT_NE(manager.GetCloseCoverForced({0, 0, 110}, nullptr), nullptr) << "the forced search has no limit";

    auto& holder = Bot("Holder");
    a.Take(holder);
    EXPECT_EQ(manager.GetCloseCover(bot, nullptr), &b) << "another bot holds A";
    // Who asks decides the answer: A is held, yet it is still offered to its holder, and being the
    // earlier of the two equal distances it wins over B again.
    EXPECT_EQ(manager.GetCloseCover(bot, &holder), &a) << "its own cover is free to its holder";
    a.Release(holder);
    EXPECT_EQ(manager.GetCloseCover(bot, nullptr), &a);
}

TEST_F(CoverPoints, NoCoverOrAllTakenGivesNone) {
    EXPECT_EQ(manager.GetCloseCover({0, 0, 0}, nullptr), nullptr);
    EXPECT_EQ(manager.GetCloseCoverForced({0, 0, 0}, nullptr), nullptr);
    EXPECT_EQ(manager.GetCoverOnRadius({0, 0, 0}, 20.0f, nullptr), nullptr);
    auto& only = Cover("Only", {5, 0, 0});
    only.Take(Bot("Holder"));
    // The forced search drops only the distance limit; a cover held by another bot stays closed to
    // it.
    EXPECT_EQ(manager.GetCloseCoverForced({0, 0, 0}, nullptr), nullptr) << "the one cover is taken";
    EXPECT_EQ(manager.GetCoverOnRadius({0, 0, 0}, 20.0f, nullptr), nullptr);
}

TEST_F(CoverPoints, RandomCoverPrefersTheRadiusAndFallsBackToAll) {
    auto& near1 = Cover("Near1", {5, 0, 0});
    auto& near2 = Cover("Near2", {0, 0, 8});
    auto& far = Cover("Far", {80, 0, 0});
    std::set<kx_AICoverPoint*> seen;
    // Collecting 60 random picks in a set shows which covers can come up at all. With two covers
    // to draw from, missing one of them in an even draw is practically impossible.
    for (int i = 0; i < 60; ++i) seen.insert(manager.GetCoverOnRadius({0, 0, 0}, 20.0f, nullptr));
    EXPECT_EQ(seen, (std::set<kx_AICoverPoint*>{&near1, &near2})) << "both near covers, never the far one";
    seen.clear();
    // From z = 200 the nearest cover, Near2, is 192 m away, so the radius of 20 m holds nothing
    // and the choice widens to all three.
    for (int i = 0; i < 60; ++i) seen.insert(manager.GetCoverOnRadius({0, 0, 200}, 20.0f, nullptr));
    EXPECT_EQ(seen.size(), 3u) << "none within the radius: any cover of the map";
    EXPECT_TRUE(seen.count(&far));
}

TEST_F(CoverPoints, ADestroyedCoverLeavesTheList) {
    auto& gone = Cover("Gone", {1, 0, 0});
    auto& kept = Cover("Kept", {3, 0, 0});
    rt->GetScene().Destroy(gone.Object());
    // The frame lets the destruction finish. After it the reference to the destroyed cover must
    // not be used again.
    rt.Run(1);
    // The destroyed cover was nearer, at 1 m against 3 m, so a stale entry would show up here.
    EXPECT_EQ(manager.GetCloseCover({0, 0, 0}, nullptr), &kept);
    EXPECT_EQ(kx_AICovertPointManager::AllCovers->size(), 1u);
}

TEST(CoverPointMaps, BothMapsPlaceCoverPointsAndTheCrouchCovers) {
    for (const char* map : {"Outpost", "Ridge"}) {
        // Each map gets its own runtime. AllCovers is static, so the size check below also shows
        // that covers of the first map do not linger into the second.
        TestRuntime rt{AllComponentRegistrars()};
        ASSERT_TRUE(rt->Content().LoadScene(map).Ok()) << map;
        int covers = 0, crouch = 0;
        for (auto* cover : rt->GetScene().FindObjectsOfType<kx_AICoverPoint>()) {
            ++covers;
            crouch += cover->Crouch;
            // Checked in both directions: a crouch cover must have "Crouch" in its name, and a
            // cover with that name must have the flag.
            EXPECT_EQ(cover->Crouch, cover->Object().Name().find("Crouch") != std::string::npos)
                << map << " " << cover->Object().Name();
        }
        EXPECT_GE(covers, 8) << map;
        EXPECT_GE(crouch, 2) << map;
        EXPECT_EQ(kx_AICovertPointManager::AllCovers->size(), static_cast<std::size_t>(covers)) << map;
        EXPECT_NE(kx_AICovertPointManager::Instance(), nullptr) << map << " has no cover manager";
    }
}

}  // namespace
}  // namespace skirmish::testing
