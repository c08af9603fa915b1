// A weapon lying in the world offers itself to the local player standing at it: at once in
// trigger mode, only while looked at in ray mode, never in its first seconds, and never as a
// second knife.
#include "support/TestRuntime.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UIReferences.h"
#include "match/GameComponents.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/ui/Text.h"
#include "weapons/kx_CameraRay.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_GunPickUp.h"
#include "weapons/kx_PickGunManager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace skirmish {
namespace {

using testing::TestRuntime;

// Lay puts each weapon here, 0.2 above the floor: the ground box is 1 high and centred at y =
// -0.5, so its top is at y = 0.
constexpr glm::vec3 kLying{0.0f, 0.2f, 0.0f};
// Outside every pick-up's trigger sphere.
constexpr glm::vec3 kAway{0.0f, 1.0f, -10.0f};

// The tests drive the world by moving the player and running frames, then compare three views of
// the same state: the pick-up's own flags, what the HUD has cached, and whether the prompt object
// is active.
class GunPickUpTest : public ::testing::Test {
protected:
    GunPickUpTest() : rt(AllComponentRegistrars()) {
        platform::Scene& scene = rt->GetScene();
        platform::Scene::BuildScope build(scene);
        scene.CreateObject("Updates").AddComponent<kx_UpdateManager>();
        platform::SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<platform::BoxCollider>().SetSize({40, 1, 40});
        platform::SceneObject& hudObject = scene.CreateObject("Hud");
        hud = &hudObject.AddComponent<kx_UIReferences>();
        platform::SceneObject& bankObject = scene.CreateObject("PlayerUI", &hudObject.GetTransform());
        bank = &bankObject.AddComponent<kx_PlayerUIBank>();
        platform::SceneObject& promptObject = scene.CreateObject("PickUpUI", &bankObject.GetTransform());
        bank->PickUpUI = promptObject;
        bank->PickUpText =
            scene.CreateObject("PickUpText", &promptObject.GetTransform()).AddComponent<platform::Text>();
        // The prompt starts hidden, so a shown prompt in a test can only come from an offer made
        // during it.
        promptObject.SetActive(false);
        platform::SceneObject& managerObject = scene.CreateObject("PickUps");
        managerObject.AddComponent<platform::NetworkView>();
        managerObject.AddComponent<kx_PickGunManager>();
        player = &scene.CreateObject("Player");
        player->SetTag("Player");
        player->SetLayer(platform::layers::Player);
        player->GetTransform().SetPosition(kAway);
        player->AddComponent<platform::NetworkView>();
        player->AddComponent<platform::CharacterController>();
        platform::SceneObject& eye = scene.CreateObject("Camera", &player->GetTransform());
        // LookFrom subtracts this same 0.7 to bring the eye to a wanted point; the two values must
        // change together.
        eye.GetTransform().SetLocalPosition({0, 0.7f, 0});
        ray = &eye.AddComponent<kx_CameraRay>();
    }

    // Every weapon is laid at the same point, so a second call in one test gives two overlapping
    // pick-ups. The mode is set before the first frame runs, so the pick-up never updates in
    // another mode. The returned reference is good only until the object is destroyed.
    kx_GunPickUp& Lay(const std::string& templateName, DetectMode mode = DetectMode::Trigger) {
        auto made = rt->Content().Instantiate(templateName, kLying, glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(made) << made.Error().ToString();
        kx_GunPickUp& pickup = *made.Value()->GetComponent<kx_GunPickUp>();
        pickup.m_DetectMode = mode;
        rt.Run(1);
        return pickup;
    }
    // Moves the player in one jump without turning the camera, then runs three frames so that
    // entering or leaving is noticed and the HUD has followed.
    void StandAt(const glm::vec3& at) {
        player->GetTransform().SetPosition(at);
        rt.Run(3);
    }
    // The eye at `from` looking at the lying weapon.
    void LookFrom(const glm::vec3& from) {
        // For the first ray case the eye belongs at (1.0, 1.1, 0), so the player goes to (1.0,
        // 0.4, 0).
        player->GetTransform().SetPosition(from - glm::vec3(0, 0.7f, 0));
        ray->GetTransform().SetRotation(platform::LookRotation(kLying - from));
        // One frame more than the check interval, so at least one ray check falls after the move
        // wherever the interval stood.
        rt.Run(ray->CheckFrameRate + 1);
    }
    bool PromptShown() const { return bank->PickUpUI->ActiveSelf(); }
    std::string Prompt() const { return kx_UIReferences::GetText(bank->PickUpText); }
    // Builds the expected prompt from the same game texts the HUD uses, in upper case as it is
    // displayed, so rewording a text does not break the tests. The format string is known only at
    // run time, hence fmt::runtime.
    static std::string Offer(std::string_view text, std::string_view weapon) {
        return UpperText(fmt::format(fmt::runtime(text), weapon));
    }

    // These pointers lead into the scene held by the runtime and own nothing. Once a test destroys
    // the player, neither player nor ray may be used again.
    TestRuntime rt;
    kx_UIReferences* hud = nullptr;
    kx_PlayerUIBank* bank = nullptr;
    platform::SceneObject* player = nullptr;
    kx_CameraRay* ray = nullptr;
};

TEST_F(GunPickUpTest, InTriggerModeTheWeaponIsOfferedOnEnteringOnceItsFirstSecondsArePast) {
    kx_GunPickUp& shotgun = Lay("PickUpSPAS12");
    StandAt(kLying);
    EXPECT_FALSE(shotgun.Into) << "a weapon just laid cannot be taken at once";
    EXPECT_FALSE(PromptShown());
    // The first seconds are waited out away from the weapon, so the next StandAt is a fresh entry
    // and not a stay that began too early.
    StandAt(kAway);
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    EXPECT_TRUE(shotgun.Into);
    EXPECT_TRUE(PromptShown());
    EXPECT_EQ(Prompt(), Offer(kx_GameTexts::PickUpWeapon, "SPAS-12"));
    EXPECT_EQ(hud->CacheGunPickUp.Get(), &shotgun);
    StandAt(kAway);
    EXPECT_FALSE(shotgun.Into);
    EXPECT_FALSE(PromptShown());
    EXPECT_EQ(hud->CacheGunPickUp.Get(), nullptr);
}

TEST_F(GunPickUpTest, ThePromptGoesWithAnAvatarRemovedInside) {
    kx_GunPickUp& shotgun = Lay("PickUpSPAS12");
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    ASSERT_TRUE(PromptShown());
    // The avatar vanishes without ever walking out, so the pick-up has to let go of it by some way
    // other than the player moving off.
    rt->GetScene().Destroy(*player);
    rt.Run(2);
    EXPECT_FALSE(shotgun.Into);
    EXPECT_FALSE(PromptShown());
}

TEST_F(GunPickUpTest, InRayModeOnlyALookWithinTheCheckDistanceFocusesTheWeapon) {
    kx_GunPickUp& sniper = Lay("PickUpL96", DetectMode::Raycast);
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.9f, 0.8f, 0));
    ASSERT_TRUE(sniper.Into);
    EXPECT_FALSE(PromptShown()) << "standing there is not enough";
    EXPECT_TRUE(ray->Checking);

    struct Case {
        float distanceCheck;
        glm::vec3 eye;
        bool focused;
    };
    // The offset (1.0, 0.9, 0) is about 1.35 long, within a check distance of 2 but beyond 1. The
    // steep look (0.3, 1.9, 0.3) is about 1.95 long and just within 2. The failing case sits
    // between two passing ones, so focus must be lost and then regained.
    const Case cases[] = {
        {2.0f, kLying + glm::vec3(1.0f, 0.9f, 0), true},
        {1.0f, kLying + glm::vec3(1.0f, 0.9f, 0), false},
        {2.0f, kLying + glm::vec3(0.3f, 1.9f, 0.3f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "check distance " << c.distanceCheck);
        ray->DistanceCheck = c.distanceCheck;
        LookFrom(c.eye);
        EXPECT_EQ(sniper.isFocus, c.focused);
        EXPECT_EQ(PromptShown(), c.focused);
        // The wording counts only while the prompt is shown; a hidden prompt may hold any text.
        if (c.focused) {
            EXPECT_EQ(Prompt(), Offer(kx_GameTexts::PickUpWeapon, "L96"));
        }
    }
    // Looking away loses the focus and the prompt.
    ray->GetTransform().SetRotation(platform::LookRotation(glm::vec3(0, 0, 1)));
    rt.Run(ray->CheckFrameRate + 1);
    EXPECT_FALSE(sniper.isFocus);
    EXPECT_FALSE(PromptShown());
    StandAt(kAway);
    // Walking out must also take the pick-up off the ray's list; with the list empty the ray stops
    // checking.
    EXPECT_FALSE(ray->Checking);
    EXPECT_TRUE(ray->activers.empty());
}

TEST_F(GunPickUpTest, AKnifeAlreadyCarriedIsShownAsEquippedAndItsKeyDoesNothing) {
    {
        platform::Scene::BuildScope build(rt->GetScene());
        platform::SceneObject& holder = rt->GetScene().CreateObject("Weapons", &ray->GetTransform());
        platform::SceneObject& knife = rt->GetScene().CreateObject("Knife", &holder.GetTransform());
        // The knife is inactive, so it is carried but not in hand, and it must still count as
        // equipped. Its id 12 fills all four class slots.
        knife.SetActive(false);
        knife.AddComponent<kx_Gun>().GunID = 12;
        holder.AddComponent<kx_GunManager>().m_AssaultClass = {12, 12, 12, 12};
    }
    kx_GunPickUp& knife = Lay("PickUpKnife");
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    EXPECT_TRUE(knife.Equiped);
    EXPECT_EQ(Prompt(), Offer(kx_GameTexts::PickUpWeaponEquipped, "Knife"));
    // One capture spans both halves of the test and is not cleared, so the check that no request
    // was logged has to come before the rifle's key press.
    platform::LogCapture log;
    platform::Input& input = platform::Input::Of(*rt);
    input.KeyDown(SDLK_e);
    rt.Run(2);
    input.KeyUp(SDLK_e);
    EXPECT_FALSE(log.Contains("Rpc ignored")) << "no request leaves for a knife carried";

    // A rifle is offered, and its key sends the request (here offline, where it goes nowhere).
    Lay("PickUpM4A1");
    StandAt(kAway);
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    // The knife still lies at the same point, so the player walks into both pick-ups, and the
    // rifle's offer is the one that must show.
    EXPECT_EQ(Prompt(), Offer(kx_GameTexts::PickUpWeapon, "M4A1"));
    input.KeyDown(SDLK_e);
    rt.Run(2);
    input.KeyUp(SDLK_e);
    EXPECT_TRUE(log.Contains("Rpc ignored"));
}

TEST_F(GunPickUpTest, TheTouchButtonAsksOncePerPickUpAndAgainOnlyAfterWalkingBack) {
    platform::LogCapture log;
    // Each request sent offline leaves one such log line. The lambda counts afresh on every call,
    // and the total runs on through the whole test.
    const auto requests = [&] { return log.Count("Rpc ignored"); };
    hud->OnPickUpClicked();
    EXPECT_EQ(requests(), 0) << "nothing offered, nothing asked";
    Lay("PickUpM4A1");
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    ASSERT_TRUE(PromptShown());
    hud->OnPickUpClicked();
    EXPECT_FALSE(PromptShown()) << "the prompt goes with the request";
    // The second click and the key press both come after the request has gone, so three attempts
    // in all must leave a count of one.
    hud->OnPickUpClicked();
    platform::Input& input = platform::Input::Of(*rt);
    input.KeyDown(SDLK_e);
    rt.Run(2);
    input.KeyUp(SDLK_e);
    EXPECT_EQ(requests(), 1) << "no second request before the answer";
    // Offline the answer never comes: walking out and back in offers the weapon again.
    StandAt(kAway);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    ASSERT_TRUE(PromptShown());
    hud->OnPickUpClicked();
    EXPECT_EQ(requests(), 2);
}

TEST_F(GunPickUpTest, LeavingOneOfTwoOverlappingPickUpsKeepsTheOthersPrompt) {
    kx_GunPickUp& first = Lay("PickUpM4A1");
    kx_GunPickUp& second = Lay("PickUpAK47");
    rt.RunFor(kx_GunPickUp::kPickUpGrace);
    StandAt(kLying + glm::vec3(0.5f, 0.8f, 0));
    // The HUD is called directly to fix the order: the second weapon makes the last offer, then
    // the first withdraws. A withdrawal may clear the prompt only if it comes from the pick-up now
    // cached.
    hud->SetPickUp(true, second.GunID, &second, false);
    hud->SetPickUp(false, first.GunID, &first, false);
    EXPECT_TRUE(PromptShown());
    EXPECT_EQ(hud->CacheGunPickUp.Get(), &second);
    // From here on the reference to the second pick-up is dead, so only the HUD's state is looked
    // at.
    rt->GetScene().Destroy(second.Object());
    rt.Run(2);
    EXPECT_FALSE(PromptShown()) << "a pick-up taken away takes its prompt along";
    EXPECT_EQ(hud->CacheGunPickUp.Get(), nullptr);
    // Nothing is asserted after this click; it only has to get through with no pick-up left to ask
    // for.
    hud->OnPickUpClicked();
}

TEST_F(GunPickUpTest, HundredsOfPickUpsEachKeepATagOfTheirOwn) {
    std::vector<kx_GunPickUp*> pickups;
    {
        platform::Scene::BuildScope build(rt->GetScene());
        for (int i = 0; i < 600; ++i)
            pickups.push_back(&rt->GetScene().CreateObject("P").AddComponent<kx_GunPickUp>());
    }
    std::set<int> tags;
    // The set drops duplicates, so two pick-ups sharing a tag would leave it smaller than 600. No
    // frame has run, so the tags must already be in place once the objects are built.
    for (const kx_GunPickUp* pickup : pickups) tags.insert(pickup->uniqueLocal);
    EXPECT_EQ(tags.size(), pickups.size());
}

}  // namespace
}  // namespace skirmish
