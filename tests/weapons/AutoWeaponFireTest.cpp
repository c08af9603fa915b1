// The aim assist fires only once the crosshair has rested on a body for its wait, keeps firing
// while it stays there, starts over after a look away, reaches as far as the weapon in hand
// allows, and never fires at a team mate.
#include "match/MatchFixture.h"
#include "support/TestRuntime.h"

#include "match/GameComponents.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/kx_AutoWeaponFire.h"

#include <gtest/gtest.h>

namespace skirmish {
namespace {

using testing::TestRuntime;

// Ids that Hold passes to the weapon change event. The distances in the range test depend on which
// weapon each id selects.
constexpr int kRifle = 0;
constexpr int kSniper = 6;
constexpr int kGrenade = 10;
constexpr int kKnife = 12;
constexpr float kFrame = 1.0f / 60.0f;

// Sets up a camera at the origin, one box tagged as a body part and the assist with its bar. Tests
// choose a weapon with Hold, set the distance with Place, turn the camera with LookAt and count
// shots with Ask.
class AutoWeaponFireTest : public ::testing::Test {
protected:
    AutoWeaponFireTest() : rt(AllComponentRegistrars()) {
        // Has to come before the assist is created: an assist made while this flag is false comes
        // out disabled, as a test below checks.
        kx_GameData::Instance()->AutoWeaponFire = true;
        platform::Scene& scene = rt->GetScene();
        // The assist gets its bar and camera while this scope is still open, so they are in place
        // by the time the build ends.
        platform::Scene::BuildScope build(scene);
        platform::SceneObject& eyeObject = scene.CreateObject("Camera");
        eye = &eyeObject.AddComponent<platform::Camera>();
        body = &scene.CreateObject("Enemy");
        body->SetTag("BodyPart");
        // The box is 0.6 deep, so its near face lies 0.3 closer than the distance given to Place:
        // 44.7 for a body at 45.
        body->AddComponent<platform::BoxCollider>().SetSize({0.6f, 1.8f, 0.6f});
        platform::SceneObject& bar = scene.CreateObject("Bar");
        fill = &bar.AddComponent<platform::Image>();
        assist = &scene.CreateObject("AutoFire").AddComponent<kx_AutoWeaponFire>();
        assist->BarUI = bar;
        assist->BarImage = *fill;
        assist->PlayerCamera = *eye;
    }
    // Runs two frames after the move, which come on top of the frames that Ask counts.
    void Place(float distance) {
        body->GetTransform().SetPosition({0, 0, distance});
        rt.Run(2);
    }
    // Goes through the game's weapon change event instead of the assist itself, so the test relies
    // on the assist listening for it.
    void Hold(int gunId) { kx_EventHandler::ChangeWeaponEvent(gunId); }
    // Frames in which the gun asks; how many of them fired.
    int Ask(float seconds) {
        int fired = 0;
        // Adding one half rounds to the nearest frame. Without it, 0.45 s could come out as 26.99
        // frames and be cut to 26 instead of 27.
        for (int frame = 0; frame < static_cast<int>(seconds / kFrame + 0.5f); ++frame) {
            // The frame runs before the question, so each answer reflects the state after that
            // frame's update.
            rt.Run(1, kFrame);
            fired += assist->Fire() ? 1 : 0;
        }
        return fired;
    }
    void LookAt(const glm::vec3& direction) {
        eye->GetTransform().SetRotation(platform::LookRotation(direction));
    }

    TestRuntime rt;
    platform::Camera* eye = nullptr;
    platform::SceneObject* body = nullptr;
    platform::Image* fill = nullptr;
    kx_AutoWeaponFire* assist = nullptr;
};

// Place and the first two calls of Ask run 2 + 30 + 27 = 59 frames, just under a second, and none
// may fire. Of the next 60, more than 50 must. The second half looks away for a short and then a
// longer time.
TEST_F(AutoWeaponFireTest, FiresOnlyAfterRestingOnABodyForTheWaitAndThenForAsLongAsItStays) {
    Hold(kRifle);
    Place(20.0f);
    EXPECT_EQ(Ask(0.5f), 0);
    EXPECT_TRUE(assist->BarUI->ActiveSelf());
    EXPECT_NEAR(fill->FillAmount(), 0.5f, 0.05f);
    EXPECT_EQ(Ask(0.45f), 0);
    EXPECT_GT(Ask(1.0f), 50) << "every frame once the bar is full";
    EXPECT_FALSE(assist->BarUI->ActiveSelf());

    // A glance away shorter than the grace keeps it ready; a longer one starts over.
    LookAt({1, 0, 0});
    // Six frames away are still within the grace, so the very first frame back on the body has to
    // fire.
    Ask(0.1f);
    LookAt({0, 0, 1});
    EXPECT_EQ(Ask(kFrame), 1);
    LookAt({1, 0, 0});
    // Eighteen frames away outlast the grace, so the half second that follows is again too short
    // to fire.
    Ask(0.3f);
    LookAt({0, 0, 1});
    EXPECT_EQ(Ask(0.5f), 0);
    // A value strictly between zero and the full wait shows that the count has started over and is
    // under way.
    EXPECT_GT(assist->waitTime, 0.0f);
    EXPECT_LT(assist->waitTime, assist->WaitToFireTime);
}

// Each range is bracketed by one distance that fires and one that does not, which catches a limit
// that is too short as well as one that is too long. The grenade has no firing case.
TEST_F(AutoWeaponFireTest, ReachesAsFarAsTheWeaponInHandAllows) {
    struct Case {
        const char* what;
        int gunId;
        float distance;
        bool fires;
    };
    const Case cases[] = {
        {"rifle inside its view range", kRifle, 45, true},
        {"rifle past it", kRifle, 55, false},
        {"sniper at three times the range", kSniper, 140, true},
        {"sniper past that", kSniper, 160, false},
        {"knife at arm's length", kKnife, 2, true},
        {"knife a few steps off", kKnife, 5, false},
        {"grenade never", kGrenade, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hold(c.gunId);
        Place(c.distance);
        // 1.5 s is longer than the wait, so a count of zero means out of reach and not merely too
        // early.
        EXPECT_EQ(Ask(1.5f) > 0, c.fires);
        // Looking away for half a second, longer than the 0.3 s that reset the wait in the test
        // above, keeps a full bar from carrying over into the next case.
        LookAt({1, 0, 0});
        Ask(0.5f);
        LookAt({0, 0, 1});
    }
}

// Creates a second assist after clearing the flag, because the fixture's own was made with it set.
// No frame is run, so the new one must be disabled straight after being added.
TEST_F(AutoWeaponFireTest, StaysOffWhenTheGameDataTurnsAutomaticFireOff) {
    kx_GameData::Instance()->AutoWeaponFire = false;
    kx_AutoWeaponFire& off = rt->GetScene().CreateObject("Off").AddComponent<kx_AutoWeaponFire>();
    EXPECT_FALSE(off.Enabled());
}

// With real avatars: P0 and P1 play for Delta, P2 for Recon.
TEST(AutoWeaponFireMatch, NeverFiresAtATeamMateAndFiresAtAnEnemy) {
    testing::MatchFixture f;
    for (int i = 0; i < 3; ++i) {
        const std::size_t client = f.Enter(testing::RoomSetup{});
        f.JoinTeam(client, i < 2 ? 1 : 2);
    }
    // Waits up to six seconds until all three clients have an avatar and client 0 knows at least
    // three network views, since aimAt needs client 0's copy of its target.
    ASSERT_TRUE(f.sim.StepUntil(
        [&] {
            for (std::size_t i = 0; i < 3; ++i) {
                if (!f.Manager(i).OurPlayer) return false;
            }
            return f.sim.Net(0).Views().size() >= 3;
        },
        6.0f));
    // Puts client 0's camera four units in front of a body part of the target, looking straight at
    // it. The view id is read from the target's own avatar and looked up again among client 0's
    // views, because the assist has to see the local copy. Returns false when there is no assist,
    // camera or body part.
    auto aimAt = [&](std::size_t target) {
        return f.On(0, [&] {
            const int viewId = f.Manager(target).OurPlayer->GetComponent<platform::NetworkView>()->ViewID();
            platform::NetworkView* copy = f.sim.Net(0).FindView(viewId);
            kx_BodyPart* spine = nullptr;
            for (kx_BodyPart* part : copy->Object().GetComponentsInChildren<kx_BodyPart>()) spine = part;
            kx_AutoWeaponFire* assist = kx_AutoWeaponFire::Active();
            if (!assist || !spine || !assist->PlayerCamera) return false;
            platform::Transform& eye = assist->PlayerCamera->GetTransform();
            const glm::vec3 at = spine->GetTransform().Position();
            eye.SetPosition(at - glm::vec3(0, 0, 4));
            eye.SetRotation(platform::LookRotation(glm::vec3(0, 0, 1)));
            return true;
        });
    };
    // Steps the whole match once per frame, then asks client 0's assist. Two seconds make 120
    // frames.
    auto firedFrames = [&](float seconds) {
        int fired = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            f.sim.Step(1);
            fired += f.On(0, [] { return kx_AutoWeaponFire::Active()->Fire(); }) ? 1 : 0;
        }
        return fired;
    };
    // The assist already exists at this point, so it is enabled by hand as well as through the
    // flag.
    f.On(0, [&] {
        kx_GameData::Instance()->AutoWeaponFire = true;
        f.Manager(0).GetScene().FindObjectOfType<kx_AutoWeaponFire>(true)->SetEnabled(true);
    });
    ASSERT_TRUE(aimAt(1));
    EXPECT_EQ(firedFrames(2.0f), 0) << "a team mate";
    ASSERT_TRUE(aimAt(2));
    // Firing here also gives the zero above its meaning: the same aim and the same time do produce
    // shots when the target is an enemy.
    EXPECT_GT(firedFrames(2.0f), 0) << "an enemy";
}

}  // namespace
}  // namespace skirmish
