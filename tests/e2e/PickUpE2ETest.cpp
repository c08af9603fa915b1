// Two players reaching for one weapon over UDP through the real relay program: the relay's
// order of their requests, which it also hands back to each sender, gives it to one of them;
// a second tap before the answer sends no second request.
#include "e2e/RelayE2EFixture.h"
#include "match/kx_EventHandler.h"
#include "platform/core/Log.h"
#include "player/PlayerComponents.h"
#include "weapons/WeaponComponents.h"
#include "weapons/kx_GunPickUp.h"
#include "weapons/kx_PickGunManager.h"

#include <gtest/gtest.h>

namespace skirmish::e2e {
namespace {

constexpr const char* kAvatar = R"({"name": "Avatar", "components": [{"type": "NetworkView"},
    {"type": "kx_PlayerDamageManager", "fields": {"SpawnProtectedTime": 0, "InjuredSounds": ["hurt"]}}]})";
constexpr const char* kLying = "CratePickUp";

class PickUpE2E : public RelayE2E {
protected:
    PickUpE2E() : RelayE2E({}, {&RegisterPlayerComponents, &RegisterWeaponComponents}) {}

    // What every client's map holds: the scene's pick-up manager and one weapon lying there.
    void BuildMap(std::size_t i) {
        sim.With(i, [&] {
            platform::Scene& scene = sim.Runtime(i).GetScene();
            platform::Scene::BuildScope build(scene);
            platform::SceneObject& managerObject = scene.CreateObject("PickUps");
            managerObject.AddComponent<platform::NetworkView>().Setup(12, 0, false, "", 0, {});
            managerObject.AddComponent<kx_PickGunManager>();
            scene.CreateObject(kLying).AddComponent<kx_GunPickUp>().GunID = 5;
        });
        sim.With(i, [&] {
            subscriptions.emplace_back(kx_EventHandler::OnPickUpGun(),
                                       [this, i](const kx_OnPickUpInfo&) { ++taken[i]; });
        });
    }
    bool Lying(std::size_t i) {
        return sim.With(i, [&] { return kx_PickGunManager::Find()->FindPickUp(kLying) != nullptr; });
    }

    std::vector<int> taken = std::vector<int>(3, 0);
    std::vector<platform::Subscription<const kx_OnPickUpInfo&>> subscriptions;
};

TEST_F(PickUpE2E, TwoRequestsForOneWeaponGiveItToOnePlayerOnEveryClient) {
    sim.WriteTemplate("Avatar", kAvatar);
    const std::vector<std::size_t> clients = InOneRoom({"Ana", "Bo", "Cy"});
    ASSERT_EQ(clients.size(), 3u);
    const std::size_t ana = clients[0], bo = clients[1], cy = clients[2];
    std::vector<int> views;
    for (std::size_t i : {ana, bo, cy}) {
        BuildMap(i);
        auto avatar = sim.With(i, [&] {
            return sim.Net(i).Instantiate("Avatar", {0.5f, 0, 0}, glm::quat(1, 0, 0, 0));
        });
        ASSERT_TRUE(avatar);
        views.push_back(avatar->GetComponent<platform::NetworkView>()->ViewID());
    }
    ASSERT_TRUE(Until([&] {
        for (std::size_t i : {ana, bo, cy}) {
            for (int view : views) {
                if (!sim.Net(i).FindView(view)) return false;
            }
        }
        return true;
    }));

    // Ana taps twice before the relay answers: her second tap asks for nothing.
    platform::LogCapture log;
    for (std::size_t i : {ana, ana, bo}) {
        sim.With(i, [&] { kx_PickGunManager::Find()->FindPickUp(kLying)->Pickup(); });
    }
    EXPECT_TRUE(Lying(ana) && Lying(bo)) << "nobody takes it before the relay's word";
    ASSERT_TRUE(Until([&] { return !Lying(ana) && !Lying(bo) && !Lying(cy); }));
    sim.Step(5);
    EXPECT_EQ(taken[ana] + taken[bo], 1) << "exactly one of the two has it";
    EXPECT_EQ(taken[cy], 0);
    EXPECT_EQ(log.Count("came late: it is taken"), 3) << "one late request, the loser's, on each client";
}

}  // namespace
}  // namespace skirmish::e2e
