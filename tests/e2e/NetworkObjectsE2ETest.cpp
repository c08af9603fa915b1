// Networked objects over UDP with the real relay program: ids that come back, stream ages.
#include "e2e/RelayE2EFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace skirmish::e2e {
namespace {

class NetworkObjectsE2E : public RelayE2E {
protected:
    void TwoInArena(std::size_t& a, std::size_t& b) {
        a = Connected("Ann");
        b = Connected("Bob");
        sim.Net(a).CreateRoom("Arena", {});
        ASSERT_TRUE(Until([&] { return sim.Net(a).InRoom(); }));
        Join(b, "Arena");
    }
};

TEST_F(NetworkObjectsE2E, DestroyedViewIdsComeBackSoACreatorNeverRunsOut) {
    std::size_t a = 0, b = 0;
    TwoInArena(a, b);
    constexpr int kBatch = 50;
    std::set<int> ids;
    // 1250 objects: more than one actor's 999 ids, so ids must come back to go on.
    for (int batch = 0; batch < 25; ++batch) {
        sim.With(a, [&] {
            for (int i = 0; i < kBatch; ++i) {
                auto box = sim.Net(a).Instantiate("Box", {}, glm::quat(1, 0, 0, 0));
                ASSERT_TRUE(box) << "instantiation " << batch * kBatch + i << " failed";
                ids.insert(box->GetComponent<platform::NetworkView>()->ViewID());
                sim.Net(a).Destroy(*box);
            }
        });
        ASSERT_TRUE(Until([&] { return sim.Net(a).FreeViewIdCount() == kBatch; }))
            << "batch " << batch << ": the relay did not free the ids of destroyed objects";
        EXPECT_TRUE(sim.Net(b).Views().empty());
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kBatch));
}

TEST_F(NetworkObjectsE2E, StreamUpdatesTellHowOldTheyAre) {
    std::size_t a = 0, b = 0;
    TwoInArena(a, b);
    sim.WriteTemplate("Counter", sim::kCounterTemplate);
    auto probe = sim.With(a, [&] { return sim.Net(a).Instantiate("Counter", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = probe->GetComponent<platform::NetworkView>()->ViewID();
    sim::StreamCounter* copy = nullptr;
    ASSERT_TRUE(Until([&] {
        platform::NetworkView* view = sim.Net(b).FindView(viewId);
        copy = view ? view->Object().GetComponent<sim::StreamCounter>() : nullptr;
        return copy && copy->ages.size() >= 10;
    })) << "no stream updates crossed";
    for (double age : copy->ages) {
        // Local UDP is fast; the clock estimate is good to a few ms.
        EXPECT_GT(age, -0.05);
        EXPECT_LT(age, 0.5);
    }
}

}  // namespace
}  // namespace skirmish::e2e
