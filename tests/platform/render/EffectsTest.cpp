// Particles, decals, streaks and world labels keep their state without a window, so these
// run headless on the virtual clock.
#include "platform/core/Content.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Decals.h"
#include "platform/render/Effects.h"
#include "platform/render/Overlay.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Tracer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldLabel.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skirmish::testing {
namespace {

using namespace platform;

// The fixture registers the render components on a test runtime and opens no window, so the tests
// read component state directly. Time moves in two ways: Simulate and Advance step one object by a
// chosen amount, while rt.Run and rt.RunFor step the whole runtime, including the clean-up of
// finished objects.
struct EffectsTest : ::testing::Test {
    TestRuntime rt{{&RegisterRenderComponents}};

    // The start speed is zeroed so that a particle stays where it was born unless gravity or its
    // emitter moves it. The position checks below depend on that.
    ParticleSystem& AddSystem(const glm::vec3& position = glm::vec3(0.0f)) {
        auto& object = rt->GetScene().CreateObject("Emitter");
        object.GetTransform().SetPosition(position);
        auto& system = object.AddComponent<ParticleSystem>();
        system.speed = {0.0f, 0.0f};
        return system;
    }
};

TEST_F(EffectsTest, ParticlesSpawnAgeAndDieWithinTheirBound) {
    struct Case {
        const char* name;
        float rate;
        int burst;
        int maxParticles;
        float lifetime;
        int expectedAfterOneSecond;  // live particles after 1 s of play
    };
    // The expected counts follow from rate, bound and lifetime: 30 per second for one second gives
    // 30, 500 per second stops at the bound of 40, a burst of 80 is cut to 25, and 60 per second
    // living 0.25 s settles at 60 * 0.25 = 15. The check allows 2 either way for rounding at frame
    // edges.
    const Case cases[] = {
        {"rate alone", 30.0f, 0, 100, 2.0f, 30},
        {"rate capped by the bound", 500.0f, 0, 40, 2.0f, 40},
        {"burst capped by the bound", 0.0f, 80, 25, 2.0f, 25},
        {"short lives die as fast as they come", 60.0f, 0, 100, 0.25f, 15},
    };
    for (const Case& c : cases) {
        auto& system = AddSystem();
        system.looping = true;
        system.duration = 5.0f;
        system.rateOverTime = c.rate;
        system.lifetime = {c.lifetime, c.lifetime};
        if (c.burst > 0) system.bursts = {{0.0f, c.burst}};
        system.SetMaxParticles(c.maxParticles);
        system.Play();
        // The peak is taken after each step because the bound has to hold throughout, and a count
        // that overshot and fell back would pass a check made at the end.
        std::size_t most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            system.Simulate(1.0f / 60.0f);
            most = std::max(most, system.Particles().size());
        }
        EXPECT_NEAR(static_cast<int>(system.Particles().size()), c.expectedAfterOneSecond, 2) << c.name;
        EXPECT_LE(static_cast<int>(most), c.maxParticles) << c.name;
        for (const Particle& particle : system.Particles()) {
            EXPECT_GE(particle.age, 0.0f) << c.name;
            EXPECT_LT(particle.age, particle.lifetime) << c.name;
        }
        system.Stop();
        EXPECT_FALSE(system.IsPlaying()) << c.name;
        EXPECT_TRUE(system.IsAlive()) << c.name << ": stopping lets the live particles finish";
        // This step is longer than a whole lifetime, so even a particle born in the last frame
        // passes its end. The emitter was stopped first, otherwise new ones would take their
        // place.
        system.Simulate(c.lifetime + 0.01f);
        EXPECT_TRUE(system.Particles().empty()) << c.name;
        EXPECT_FALSE(system.IsAlive()) << c.name;
        rt->GetScene().DestroyImmediate(system.Object());
    }
}

TEST_F(EffectsTest, ABurstFiresOncePerCycleEvenWhenAFrameStepsOverIt) {
    auto& system = AddSystem();
    system.rateOverTime = 0.0f;
    system.duration = 1.0f;
    system.looping = true;
    // Lifetimes of 10 s outlast the simulated time, so no particle dies and the counts are plain
    // sums of the bursts.
    system.lifetime = {10.0f, 10.0f};
    system.bursts = {{0.5f, 3}};
    system.SetMaxParticles(100);
    system.Play();
    // The emitter's clock reads 0.4 s here, short of the burst at 0.5 s, and 0.6 s after the next
    // step. The 2 s step then ends at 2.6 s and passes the burst times 1.5 s and 2.5 s, adding 3 +
    // 3 to the 3 already live.
    system.Simulate(0.4f);
    EXPECT_EQ(system.Particles().size(), 0u) << "before the burst's time";
    system.Simulate(0.2f);
    EXPECT_EQ(system.Particles().size(), 3u);
    // One long step across two cycle ends still gives one burst per cycle.
    system.Simulate(2.0f);
    EXPECT_EQ(system.Particles().size(), 9u);

    system.looping = false;
    system.Stop(true);
    EXPECT_TRUE(system.Particles().empty()) << "a cleared stop drops what is live";
    // Play after a stop begins a new cycle at time zero, so the burst at 0.5 s is due again. The 3
    // s step runs well past the 1 s duration, which ends emission while the three long-lived
    // particles remain.
    system.Play();
    system.Simulate(3.0f);
    EXPECT_EQ(system.Particles().size(), 3u) << "a one-shot cycle bursts once";
    EXPECT_FALSE(system.IsPlaying());
}

TEST_F(EffectsTest, SizeAndColourFollowTheParticlesLife) {
    auto& system = AddSystem();
    system.rateOverTime = 0.0f;
    system.bursts = {{0.0f, 1}};
    system.lifetime = {1.0f, 1.0f};
    system.size = {0.2f, 1.0f};
    system.startColor = {1, 0, 0, 1};
    system.endColor = {0, 0, 1, 0};
    system.Play();
    // The burst at time zero makes the particle age through the whole step, so it is exactly half
    // way through its 1 s life. Size runs from 0.2 to 1.0 and gives 0.2 + 0.5 * 0.8 = 0.6; red,
    // blue and alpha each sit midway between their end values.
    system.Simulate(0.5f);
    ASSERT_EQ(system.Particles().size(), 1u);
    const Particle& particle = system.Particles().front();
    EXPECT_NEAR(system.SizeAt(particle), 0.6f, 1e-4f);
    const glm::vec4 color = system.ColorAt(particle);
    EXPECT_NEAR(color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(color.a, 0.5f, 1e-4f);
}

TEST_F(EffectsTest, GravityPullsAndLocalSpaceMovesWithTheObject) {
    auto& world = AddSystem({0, 10, 0});
    world.rateOverTime = 0.0f;
    world.bursts = {{0.0f, 1}};
    world.lifetime = {5.0f, 5.0f};
    world.gravity = 1.0f;
    world.Play();
    // The drop is simulated in frame-sized steps because the error grows with the step. Updating
    // speed before position at 60 steps overshoots by about 9.81 / 120 = 0.08 m, which the 0.1
    // tolerance still admits.
    for (int i = 0; i < 60; ++i) world.Simulate(1.0f / 60.0f);
    // Half of g t² after one second, within the error of 60 steps.
    EXPECT_NEAR(world.WorldPosition(world.Particles().front()).y, 10.0f - 4.905f, 0.1f);

    auto& local = AddSystem({0, 0, 0});
    local.space = SimulationSpace::Local;
    local.rateOverTime = 0.0f;
    local.bursts = {{0.0f, 1}};
    local.lifetime = {5.0f, 5.0f};
    local.Play();
    // The particle must be born before the object moves. No step follows the move, so reading x =
    // 3 shows that WorldPosition applies the object's current transform to a position stored
    // relative to it.
    local.Simulate(0.1f);
    local.GetTransform().SetPosition({3, 0, 0});
    EXPECT_NEAR(local.WorldPosition(local.Particles().front()).x, 3.0f, 1e-4f) << "carried by its object";
    // World-space particles stay where they were born when the emitter moves on.
    world.GetTransform().SetPosition({50, 10, 0});
    EXPECT_NEAR(world.WorldPosition(world.Particles().front()).x, 0.0f, 1e-4f);
}

TEST_F(EffectsTest, EveryNamedEffectPlaysFromItsTemplateAndOneShotsTidyUp) {
    const char* oneShots[] = {"FX_MuzzleFlash",  "FX_ShellEject",  "FX_ImpactDust",
                              "FX_ImpactSparks", "FX_ImpactBlood", "FX_Explosion"};
    for (const char* name : oneShots) {
        // A handle is kept instead of a pointer because a one-shot destroys its own object. Get
        // then returns null, where a raw pointer would dangle.
        Handle<SceneObject> effect = PlayEffect(*rt, name, {0, 1, 0});
        ASSERT_TRUE(effect.Get()) << name;
        rt.Run(2);
        // One-shot effects carry the particle system on their root object, while the lasting ones
        // below keep it on a child named Plume.
        const auto* system = effect.Get()->GetComponent<ParticleSystem>();
        ASSERT_TRUE(system) << name;
        EXPECT_GT(system->Particles().size(), 0u) << name << " shows something at once";
        rt.RunFor(6.0f);
        EXPECT_FALSE(effect.Get()) << name << " removes itself once it has died out";
    }
    for (const char* name : {"FX_Smoke", "FX_FireArea"}) {
        Handle<SceneObject> effect = PlayEffect(*rt, name, {0, 0, 0});
        ASSERT_TRUE(effect.Get()) << name;
        rt.RunFor(6.0f);
        ASSERT_TRUE(effect.Get()) << name << " lasts until the game stops it";
        // Smoke and flames rise whatever the rotation the effect was given: the plume faces up.
        effect.Get()->GetTransform().SetEulerAngles({0, 70, 0});
        const Transform* plume = effect.Get()->GetTransform().Find("Plume");
        ASSERT_TRUE(plume) << name;
        const auto* system = plume->Object().GetComponent<ParticleSystem>();
        ASSERT_TRUE(system) << name;
        EXPECT_TRUE(system->IsPlaying()) << name;
        EXPECT_GT(system->Particles().size(), 10u) << name;
        EXPECT_LE(static_cast<int>(system->Particles().size()), system->MaxParticles()) << name;
        // No frame runs between the turn and this check, so the direction comes from the transform
        // hierarchy alone. Turning the root about the vertical axis leaves an upward-facing child
        // facing up.
        EXPECT_GT(plume->Forward().y, 0.99f) << name;
    }
    // An unknown name yields an empty handle, not a crash or a placeholder object.
    EXPECT_FALSE(PlayEffect(*rt, "FX_NoSuchEffect", {0, 0, 0}).Get());
}

TEST_F(EffectsTest, BrokenEmitterFieldsAreNamedAndHugeCountsAreBounded) {
    // The burst's count is text where a number belongs. Loading has to fail as a whole, and the
    // error must name the field so that the broken content can be found.
    const auto bad = rt->Content().InstantiateJson(
        nlohmann::json::parse(
            R"({"components": [{"type": "ParticleSystem", "fields": {"bursts": [[0, "many"]]}}]})"),
        "broken-effect");
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().ToString().find("bursts"), std::string::npos) << bad.Error().ToString();

    // These values have the right types but absurd sizes, so loading succeeds and the limit is
    // clamped. The burst at time zero asks for far more than the cap, which is why one frame is
    // enough to fill the system exactly.
    const auto huge =
        rt->Content().InstantiateJson(nlohmann::json::parse(R"({"components": [{"type": "ParticleSystem",
            "fields": {"maxParticles": 100000000, "bursts": [[0, 100000000]], "rateOverTime": 1e30}}]})"),
                                      "huge-effect");
    ASSERT_TRUE(huge.Ok()) << huge.Error().ToString();
    auto* system = huge.Value().Get()->GetComponent<ParticleSystem>();
    EXPECT_EQ(system->MaxParticles(), ParticleSystem::kMaxParticlesCap);
    rt.Run(1);
    EXPECT_EQ(static_cast<int>(system->Particles().size()), ParticleSystem::kMaxParticlesCap);
}

TEST_F(EffectsTest, DecalsFadeExpireAndRecycleTheOldest) {
    Decals& decals = Decals::Of(*rt);
    decals.SetCapacity(3);
    // A mark lives 10 s and fades over the last 2 s, so it is fully opaque up to an age of 8 s.
    // Adding the marks a second apart gives them ages 2, 1 and 0 when the fourth arrives, which
    // makes the oldest unambiguous.
    decals.SetLifetime(10.0f, 2.0f);
    decals.Add({0, 0, 0}, {0, 1, 0}, 0.1f);
    decals.Advance(1.0f);
    decals.Add({1, 0, 0}, {0, 1, 0}, 0.1f);
    decals.Advance(1.0f);
    decals.Add({2, 0, 0}, {0, 1, 0}, 0.1f);
    ASSERT_EQ(decals.Live().size(), 3u);
    // Full: the fourth hole takes the place of the first, the oldest.
    const int slot = decals.Add({3, 0, 0}, {0, 0, 0}, 0.1f);
    ASSERT_EQ(decals.Live().size(), 3u);
    EXPECT_EQ(decals.Live()[static_cast<std::size_t>(slot)].position.x, 3.0f);
    EXPECT_EQ(decals.Live()[static_cast<std::size_t>(slot)].age, 0.0f);
    EXPECT_EQ(decals.Live()[static_cast<std::size_t>(slot)].normal, glm::vec3(0, 1, 0))
        << "a degenerate normal still gives a mark that faces somewhere";
    // Each mark has its own x, so x = 0 identifies the first one whichever slot it held.
    const bool firstGone = std::none_of(decals.Live().begin(), decals.Live().end(),
                                        [](const Decal& d) { return d.position.x == 0.0f; });
    EXPECT_TRUE(firstGone);

    // This reference and the slot index are used before the next Advance, because expiry shortens
    // the list and may move or remove what they point at.
    const Decal& newest = decals.Live()[static_cast<std::size_t>(slot)];
    EXPECT_EQ(decals.Opacity(newest), 1.0f);
    // The mark at x = 1 reaches exactly 10 s and is dropped, so an age equal to the lifetime
    // counts as expired. The other two have (10 - 9) / 2 = 0.5 of their opacity left.
    decals.Advance(9.0f);  // the two newest are 9 s old: half way through their 2 s fade
    ASSERT_EQ(decals.Live().size(), 2u) << "the one placed a second earlier outlived its 10 s";
    EXPECT_NEAR(decals.Opacity(decals.Live().front()), 0.5f, 1e-4f);
    decals.Advance(1.5f);
    EXPECT_TRUE(decals.Live().empty());

    // Ten marks go in while the capacity is still 3. Raising the capacity afterwards is clamped to
    // the maximum and keeps the three live marks.
    for (int i = 0; i < 10; ++i) decals.Add({static_cast<float>(i), 0, 0}, {0, 1, 0}, 0.1f);
    decals.SetCapacity(100000);
    EXPECT_EQ(decals.Capacity(), Decals::kMaxCapacity);
    EXPECT_EQ(decals.Live().size(), 3u);
}

TEST_F(EffectsTest, ANewSceneStartsWithoutOldMarks) {
    rt->GetScene().SetName("Here");
    Decals& decals = Decals::Of(*rt);
    decals.Add({0, 0, 0}, {0, 1, 0}, 0.1f);
    // The mark has to survive a frame under the first name. That ties the clearing below to the
    // change of scene name, noticed when a frame runs, and not to the passing of a frame.
    rt.Run(1);
    EXPECT_EQ(decals.Live().size(), 1u);
    rt->GetScene().SetName("Elsewhere");
    rt.Run(1);
    EXPECT_TRUE(decals.Live().empty());
}

TEST_F(EffectsTest, ATracerFliesToItsTargetAndGoes) {
    Handle<SceneObject> streak = FireTracer(*rt, {0, 1, 0}, {0, 1, 26});
    ASSERT_TRUE(streak.Get());
    auto* tracer = streak.Get()->GetComponent<Tracer>();
    ASSERT_TRUE(tracer);
    // Three frames at 60 Hz and 260 m/s carry the head at most about 13 m, so the streak is still
    // in flight and has a tail to compare. The flight itself takes 26 / 260 = 0.1 s.
    rt.Run(3);
    std::vector<LinePoint> points;
    tracer->CollectPoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_LT(points[0].position.z, points[1].position.z) << "the tail trails the head";
    EXPECT_LE(points[1].position.z, 26.0f);
    // 26 m plus its own length at 260 m/s takes well under half a second.
    rt.RunFor(0.5f);
    EXPECT_FALSE(streak.Get());
}

TEST_F(EffectsTest, ATrailKeepsOnlyItsRecentPath) {
    auto& object = rt->GetScene().CreateObject("Grenade");
    auto& trail = object.AddComponent<TrailRenderer>();
    trail.time = 0.25f;
    // The object moves 0.1 m a frame, twice this spacing, so each frame adds a sample and the age
    // limit alone decides how many remain: 0.25 * 60 = 15.
    trail.minVertexDistance = 0.05f;
    for (int i = 0; i < 60; ++i) {
        object.GetTransform().SetPosition({static_cast<float>(i) * 0.1f, 0, 0});
        rt.Run(1);
    }
    // A quarter second at 60 Hz: about 15 samples, the newest at the object.
    EXPECT_NEAR(static_cast<int>(trail.PointCount()), 15, 2);
    std::vector<LinePoint> points;
    trail.CollectPoints(points);
    ASSERT_GE(points.size(), 2u);
    // Points run from oldest to newest, and the last position set is 59 * 0.1 = 5.9.
    EXPECT_NEAR(points.back().position.x, 5.9f, 1e-4f);
    EXPECT_GT(points.back().width, points.front().width) << "thick at the object, thin at the tail";
}

TEST_F(EffectsTest, AWorldLabelShowsOnlyInFrontOfTheCamera) {
    Screen::Of(*rt).SetSize(640, 480);
    auto& eye = rt->GetScene().CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    auto& flag = rt->GetScene().CreateObject("Flag");
    auto& label = flag.AddComponent<WorldLabel>();
    label.text = "FLAG";
    label.showIcon = true;
    struct Case {
        glm::vec3 position;
        bool shown;
    };
    // The eye stands at the origin looking along +Z. The second case is behind it; the third is in
    // front but too far away to be labelled. Exact counts also show that marks from an earlier
    // case do not pile up.
    const Case cases[] = {{{0, 0, 10}, true}, {{0, 0, -10}, false}, {{0, 0, 500}, false}};
    for (const Case& c : cases) {
        flag.GetTransform().SetPosition(c.position);
        rt.Run(1);
        const Overlay& overlay = Overlay::Of(*rt);
        EXPECT_EQ(overlay.Labels().size(), c.shown ? 1u : 0u) << c.position.z;
        EXPECT_EQ(overlay.Icons().size(), c.shown ? 1u : 0u) << c.position.z;
        if (c.shown) {
            EXPECT_NEAR(overlay.Icons().front().position.x, 320.0f, 1.0f);
            // Overlay points have a lower-left origin, so a larger y puts the text above the icon.
            EXPECT_GT(overlay.Labels().front().position.y, overlay.Icons().front().position.y);
        }
    }
}

}  // namespace
}  // namespace skirmish::testing
