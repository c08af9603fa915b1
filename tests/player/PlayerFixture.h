#pragma once
// A runtime with the touch controls of the game and, when asked, a player body on a floor.
#include "match/MatchComponents.h"
#include "match/kx_EventHandler.h"
#include "match/kx_UpdateManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Content.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiLayout.h"
#include "player/FallDamage.h"
#include "player/MouseLook.h"
#include "player/PlayerComponents.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_Joystick.h"
#include "player/kx_TouchHelper.h"
#include "player/kx_TouchPad.h"
#include "support/TestRuntime.h"
#include "weapons/WeaponComponents.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdint>
#include <string>
#include <vector>

namespace skirmish::testing {

constexpr glm::vec2 kScreen{1280.0f, 720.0f};

// Stands in the damage component's place and keeps what it was given.
class FallDamageRecorder : public platform::Component, public FallDamageReceiver {
public:
    std::vector<float> received;
    void GetFallDamage(float percent) override { received.push_back(percent); }
};

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        rt->GetScene().CreateObject("Scheduler").AddComponent<kx_UpdateManager>();
        rt.Run(1);
    }

    platform::Input& Fingers() { return platform::Input::Of(*rt); }
    platform::Scene& Scene() { return rt->GetScene(); }

    // The game's touch canvas, shown as after the local player's spawn.
    platform::SceneObject& TouchControls() {
        auto built = rt->Content().Instantiate("TouchControls");
        EXPECT_TRUE(built.Ok()) << built.Error().ToString();
        kx_EventHandler::PlayerLocalSpawnEvent();
        rt.Run(1);
        return *built.Value().Get();
    }
    kx_TouchHelper& Hub() { return *kx_TouchHelper::Instance(); }
    kx_TouchPad& Pad() { return *kx_TouchPad::Instance(); }
    kx_Joystick& Stick() { return *Scene().FindObjectOfType<kx_Joystick>(true); }
    // Centre of a control on the screen.
    glm::vec2 CentreOf(const std::string& path) {
        platform::SceneObject* object = Scene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? platform::ScreenRectOf(*object, kScreen)->Center() : glm::vec2(0.0f);
    }
    // A point on the stick for a value (x, y) in [-1, 1].
    glm::vec2 StickPoint(glm::vec2 value) {
        const auto rect = platform::ScreenRectOf(Stick().Object(), kScreen);
        return rect->Center() + value * rect->Size() * 0.5f;
    }

    platform::BoxCollider& Box(const std::string& name, const glm::vec3& centre, const glm::vec3& size) {
        auto& object = Scene().CreateObject(name);
        object.GetTransform().SetPosition(centre);
        auto& box = object.AddComponent<platform::BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A floor whose top is at y = 0.
    void Floor() { Box("Floor", {0, -0.5f, 0}, {80, 1, 80}); }

    // A body as the player template builds it, feet at `foot`.
    kx_FirstPersonController& Player(const glm::vec3& foot = {0, 0.05f, 0}) {
        platform::Scene::BuildScope build(Scene());
        auto& body = Scene().CreateObject("Player");
        body.SetTag("Player");
        body.SetLayer(platform::layers::Player);
        body.GetTransform().SetPosition(foot + glm::vec3(0, 1, 0));
        body.AddComponent<platform::CharacterController>();
        auto& cameraRoot = Scene().CreateObject("CameraRoot", &body.GetTransform());
        cameraRoot.GetTransform().SetLocalPosition({0, 0.7f, 0});
        auto& head = Scene().CreateObject("Head", &cameraRoot.GetTransform());
        body.AddComponent<MouseLook>();
        recorder = &body.AddComponent<FallDamageRecorder>();
        auto& controller = body.AddComponent<kx_FirstPersonController>();
        controller.CameraRoot.Reset(&cameraRoot);
        controller.HeatRoot.Reset(&head);
        return controller;
    }
    // Runs until the body stands, so the next landing is not its first.
    void Settle(kx_FirstPersonController& player) {
        for (int i = 0; i < 120 && !(player.isGrounded() && player.m_PreviouslyGrounded); ++i) rt.Run(1);
        ASSERT_TRUE(player.isGrounded()) << "the body never reached the floor";
    }
    void Teleport(kx_FirstPersonController& player, const glm::vec3& foot) {
        player.GetTransform().SetPosition(foot + glm::vec3(0, 1, 0));
    }

    std::int64_t NextFinger() { return ++m_lastFinger; }

    TestRuntime rt{{&platform::RegisterPhysicsComponents, &platform::RegisterUiComponents,
                    &platform::RegisterAudioComponents, &RegisterMatchComponents, &RegisterPlayerComponents,
                    &RegisterWeaponComponents}};
    FallDamageRecorder* recorder = nullptr;

private:
    std::int64_t m_lastFinger = 100;
};

}  // namespace skirmish::testing
