// View ids of destroyed objects come back, but never while a call for the old object can
// still reach its successor.
#include "sim/SimFixtures.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace skirmish::sim {
namespace {

using platform::RpcTarget;

// The form in which CallRecorder keeps a string: serial 7 becomes "\"7\"".
std::string Quoted(int serial) {
    return fmt::format("\"{}\"", serial);
}

// Two legs of 30 ms take about 3.6 frames and an object lives three, so many calls arrive when
// their target is gone. An id handed out again too early would take them to its new holder.
TEST(ViewIdSim, TenThousandObjectsComeAndGoAndNoCallReachesTheWrongOne) {
    platform::LinkConditions conditions;
    conditions.latency = 0.03;
    SimHarness sim(SimOptions(2, conditions));
    sim.WriteTemplate("Box", kBoxTemplate);
    ASSERT_TRUE(sim.AllInRoom());
    struct Live {
        platform::Handle<platform::SceneObject> object;
        int serial;
        int born;
    };
    std::deque<Live> live;
    std::set<int> idsUsed, noted;
    int serial = 0, reuses = 0, wrongCalls = 0, stillKnown = 0, frame = 0;
    bool failed = false;
    platform::LogCapture log;
    platform::SetConsoleLogEnabled(false);
    const auto destroyOldest = [&] {
        // The queue is in order of birth, so the front is the oldest. Its calls are checked before
        // Destroy, since the recorder goes with the object.
        const Live& oldest = live.front();
        for (const std::string& text : oldest.object->GetComponent<CallRecorder>()->Texts("Note"))
            wrongCalls += text != Quoted(oldest.serial);
        sim.Net(0).Destroy(*oldest.object);
        live.pop_front();
    };
    // Each object lives three frames; the other client calls each once, when it first sees it,
    // which is often after the owner destroyed it.
    while (!failed && (serial < 10000 || !live.empty())) {
        sim.With(0, [&] {
            while (!live.empty() && (frame - live.front().born >= 3 || serial >= 10000)) destroyOldest();
            for (int k = 0; k < 10 && serial < 10000; ++k) {
                auto object = sim.Net(0).Instantiate("Box", {}, glm::quat(1, 0, 0, 0), 0, {serial});
                // The return leaves only the lambda; `failed` is what ends the outer loop.
                if (!object) {
                    failed = true;
                    return;
                }
                const int id = object->GetComponent<platform::NetworkView>()->ViewID();
                // Looks straight into the other client at the moment the id is given out.
                stillKnown += sim.Net(1).FindView(id) != nullptr;
                reuses += !idsUsed.insert(id).second;
                live.push_back({object, serial++, frame});
            }
        });
        sim.With(1, [&] {
            for (platform::NetworkView* view : sim.Net(1).Views()) {
                // The serial passed at instantiation identifies the object; the view id cannot,
                // because it comes back.
                const int seen = *view->InstantiationData()[0].TryGet<std::int32_t>();
                if (noted.insert(seen).second) view->Rpc("Note", RpcTarget::Others, {std::to_string(seen)});
            }
        });
        sim.Step(1);
        ++frame;
    }
    sim.Step(30);
    // Restored before the first ASSERT, which could leave the test early.
    platform::SetConsoleLogEnabled(true);
    ASSERT_FALSE(failed) << "an instantiation failed after " << serial << " objects";
    EXPECT_EQ(wrongCalls, 0) << "a call meant for a destroyed object reached the one that took its id";
    EXPECT_EQ(stillKnown, 0) << "an id came back while the other client still had the old object";
    // Reuses and distinct ids add up to the 10000 objects, so fewer than 200 ids mean more than
    // 9800 reuses.
    EXPECT_GT(reuses, 9000);
    EXPECT_LT(idsUsed.size(), 200u) << "freed ids return, so few are ever in use";
    EXPECT_FALSE(log.Contains("refused view id"));
    EXPECT_GT(noted.size(), 9000u) << "the other client saw the objects";
}

}  // namespace
}  // namespace skirmish::sim
