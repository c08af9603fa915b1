/*
 * Checks the central scheduler's bookkeeping and pass order, then the event bus. Tickables
 * register themselves when enabled and write their passes to the log behind g_calls; the tests run
 * frames of chosen length and compare that log and the scheduler's counts with what is expected.
 * Changes made in the middle of a pass are driven through the duringUpdate hook. The event tests
 * need no scheduler, since an event goes to the subscribers of whichever runtime is current.
 */
#include "match/kx_EventHandler.h"
#include "match/kx_UpdateManager.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace skirmish;
using skirmish::testing::TestRuntime;

namespace {

// Points at the log of the running fixture, because AddComponent creates the tickables without
// handing them one. It is null outside a fixture, so no pass may run then.
std::vector<std::string>* g_calls = nullptr;

// Overrides the update, fixed, late and slow passes. SlowOnly and UpdateOnly below override one
// each, which lets the counts show who joined what.
class Every : public kx_Tickable {
public:
    std::string label;
    std::function<void()> duringUpdate;
    void OnUpdate() override {
        g_calls->push_back(label + ".update");
        // The entry is written before the hook runs, so a component that disables itself in the
        // hook has still left its mark in the log.
        if (duringUpdate) duringUpdate();
    }
    void OnFixedUpdate() override { g_calls->push_back(label + ".fixed"); }
    void OnLateUpdate() override { g_calls->push_back(label + ".late"); }
    void OnSlowUpdate() override { g_calls->push_back(label + ".slow"); }
};

class SlowOnly : public kx_Tickable {
public:
    void OnSlowUpdate() override { g_calls->push_back("slow"); }
};

class UpdateOnly : public kx_Tickable {
public:
    std::string label;
    std::function<void()> duringUpdate;
    void OnUpdate() override {
        g_calls->push_back(label);
        if (duringUpdate) duringUpdate();
    }
};

struct SchedulerTest : ::testing::Test {
    // Declared before rt, so the log outlives the runtime and its components.
    std::vector<std::string> calls;
    TestRuntime rt;
    kx_UpdateManager* scheduler = nullptr;

    SchedulerTest() {
        g_calls = &calls;
        // Created before any Add, so tickables find a scheduler as soon as they are enabled. The
        // test that needs the other order destroys this one first.
        scheduler = &rt->GetScene().CreateObject("Scheduler").AddComponent<kx_UpdateManager>();
    }
    // Runs before rt goes down, so tearing down the runtime must not run a pass: it would write
    // through a null pointer.
    ~SchedulerTest() override { g_calls = nullptr; }

    template <typename T>
    T& Add(const std::string& name) {
        return rt->GetScene().CreateObject(name).AddComponent<T>();
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// The passes a type overrides decide which arrays it joins. SlowOnly brings the slow count to 1
// and leaves the rest at 0; Every then raises slow to 2 and regular to 1.
TEST_F(SchedulerTest, JoinsOnlyOverriddenPasses) {
    auto& slow = Add<SlowOnly>("s");
    EXPECT_EQ(scheduler->slowUpdateArrayCount, 1);
    EXPECT_EQ(scheduler->regularUpdateArrayCount, 0);
    EXPECT_EQ(scheduler->fixedUpdateArrayCount, 0);
    EXPECT_EQ(scheduler->lateUpdateArrayCount, 0);
    EXPECT_TRUE(slow.isRegister);
    auto& every = Add<Every>("e");
    every.label = "e";
    EXPECT_EQ(scheduler->regularUpdateArrayCount, 1);
    EXPECT_EQ(scheduler->slowUpdateArrayCount, 2);
}

TEST_F(SchedulerTest, SlowPassRunsAtMostOncePerPeriod) {
    Add<SlowOnly>("s");
    // The slow pass needs 0.5 s of engine time since the last one.
    rt.Run(1, 0.6f);  // 0.6: first pass (0.6 - 0 >= 0.5)
    EXPECT_EQ(Count("slow"), 1);
    rt.Run(1, 0.3f);  // 0.9: only 0.3 since
    EXPECT_EQ(Count("slow"), 1);
    rt.Run(1, 0.2f);  // 1.1: 0.5 since
    EXPECT_EQ(Count("slow"), 2);
    rt.Run(1, 0.3f);  // 1.4, and 0.3 s later again 1.7: only the second is due
    EXPECT_EQ(Count("slow"), 2);
    rt.Run(1, 0.3f);
    EXPECT_EQ(Count("slow"), 3);
    calls.clear();
    // The last pass was at 1.7, so the next are due at 2.2, 2.7 and so on up to 6.7, the very end
    // of this run. Ten just fit; rounding can push passes a frame later and the tenth out of the
    // run, hence nine is accepted.
    rt.RunFor(5.0f, 0.01f);
    EXPECT_GE(Count("slow"), 9);
    EXPECT_LE(Count("slow"), 10);
}

TEST_F(SchedulerTest, NoPassBeforeTheSchedulerStarted) {
    auto& every = Add<Every>("e");
    every.label = "e";
    // Creating the component does not start it, although tickables can already register.
    EXPECT_FALSE(scheduler->Initializate);
    rt.Run(1, 0.02f);
    // The first frame starts the scheduler (before its fixed step), so only passes after it run.
    EXPECT_TRUE(scheduler->Initializate);
    EXPECT_EQ(Count("e.update"), 1);
}

TEST_F(SchedulerTest, DoubleRegistrationIsRemovedByOneUnregistration) {
    auto& every = Add<UpdateOnly>("u");
    every.label = "u";
    // Add has already registered u, so this makes a second entry: duplicates are not filtered out.
    // RemoveSpecificItem must therefore take out both copies, or the count below would stay at 1.
    kx_UpdateManager::AddItem(every);
    EXPECT_EQ(scheduler->regularUpdateArrayCount, 2);
    rt.Run(1, 0.001f);
    EXPECT_EQ(Count("u"), 2);  // once per copy
    kx_UpdateManager::RemoveSpecificItem(every);
    EXPECT_EQ(scheduler->regularUpdateArrayCount, 0);
    EXPECT_TRUE(scheduler->regularArray.empty());
}

TEST_F(SchedulerTest, RemovalDuringAPassDoesNotSkipTheNextComponent) {
    auto& a = Add<UpdateOnly>("a");
    auto& b = Add<UpdateOnly>("b");
    auto& c = Add<UpdateOnly>("c");
    a.label = "a";
    b.label = "b";
    c.label = "c";
    // This frame starts the scheduler; its entries are cleared so that the lists below hold a
    // single pass.
    rt.Run(1, 0.001f);
    calls.clear();
    // b disables itself, and a disables... nothing: c must still be called.
    b.duringUpdate = [&] { b.SetEnabled(false); };
    rt.Run(1, 0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    calls.clear();
    b.SetEnabled(true);
    b.duringUpdate = nullptr;
    // a removes itself and b: c must still run.
    a.duringUpdate = [&] {
        a.SetEnabled(false);
        b.SetEnabled(false);
    };
    rt.Run(1, 0.001f);
    // b was removed before its turn and leaves no entry, while a had written its own before the
    // hook ran.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST_F(SchedulerTest, ComponentAddedDuringAPassRunsInTheSamePass) {
    auto& a = Add<UpdateOnly>("a");
    a.label = "a";
    rt.Run(1, 0.001f);
    calls.clear();
    UpdateOnly* added = nullptr;
    a.duringUpdate = [&] {
        // Keeps a to one addition, however often its update runs.
        if (added) return;
        added = &Add<UpdateOnly>("late");
        // Set after registration but before the pass reaches the new component, which is why its
        // entry reads "added".
        added->label = "added";
    };
    rt.Run(1, 0.001f);
    // A count taken at the start of the pass would have left the new component out.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "added"}));
}

TEST_F(SchedulerTest, AReplacedSchedulerHandsItsLiveTickablesToTheNextOne) {
    Add<Every>("e").label = "e";
    auto& dying = Add<UpdateOnly>("dying");
    dying.label = "dying";
    rt.Run(1, 0.02f);
    // Scheduler and tickable are destroyed in the same frame, so the hand-over has to tell e,
    // which lives on, from one that is going as well.
    rt->GetScene().Destroy(scheduler->Object());
    rt->GetScene().Destroy(dying.Object());
    rt.Run(1, 0.02f);
    EXPECT_EQ(kx_UpdateManager::instance(), nullptr);
    auto& fresh = rt->GetScene().CreateObject("Scheduler2").AddComponent<kx_UpdateManager>();
    EXPECT_EQ(kx_UpdateManager::instance(), &fresh);
    EXPECT_EQ(fresh.regularUpdateArrayCount, 1) << "the live tickable moved over, the destroyed one did not";
    calls.clear();
    rt.Run(1, 0.02f);
    EXPECT_EQ(Count("e.update"), 1);
}

TEST_F(SchedulerTest, ATickableEnabledBeforeTheSchedulerTicksOnceItAppears) {
    // Takes effect at once, so the tickables below are enabled while no scheduler exists. The
    // fixture's scheduler pointer must not be used from here on.
    rt->GetScene().DestroyImmediate(scheduler->Object());
    auto& u = Add<UpdateOnly>("u");
    u.label = "u";
    auto& off = Add<UpdateOnly>("off");
    off.label = "off";
    off.SetEnabled(false);  // disabled while waiting: the scheduler must not take it
    // The flag is set while u is still waiting, so it does not prove that a scheduler holds it.
    EXPECT_TRUE(u.isRegister);
    auto& later = rt->GetScene().CreateObject("Scheduler").AddComponent<kx_UpdateManager>();
    EXPECT_EQ(later.regularUpdateArrayCount, 1);
    rt.Run(2, 0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"u", "u"}));
    // Disabled and enabled again, it is still scheduled exactly once.
    u.SetEnabled(false);
    // A registration left over from the waiting time would show here as two entries for one frame.
    u.SetEnabled(true);
    calls.clear();
    rt.Run(1, 0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"u"}));
}

TEST_F(SchedulerTest, RemoveAndDestroyTakesTheObject) {
    auto& u = Add<UpdateOnly>("u");
    // A handle turns empty when its object dies, so it can be tested afterwards, where a reference
    // could not.
    platform::Handle<platform::SceneObject> object(&u.Object());
    kx_UpdateManager::RemoveSpecificItemAndDestroyIt(u);
    EXPECT_EQ(scheduler->regularUpdateArrayCount, 0);
    // The registration is gone right after the call; the object itself is checked after a frame
    // has run.
    rt.Run(1);
    EXPECT_FALSE(object);
}

TEST(EventBus, EventsWithoutRaisersReachSubscribersAndStayInTheirRuntime) {
    TestRuntime first;
    float fell = 0.0f;
    int damaged = 0;
    auto fall = kx_EventHandler::OnFall().Subscribe([&](float amount) { fell = amount; });
    kx_EventHandler::OnDamage().Subscribe(
        [&](const DamageData& d) { damaged += static_cast<int>(d.Damage); });
    kx_EventHandler::EventFall(3.5f);
    kx_EventHandler::eDamage(DamageData{});
    EXPECT_FLOAT_EQ(fell, 3.5f);
    // A default DamageData carries a Damage of 10. A second delivery, leaking in from the other
    // runtime, would make 20.
    EXPECT_EQ(damaged, 10);
    {
        TestRuntime second;  // its scope is current now
        kx_EventHandler::EventFall(9.0f);
        kx_EventHandler::eDamage(DamageData{});
        EXPECT_FALSE(kx_EventHandler::OnFall().HasSubscribers());
    }
    EXPECT_FLOAT_EQ(fell, 3.5f);
    EXPECT_EQ(damaged, 10);
    // The block has ended and with it the scope of second, so first is current again and the ID is
    // looked up where it was issued.
    kx_EventHandler::OnFall().Unsubscribe(fall);
    kx_EventHandler::EventFall(1.0f);
    EXPECT_FLOAT_EQ(fell, 3.5f);
    kx_EventHandler::OnRoundEndEvent();  // no subscriber: nothing happens
}

TEST(EventBus, SubscribersRunInOrderAndMayUnsubscribeWhileRaised) {
    TestRuntime rt;
    std::vector<int> order;
    platform::SubscriptionId second = 0;
    kx_EventHandler::OnRoundEnd().Subscribe([&] {
        order.push_back(1);
        // Captured by reference, since the ID exists only after the next Subscribe. Subscriber 2
        // is taken out before its turn and must stay silent, while 3 behind it must still be
        // called.
        kx_EventHandler::OnRoundEnd().Unsubscribe(second);
    });
    second = kx_EventHandler::OnRoundEnd().Subscribe([&] { order.push_back(2); });
    kx_EventHandler::OnRoundEnd().Subscribe([&] { order.push_back(3); });
    kx_EventHandler::OnRoundEndEvent();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

}  // namespace
