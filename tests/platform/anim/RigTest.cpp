/*
 * Runs complete character bodies through animation, physics and the ragdoll. Two clocks are driven
 * separately: Advance moves the animated bones, while Step runs only fixed physics steps, so a
 * test can look at the moment between the two. Some tests use RunFor on the runtime instead. A
 * ragdoll test first poses the body, then calls Activate, which turns the animator off and leaves
 * the bones to the physics bodies. From there the tests watch velocities, sleeping and the gap
 * between joint anchors.
 */
#include "AnimFixture.h"

#include "platform/anim/Ragdoll.h"
#include "platform/core/Content.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

using namespace skirmish::platform;
using skirmish::testing::AnimTest;

namespace {

// Both body templates must have these 17 bones under exactly these names. There are only 12 hit
// zones, so not every bone carries one.
const char* kBones[] = {"Hips",       "Spine",  "Chest",      "Neck",       "Head",   "UpperArm.L",
                        "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R", "UpperLeg.L",
                        "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};

class RigTest : public AnimTest {
protected:
    // Places a body template in the scene and returns its root object. The check is EXPECT_
    // because gtest's ASSERT_ macros return nothing and cannot be used in a function that returns
    // a value.
    SceneObject& Body(const char* templateName = "CharacterBodyDelta", glm::vec3 at = glm::vec3(0.0f)) {
        auto body = rt->Content().Instantiate(templateName, at, glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(body.Ok()) << body.Error().ToString();
        return *body.Value().Get();
    }
    // The slab is 1 thick and centred at -0.5, so its top lies at height 0. The crate stands on it
    // from 0 to 0.5 and covers x from 0.9 to 1.5, in the way of a body pushed along +x.
    void Ground() {
        auto& ground = rt->GetScene().CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        // A crate to tumble over, so the body does not simply lie flat.
        auto& crate = rt->GetScene().CreateObject("Crate");
        crate.GetTransform().SetPosition({1.2f, 0.25f, 0});
        crate.AddComponent<BoxCollider>().SetSize({0.6f, 0.5f, 2});
    }
    // Runs physics alone, without the animator. A part of a step counts as a whole one, and
    // passing kFixedStep gives exactly one step.
    void Step(float seconds) {
        for (float t = 0; t < seconds; t += Runtime::kFixedStep)
            rt->System<PhysicsWorld>().Step(Runtime::kFixedStep);
    }
};

TEST_F(RigTest, BodiesCarryTheNamedBonesHitZonesAndJoints) {
    for (const char* name : {"CharacterBodyDelta", "CharacterBodyRecon"}) {
        SceneObject& body = Body(name);
        auto* animator = body.GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        for (const char* bone : kBones)
            EXPECT_NE(animator->GetBoneTransform(bone), nullptr) << name << " " << bone;
        auto* ragdoll = body.GetComponent<Ragdoll>();
        ASSERT_NE(ragdoll, nullptr);
        const auto zones = ragdoll->HitZones();
        EXPECT_EQ(zones.size(), 12u);
        for (Collider* zone : zones)
            EXPECT_TRUE(zone->Object().CompareTag("BodyPart")) << zone->Object().Name();
        // Until Activate is called the bodies are kinematic: they are moved with the bones and do
        // not fall.
        for (const auto& rb : ragdoll->Bodies()) EXPECT_TRUE(rb->IsKinematic());
        // Twelve parts joined without a loop need eleven joints.
        EXPECT_EQ(body.GetComponentsInChildren<Joint>().size(), 11u);
    }
}

TEST_F(RigTest, HitZonesFollowTheAnimatedBones) {
    SceneObject& body = Body();
    auto* animator = body.GetComponent<Animator>();
    Transform& shin = *animator->GetBoneTransform("LowerLeg.L");
    const glm::vec3 rest = shin.Position();
    animator->SetFloat("Vertical", 8.0f);  // running
    Advance(0.2f);
    EXPECT_GT(glm::distance(shin.Position(), rest), 0.05f);
    // Gives physics one step with the new pose before the ray is cast. The next test covers a ray
    // without that step.
    Step(Runtime::kFixedStep);
    auto* zone = shin.Object().GetComponent<Collider>();
    // The ray starts 2 in front of the zone's centre and ends 2 behind it. The mask leaves only
    // the ragdoll layer, and the first thing hit must be the shin itself.
    auto hit = rt->System<PhysicsWorld>().Raycast(
        shin.Position() + glm::vec3(0, 0, 2) + shin.Rotation() * zone->Center(), {0, 0, -1}, 4,
        LayerBit(layers::Ragdoll));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->Object(), &shin.Object());
}

// A shot fired after the animation pass and before the next step must meet the zone where the
// bone is now, not where the last step left it.
TEST_F(RigTest, ARayRightAfterTheBonesMovedFindsTheZoneAtItsNewPlace) {
    SceneObject& body = Body();
    auto* animator = body.GetComponent<Animator>();
    Transform& shin = *animator->GetBoneTransform("LowerLeg.L");
    auto* zone = shin.Object().GetComponent<Collider>();
    // The collider's centre is local to the bone, so it is turned by the bone's rotation before
    // the position is added. Scale is not applied.
    auto centre = [&] { return shin.Position() + shin.Rotation() * zone->Center(); };
    // Whether a ray across the body through `point` meets the shin, whatever it meets first.
    auto shinAt = [&](const glm::vec3& point) {
        // The ray runs sideways through the body, where the other leg may come first, so it
        // collects the hits along the way instead of stopping at the nearest.
        const auto hits = rt->System<PhysicsWorld>().RaycastAll(point + glm::vec3(2, 0, 0), {-1, 0, 0}, 4,
                                                                LayerBit(layers::Ragdoll));
        return std::any_of(hits.begin(), hits.end(),
                           [&](const RaycastHit& hit) { return &hit.Object() == &shin.Object(); });
    };
    animator->SetFloat("Vertical", 8.0f);  // running
    Advance(0.2f);
    Step(Runtime::kFixedStep);
    // This is where the last physics step saw the shin. No Step follows, so from here on only the
    // animation moves it.
    const glm::vec3 stepped = centre();
    ASSERT_TRUE(shinAt(stepped));
    // The stride decides when the shin is far enough away, so this waits for a distance instead of
    // a fixed time, for at most 60 frames or one second.
    for (int frame = 0; frame < 60 && glm::distance(centre(), stepped) < 0.2f; ++frame) Advance(1.0f / 60.0f);
    ASSERT_GT(glm::distance(centre(), stepped), 0.2f) << "the shin never swung";
    EXPECT_TRUE(shinAt(centre()));
    // A zone left behind at the old pose would still be hit here. The distance of 0.2 makes sure
    // the shape no longer covers its old centre.
    EXPECT_FALSE(shinAt(stepped));
}

TEST_F(RigTest, TheGrenadeThrowCallsThrowProjectileOncePerThrow) {
    SceneObject& body = Body();
    auto* animator = body.GetComponent<Animator>();
    int thrown = 0;
    animator->AddEventHandler("ThrowProjectile", *animator, [&thrown] { ++thrown; });
    animator->SetInteger("GunType", 5);
    Advance(0.5f);
    EXPECT_EQ(animator->CurrentStateName(1), "Grenade");
    animator->SetTrigger("Grenade");
    // Long enough to enter the Throw state but too short to reach its event, so the count must
    // still be 0.
    Advance(0.2f);
    EXPECT_EQ(animator->CurrentStateName(1), "Throw");
    EXPECT_EQ(thrown, 0);
    Advance(1.0f);
    // By now the throw has played out and the layer is back in Grenade. A count of 2 would mean
    // the event fired again on the way.
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(animator->CurrentStateName(1), "Grenade");
}

TEST_F(RigTest, AHitPlaysOneReactionOnTheHitLayer) {
    SceneObject& body = Body();
    auto* animator = body.GetComponent<Animator>();
    animator->SetInteger("HitType", 1);
    animator->SetTrigger("Hit");
    Advance(1.0f / 60.0f);
    // After one frame the layer is still blending, so the reaction shows up as the next state and
    // not yet as the current one.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(2).name, "Right Hit");
    // A trigger is used up by the transition it starts. If it stayed set, the reaction would play
    // again.
    EXPECT_FALSE(animator->GetBool("Hit"));
    Advance(0.6f);
    EXPECT_EQ(animator->CurrentStateName(2), "Empty");
    animator->Play("Left Hit", 2);
    // Play switches the state at once: no time passes between the call and this check.
    EXPECT_EQ(animator->CurrentStateName(2), "Left Hit");
}

TEST_F(RigTest, LookAtTurnsTheHeadTowardsTheTargetWithinTheClamp) {
    SceneObject& body = Body();
    auto* animator = body.GetComponent<Animator>();
    Transform& head = *animator->GetBoneTransform("Head");
    struct Case {
        glm::vec3 target;
        float clamp, maxAngle;
    };
    // The first two targets lie in front, about 37 and 63 degrees to the side, and the head must
    // reach them within half a degree. The third is behind the body, out of reach with a clamp of
    // 0.5. Its maxAngle only selects the other branch below and is not compared.
    for (const Case& c : {Case{{3, 2.5f, 4}, 0.0f, 0.5f}, Case{{-4, 0.5f, 2}, 0.5f, 0.5f},
                          Case{{0, 1.7f, -5}, 0.5f, 90.5f}}) {
        animator->SetLookAtWeight(1.0f, 0.3f, 1.0f, 1.0f, c.clamp);
        animator->SetLookAtPosition(c.target);
        Advance(1.0f / 60.0f);
        const glm::vec3 wanted = glm::normalize(c.target - head.Position());
        const glm::vec3 facing = head.Rotation() * glm::vec3(0, 0, 1);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // NaN, so it is clamped first.
        const float angle = glm::degrees(std::acos(std::clamp(glm::dot(facing, wanted), -1.0f, 1.0f)));
        if (c.maxAngle < 1.0f) {
            EXPECT_LT(angle, c.maxAngle) << "target " << c.target.x << ", " << c.target.z;
        } else {
            // Straight behind: the clamp stops the head at a quarter turn from the body's facing.
            const float fromBody =
                glm::degrees(std::acos(std::clamp(glm::dot(facing, glm::vec3(0, 0, 1)), -1.0f, 1.0f)));
            EXPECT_NEAR(fromBody, 90.0f, 5.0f);
        }
    }
    animator->SetLookAtWeight(0.0f);
    Advance(1.0f / 60.0f);
    // With the weight at 0 the animation has the head again. A dot product of 0.97 allows about 14
    // degrees away from straight ahead.
    EXPECT_GT(glm::dot(head.Rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), 0.97f);
}

TEST_F(RigTest, TheRagdollFallsKeepsItsVelocityAndComesToRestHoldingItsJoints) {
    Ground();
    SceneObject& body = Body("CharacterBodyRecon", {0, 0.3f, 0});
    // The body is posed and stepped before Activate, so the ragdoll starts from an animated pose
    // that physics already knows.
    Advance(0.1f);
    Step(0.1f);
    auto* ragdoll = body.GetComponent<Ragdoll>();
    const glm::vec3 push(2.5f, 0.0f, 0.0f);
    ragdoll->Activate(push);
    // An animator still running would write its own pose over the falling bones.
    EXPECT_FALSE(body.GetComponent<Animator>()->Enabled());
    Step(Runtime::kFixedStep);
    Rigidbody& hips = *body.GetTransform().Find("Hips")->Object().GetComponent<Rigidbody>();
    EXPECT_NEAR(hips.Velocity().x, push.x, 0.3f);
    const glm::vec3 start = hips.GetTransform().Position();

    const auto joints = body.GetComponentsInChildren<Joint>();
    for (Joint* joint : joints) EXPECT_TRUE(joint->IsBuilt()) << joint->Object().Name();
    // A fall is chaotic: the same body may settle a little sooner or later, but it must settle.
    auto atRest = [&] {
        for (const auto& rb : ragdoll->Bodies()) {
            if (glm::length(rb->Velocity()) > 0.05f) return false;
        }
        return true;
    };
    float worstGap = 0.0f;
    // Negative means not at rest yet. The same value ends the loop below as soon as a rest time is
    // stored.
    float restedAfter = -1.0f;
    for (int i = 0; i < 750 && restedAfter < 0.0f; ++i) {
        Step(Runtime::kFixedStep);
        for (Joint* joint : joints)
            worstGap = std::max(worstGap, glm::distance(joint->Anchor(), joint->ConnectedAnchor()));
        // Rest is not accepted in the first 26 steps, about half a second. The gap above is
        // measured on each step, so a joint that stretches only in mid-fall is caught too.
        if (i > 25 && atRest()) restedAfter = static_cast<float>(i) * Runtime::kFixedStep;
    }
    EXPECT_GT(restedAfter, 0.0f) << "still moving after 15 s";
    EXPECT_LT(worstGap, 0.06f);
    EXPECT_GT(hips.GetTransform().Position().x, start.x + 0.3f);  // carried on by the push
    for (const auto& rb : ragdoll->Bodies()) {
        EXPECT_GT(rb->GetTransform().Position().y, -0.05f)
            << rb->Object().Name();                                               // on the ground, not in it
        EXPECT_LT(rb->GetTransform().Position().y, 1.0f) << rb->Object().Name();  // fallen
    }
}

// A fallen body whose limbs still twitch must sleep as a whole, or it costs contacts for as
// long as it lies there; a blast must still wake all of it, and it must settle again.
TEST_F(RigTest, ASettledRagdollSleepsWholeAndABlastWakesIt) {
    Ground();
    SceneObject& body = Body("CharacterBodyRecon", {0, 0.3f, 0});
    rt.RunFor(0.1f);
    auto* ragdoll = body.GetComponent<Ragdoll>();
    ragdoll->Activate({2.5f, 0.0f, 0.0f});
    auto allAsleep = [&] {
        for (const auto& rb : ragdoll->Bodies()) {
            if (!rb->IsSleeping()) return false;
        }
        return true;
    };
    // Runs in slices of 0.1 s and stops early once the last body sleeps, so a quick settle does
    // not cost the full time.
    auto sleepWithin = [&](float seconds) {
        for (float t = 0.0f; t < seconds && !allAsleep(); t += 0.1f) rt.RunFor(0.1f);
        return allAsleep();
    };
    rt.RunFor(0.5f);
    EXPECT_FALSE(allAsleep()) << "asleep while falling";
    ASSERT_TRUE(sleepWithin(6.0f)) << "still awake 6 s after the fall";
    // Exact equality is meant: a sleeping body must report no leftover speed at all.
    for (const auto& rb : ragdoll->Bodies())
        EXPECT_EQ(rb->Velocity(), glm::vec3(0.0f)) << rb->Object().Name();

    // A blast throws every body up.
    Rigidbody& hips = *body.GetTransform().Find("Hips")->Object().GetComponent<Rigidbody>();
    const float lying = hips.GetTransform().Position().y;
    // The bodies get the same change of speed whatever their mass, so the body rises as one. At 3
    // per second for 0.2 s that is 0.6 before gravity takes its share, well over the 0.2 asked for
    // below.
    for (const auto& rb : ragdoll->Bodies()) rb->AddForce({0.0f, 3.0f, 0.0f}, ForceMode::VelocityChange);
    rt.RunFor(0.2f);
    for (const auto& rb : ragdoll->Bodies()) EXPECT_FALSE(rb->IsSleeping()) << rb->Object().Name();
    EXPECT_GT(hips.GetTransform().Position().y, lying + 0.2f);
    ASSERT_TRUE(sleepWithin(6.0f)) << "the thrown body never settled again";
    for (Joint* joint : body.GetComponentsInChildren<Joint>())
        EXPECT_LT(glm::distance(joint->Anchor(), joint->ConnectedAnchor()), 0.06f) << joint->Object().Name();
}

TEST_F(RigTest, JointsFollowTheirBodiesWhenTheyAreRebuiltOrDestroyed) {
    Ground();
    SceneObject& body = Body();
    auto* ragdoll = body.GetComponent<Ragdoll>();
    ragdoll->Activate();
    Step(0.1f);
    Transform& spine = *body.GetComponent<Animator>()->GetBoneTransform("Spine");
    // A new mass rebuilds the body: its joints must let go of the old one and hold the new one.
    spine.Object().GetComponent<Rigidbody>()->SetMass(9.0f);
    Step(0.1f);
    for (Joint* joint : body.GetComponentsInChildren<Joint>())
        EXPECT_TRUE(joint->IsBuilt()) << joint->Object().Name();
    // The forearm goes first because it hangs below the spine and would no longer be there after
    // the next line.
    rt->GetScene().DestroyImmediate(body.GetComponent<Animator>()->GetBoneTransform("LowerArm.L")->Object());
    rt->GetScene().DestroyImmediate(spine.Object());  // the chest and head hang from it
    Step(1.0f);
    // Of the eleven joints, seven went with the spine and what hung from it. Two remain in each
    // leg.
    EXPECT_EQ(body.GetComponentsInChildren<Joint>().size(), 4u);  // the legs
}

}  // namespace
