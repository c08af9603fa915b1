// The demo firefight runs headless: every shooter fires, and what it leaves stays bounded.
#include "CombatScene.h"
#include "match/GameComponents.h"
#include "platform/core/Scene.h"
#include "platform/render/Decals.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Tracer.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace skirmish::testing {
namespace {

using namespace platform;

TEST(CombatScene, EveryShooterFiresAndTheEffectsStayBounded) {
    TestRuntime rt{AllComponentRegistrars()};
    app::BuildCombatScene(*rt);
    const auto* director = rt->GetScene().FindObjectOfType<app::CombatDirector>();
    ASSERT_TRUE(director);
    ASSERT_EQ(director->shooters.size(), 3u);
    for (const auto& shooter : director->shooters)
        EXPECT_TRUE(shooter.weapon.Get()) << "a shooter without a gun";
    const std::size_t before = Decals::Of(*rt).Live().size();
    // Half a second: each shooter's beat of about 0.1 s gives it three shots or more.
    rt.RunFor(0.5f);
    EXPECT_GE(Decals::Of(*rt).Live().size(), before + 3 * 3) << "every shooter leaves holes";
    EXPECT_FALSE(rt->GetScene().FindObjectsOfType<Tracer>().empty());
    // Under steady fire the count of live emitters levels off: one-shot effects remove
    // themselves as fast as new shots bring them.
    rt.RunFor(2.5f);
    const std::size_t settled = rt->GetScene().FindObjectsOfType<ParticleSystem>().size();
    rt.RunFor(5.0f);
    const std::size_t later = rt->GetScene().FindObjectsOfType<ParticleSystem>().size();
    EXPECT_LT(later, settled + settled / 4) << "flashes, shells and impacts pile up";
    EXPECT_LE(static_cast<int>(Decals::Of(*rt).Live().size()), Decals::Of(*rt).Capacity());
}

}  // namespace
}  // namespace skirmish::testing
