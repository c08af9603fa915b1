#pragma once
// A local player cut down to what a gun needs: the eye camera, the weapon camera and holder
// with its recoil pivot and weapon sync, the touch hub, the bullet pool and a gun of the
// catalogue, on the virtual clock.
#include "support/TestRuntime.h"

#include "match/GameComponents.h"
#include "match/MatchTypes.h"
#include "match/kx_UpdateManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_SyncWeapon.h"
#include "player/kx_TouchHelper.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_ObjectPooling.h"
#include "weapons/kx_Recoil.h"
#include "weapons/kx_WeaponAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::testing {

// Catalogue ids of assets/GameData.json.
enum CatalogueId { kM4A1 = 0, kFAMAS = 4, kSPAS12 = 5, kL96 = 6, kGlock = 8, kFragGrenade = 10, kKnife = 12 };

// What the player's network side would have sent.
class RecordingSync : public platform::Component, public WeaponSyncTarget {
public:
    void IsFire(GunType type, const glm::vec3& hit) override { shots.push_back({type, hit}); }
    void IsFireGrenade(float, const glm::vec3&, const glm::quat&, const glm::vec3&) override { ++grenades; }
    void SetActiveGrenade(bool active) override { grenadeShown.push_back(active); }
    void SetWeaponBlocked(bool) override {}
    void SetFPState(PlayerFPState state) override { lastState = state; }

    struct Shot {
        GunType type;
        glm::vec3 hit;
    };
    std::vector<Shot> shots;
    int grenades = 0;
    std::vector<bool> grenadeShown;
    PlayerFPState lastState = PlayerFPState::Idle;
};

class GunFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    GunFixture() : rt(AllComponentRegistrars()) {
        platform::Scene& scene = rt->GetScene();
        platform::Scene::BuildScope build(scene);
        scene.CreateObject("Updates").AddComponent<kx_UpdateManager>();
        pool = &scene.CreateObject("Pool").AddComponent<kx_ObjectPooling>();
        hub = &scene.CreateObject("Touch").AddComponent<kx_TouchHelper>();
        player = &scene.CreateObject("Player");
        sync = &player->AddComponent<RecordingSync>();
        // Held still: its state is what each test sets.
        controller = &player->AddComponent<kx_FirstPersonController>();
        controller->SetEnabled(false);
        platform::SceneObject& eyeObject = scene.CreateObject("Camera", &player->GetTransform());
        eyeObject.GetTransform().SetLocalPosition({0, 0.7f, 0});
        eye = &eyeObject.AddComponent<platform::Camera>();
        eye->fieldOfView = 60.0f;
        platform::SceneObject& weaponCamera = scene.CreateObject("WeaponCamera", &eyeObject.GetTransform());
        weaponCamera.AddComponent<platform::Camera>();
        holder = &scene.CreateObject("Weapons", &weaponCamera.GetTransform());
        recoil = &holder->AddComponent<kx_Recoil>();
        holder->AddComponent<kx_SyncWeapon>();
    }
    void SetUp() override {
        pool->RegisterObject("bullet", "Bullet", 32);
        // What bullets leave where they strike.
        for (const char* mark : {"decal", "blood"}) pool->RegisterObject(mark, "DeathIcon", 2);
    }

    // A gun of the catalogue under the holder, set up and drawn. `author` sets its template
    // fields before creation; with `animated` it gets the first-person animator.
    kx_Gun& MakeGun(int gunId, const std::function<void(kx_Gun&)>& author = {}, bool animated = false,
                    const char* controller = "FirstPersonWeapon") {
        platform::Scene& scene = rt->GetScene();
        platform::SceneObject* object = nullptr;
        kx_Gun* gun = nullptr;
        {
            platform::Scene::BuildScope build(scene);
            object = &scene.CreateObject("Gun " + std::to_string(gunId), &holder->GetTransform());
            object->SetActive(false);
            gun = &object->AddComponent<kx_Gun>();
            gun->GunID = gunId;
            gun->bulletsPerClip = 30;
            gun->numberOfClips = 3;
            if (author) author(*gun);
            if (animated) {
                platform::SceneObject& model = scene.CreateObject("Model", &object->GetTransform());
                model.AddComponent<platform::Animator>().SetController(controller);
                auto& animation = model.AddComponent<kx_WeaponAnimation>();
                if (std::string_view(controller) == "FirstPersonThrow") {
                    animation.FireAimAnimation = "fp_throw";
                    animation.FireAnimations = {"fp_throw"};
                }
            }
        }
        object->SetActive(true);
        rt.Run(1);
        return *gun;
    }
    void Hold(bool held) { hub->FireDown = held; }
    // Frames of `dt` with the trigger held.
    void HoldFor(int frames, float dt = kFrame) {
        Hold(true);
        rt.Run(frames, dt);
        Hold(false);
    }

    TestRuntime rt;
    kx_ObjectPooling* pool = nullptr;
    kx_TouchHelper* hub = nullptr;
    platform::SceneObject* player = nullptr;
    RecordingSync* sync = nullptr;
    kx_FirstPersonController* controller = nullptr;
    platform::Camera* eye = nullptr;
    platform::SceneObject* holder = nullptr;
    kx_Recoil* recoil = nullptr;
};

}  // namespace skirmish::testing
