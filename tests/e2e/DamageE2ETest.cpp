// Damage over UDP through the real relay program: a client's own damage reaches every copy,
// a forged one from a third client is dropped by every receiver, and two players who chose
// the same nickname are told apart.
#include "e2e/RelayE2EFixture.h"
#include "player/PlayerComponents.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/WeaponComponents.h"

#include <gtest/gtest.h>

namespace skirmish::e2e {
namespace {

constexpr const char* kAvatar = R"({"name": "Avatar", "components": [{"type": "NetworkView"},
    {"type": "kx_PlayerDamageManager", "fields": {"SpawnProtectedTime": 0, "InjuredSounds": ["hurt"]}}]})";

class DamageE2E : public RelayE2E {
protected:
    DamageE2E() : RelayE2E({}, {&RegisterPlayerComponents, &RegisterWeaponComponents}) {}
};

TEST_F(DamageE2E, OwnDamageReachesEveryCopyAndAForgedOneNone) {
    sim.WriteTemplate("Avatar", kAvatar);
    const std::size_t ana = Connected("Ana");
    const std::size_t ana2 = Connected("Ana");
    const std::size_t bo = Connected("Bo");
    sim.Net(ana).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(ana).InRoom(); }));
    Join(ana2, "Arena");
    Join(bo, "Arena");
    EXPECT_EQ(sim.Net(ana2).NickName(), "Ana (2)") << "the relay keeps nicknames unique in a room";

    auto avatar = sim.With(ana, [&] {
        return sim.Net(ana).Instantiate("Avatar", {0, 0, 0}, glm::quat(1, 0, 0, 0));
    });
    ASSERT_TRUE(avatar);
    const int viewId = avatar->GetComponent<platform::NetworkView>()->ViewID();
    auto copyOn = [&](std::size_t i) {
        platform::NetworkView* view = sim.Net(i).FindView(viewId);
        return view ? view->Object().GetComponent<kx_PlayerDamageManager>() : nullptr;
    };
    ASSERT_TRUE(Until([&] { return copyOn(ana2) && copyOn(bo); }));

    platform::LogCapture log;
    // Bo claims a map hazard hurt Ana, and then that the second Ana shot her: neither is his to say.
    sim.With(bo, [&] {
        auto* view = sim.Net(bo).FindView(viewId);
        view->Rpc("SyncDamage", RpcTarget::AllBuffered,
                  {60.0f, "", 6, glm::vec3(0), false, 0, sim.Net(ana).LocalActor()});
        view->Rpc("SyncDamage", RpcTarget::AllBuffered,
                  {60.0f, "Ana (2)", 0, glm::vec3(0), false, 0, sim.Net(ana2).LocalActor()});
    });
    // Ana's own client reports a fire on her avatar: believed everywhere.
    sim.With(ana, [&] { copyOn(ana)->GetDamage({25.0f, "", DamageCause::Fire, glm::vec3(0), false, 0}); });
    // Bo's calls and Ana's come from different senders, so they may land in either order.
    Until([&] { return log.Count("\"SyncDamage\" from actor") >= 6; });
    ASSERT_TRUE(Until([&] {
        for (std::size_t i : {ana, ana2, bo}) {
            if (copyOn(i)->health != 75.0f) return false;
        }
        return true;
    })) << "the owner's own damage did not reach every copy, or a forged one counted";
    EXPECT_EQ(log.Count("\"SyncDamage\" from actor"), 6)
        << "each forged call is dropped and logged by each client";
}

}  // namespace
}  // namespace skirmish::e2e
