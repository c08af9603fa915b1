// The way a player meets a map: in a room, choosing a team on the match HUD spawns the local
// character, brings up the touch controls, and the stick walks it.
#include "bots/BotAgent.h"
#include "bots/kx_AIMananger.h"
#include "match/GameComponents.h"
#include "match/kx_GameManager.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "player/WalkScene.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_Joystick.h"
#include "player/kx_TouchHelper.h"
#include "support/TestRuntime.h"
#include "weapons/kx_GunManager.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace skirmish::testing {
namespace {

// Widget rectangles are worked out for this screen size, and every finger position in these tests
// comes from such a rectangle.
constexpr glm::vec2 kScreen{1280, 720};

// Presses and releases a widget at its centre, with one frame after each step, so the press is
// seen before the release arrives. The widget must be on screen; otherwise no finger goes down.
void Tap(platform::Runtime& runtime, platform::SceneObject& widget, std::int64_t finger) {
    const auto rect = platform::ScreenRectOf(widget, kScreen);
    ASSERT_TRUE(rect) << widget.Name() << " is not on screen";
    platform::Input::Of(runtime).FingerDown(finger, rect->Center());
    runtime.Tick(1.0f / 60.0f);
    platform::Input::Of(runtime).FingerUp(finger, rect->Center());
    runtime.Tick(1.0f / 60.0f);
}

class PracticeMatch : public ::testing::TestWithParam<const char*> {};

// Plays one session from start to end, and each stage relies on the one before: the team button
// spawns the body, the body brings up the controls, and the controls then drive walking, weapon
// switching and the pause menu.
TEST_P(PracticeMatch, ChoosingATeamSpawnsAPlayerThatTheStickWalks) {
    TestRuntime rt{AllComponentRegistrars()};
    ASSERT_TRUE(EnterPracticeRoom(*rt, GetParam()));
    ASSERT_TRUE(rt->Content().LoadScene(GetParam()).Ok());
    rt.Run(30);
    // Loading can succeed and a script can still switch scenes in the first frames, so the name is
    // checked after thirty of them.
    ASSERT_EQ(rt->GetScene().Name(), GetParam()) << "the map was left for another scene";

    kx_TouchHelper* touch = kx_TouchHelper::Instance();
    ASSERT_NE(touch, nullptr) << "the map has no touch controls";
    EXPECT_FALSE(touch->ControlsVisible()) << "controls show before the player has a body";

    platform::SceneObject* delta = rt->GetScene().Find("GameManager/MatchHud/TeamMenu/DeltaButton");
    ASSERT_NE(delta, nullptr);
    Tap(*rt, *delta, 1);
    rt.Run(10);

    kx_GameManager* manager = kx_GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The manager's reference to the local player is empty until a team is chosen, so null here
    // means the tap had no effect.
    platform::SceneObject* body = manager->OurPlayer.Get();
    ASSERT_NE(body, nullptr) << "choosing Delta spawned nobody";
    auto* controller = body->GetComponent<kx_FirstPersonController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->IsInert()) << "the local player's body must move";
    EXPECT_TRUE(touch->ControlsVisible());
    // Gives the body a second to fall and settle, so the walk below starts from the ground.
    rt.Run(60);
    EXPECT_TRUE(controller->isGrounded()) << "the body did not land at " << body->GetTransform().Position().y;

    // One thumb pushes the stick forward: the body walks away from where it stood.
    kx_Joystick* stick = rt->GetScene().FindObjectOfType<kx_Joystick>();
    ASSERT_NE(stick, nullptr);
    const auto rect = platform::ScreenRectOf(stick->Object(), kScreen);
    ASSERT_TRUE(rect);
    const glm::vec3 start = body->GetTransform().Position();
    // Press and drag fall in separate frames: the finger first takes hold at the stick's centre,
    // then moves up by 0.3 of its height, which is 60 units on a stick 200 high.
    platform::Input::Of(*rt).FingerDown(2, rect->Center());
    rt.Run(1);
    platform::Input::Of(*rt).FingerMove(2, rect->Center() + glm::vec2(0, rect->Size().y * 0.3f));
    // The finger is neither moved nor lifted for these 90 frames, so the stick must hold its
    // direction without new events.
    rt.Run(90);
    const glm::vec3 end = body->GetTransform().Position();
    // Measures x and z only, so falling or climbing a slope does not pass for walking.
    EXPECT_GT(glm::length(glm::vec2(end.x - start.x, end.z - start.z)), 1.0f)
        << "the stick did not move the body";
    // Lifts the thumb before the buttons are tried, so the body is no longer being steered.
    platform::Input::Of(*rt).FingerUp(2, rect->Center());
    rt.Run(1);

    // The weapon buttons work from the first life on: the controls came up with this body.
    auto* guns = body->GetComponentInChildren<kx_GunManager>(true);
    ASSERT_NE(guns, nullptr);
    // Switching must be allowed before the tap, which tells a blocked weapon apart from a button
    // that does nothing.
    ASSERT_TRUE(guns->CanSwich) << "the weapons are blocked";
    platform::SceneObject* next = rt->GetScene().Find("GameManager/TouchControls/NextWeapon");
    ASSERT_NE(next, nullptr);
    Tap(*rt, *next, 4);
    EXPECT_EQ(guns->m_Current, 1) << "the next-weapon button did not switch";

    // The touch pause button opens the menu; its resume button closes it again.
    platform::SceneObject* pauseButton = rt->GetScene().Find("GameManager/TouchControls/Pause");
    // The menu is closed at this point, so the lookup has to include inactive objects. Its resume
    // button is looked up with the plain search only after the menu has opened.
    platform::SceneObject* menu = rt->GetScene().FindIncludingInactive("GameManager/MatchHud/BottonMenu");
    ASSERT_NE(pauseButton, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->ActiveInHierarchy());
    Tap(*rt, *pauseButton, 3);
    EXPECT_TRUE(menu->ActiveInHierarchy()) << "the touch pause did not open the menu";
    platform::SceneObject* resume = rt->GetScene().Find("GameManager/MatchHud/BottonMenu/ResumeButton");
    ASSERT_NE(resume, nullptr);
    Tap(*rt, *resume, 3);
    EXPECT_FALSE(menu->ActiveInHierarchy());
    EXPECT_TRUE(touch->ControlsVisible()) << "the touch controls came back with the game";
}

// Compares where the bots stand after ten frames with where they stand five seconds later.
// Positions are matched by index, so it relies on the bot list keeping its order.
TEST_P(PracticeMatch, PracticeWithBotsFillsTheMapWithBotsThatSetOff) {
    TestRuntime rt{AllComponentRegistrars()};
    ASSERT_TRUE(EnterPracticeRoom(*rt, GetParam(), true, true));
    ASSERT_TRUE(rt->Content().LoadScene(GetParam()).Ok());
    rt.Run(10);
    kx_AIMananger* bots = kx_AIMananger::Instance();
    ASSERT_NE(bots, nullptr);
    ASSERT_EQ(bots->AllBots.size(), 8u) << "four bots a team in a room for eight";
    std::vector<glm::vec3> start;
    for (const auto& bot : bots->AllBots) start.push_back(bot->GetTransform().Position());
    rt.RunFor(5.0f);
    int walked = 0;
    for (std::size_t i = 0; i < start.size(); ++i) {
        // A bot may be gone after five seconds, so its entry is tested before use, and a missing
        // one counts as not having walked. The distance is a straight line, so a bot that circles
        // back is not counted either.
        if (bots->AllBots[i])
            walked += glm::distance(start[i], bots->AllBots[i]->GetTransform().Position()) > 3.0f;
    }
    // Six of eight leaves room for two bots that are gone or have hardly moved.
    EXPECT_GE(walked, 6) << "the bots stand where they spawned";
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, PracticeMatch, ::testing::Values("Outpost", "Ridge"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace skirmish::testing
