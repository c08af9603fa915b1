/*
 * Checks the timed work a component can start: single delays, repeats, waits for a condition, and
 * coroutines that pause with co_await. Time moves only when a test runs frames, by number with Run
 * or by seconds with RunFor. The callbacks count or log, and the tests compare the result after a
 * known time. The later tests cover which events end a sequence and when one may be started at
 * all.
 */
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace skirmish::platform;
using skirmish::testing::TestRuntime;

namespace {

class Host : public Component {
public:
    std::vector<std::string> log;

    // With from = 3 it logs "tick 3", "tick 2" and "tick 1" a second apart, and "done" one second
    // after the last tick. With zero or less the loop is skipped and only "done" is logged.
    Sequence Countdown(int from) {
        for (int i = from; i > 0; --i) {
            log.push_back("tick " + std::to_string(i));
            co_await WaitSeconds{1.0f};
        }
        log.push_back("done");
    }
    Sequence FrameByFrame() {
        log.push_back("frame a");
        co_await WaitFrame{};
        log.push_back("frame b");
    }
};

struct SequenceTest : ::testing::Test {
    TestRuntime rt;
    // Initialised through rt, so it must stay declared after it.
    Host& host = rt->GetScene().CreateObject("Host").AddComponent<Host>();
};

TEST_F(SequenceTest, DelaysRepeatsAndConditionsFireOnTime) {
    int after = 0;
    int every = 0;
    bool flag = false;
    int until = 0;
    host.After(1.0f, [&] { ++after; });
    // The interval comes first and the delay before the first call second: 0.25, 0.75, 1.25 and so
    // on.
    host.Every(0.5f, 0.25f, [&] { ++every; });
    host.WaitUntil([&] { return flag; }, [&] { ++until; });
    rt.RunFor(0.9f, 0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(every, 2);  // at 0.25 and 0.75
    rt.RunFor(0.2f, 0.1f);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(until, 0);
    flag = true;
    rt.Run(2, 0.1f);
    EXPECT_EQ(until, 1);
    rt.RunFor(5.0f, 0.1f);
    EXPECT_EQ(after, 1);
    // About 6.3 s have passed, time for 13 calls; the bound of 11 leaves room for rounding to
    // whole frames.
    EXPECT_GE(every, 11);
}

TEST_F(SequenceTest, CoroutineRunsAtOnceToItsFirstWaitThenPerSecond) {
    host.StartSequence(host.Countdown(3));
    EXPECT_EQ(host.log, (std::vector<std::string>{"tick 3"}));
    // One frame more than a second, so rounding in the summed steps cannot hold back the tick.
    rt.RunFor(1.05f, 0.05f);
    EXPECT_EQ(host.log.back(), "tick 2");
    rt.RunFor(2.1f, 0.05f);
    EXPECT_EQ(host.log, (std::vector<std::string>{"tick 3", "tick 2", "tick 1", "done"}));
}

TEST_F(SequenceTest, WaitFrameResumesOnTheNextFrame) {
    host.StartSequence(host.FrameByFrame());
    EXPECT_EQ(host.log.size(), 1u);
    rt.Run(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"frame a", "frame b"}));
}

TEST(SequenceEnd, SequencesEndWithTheirComponent) {
    enum class Ending { Disabled, Deactivated, Destroyed, Stopped };
    const std::pair<Ending, const char*> cases[] = {{Ending::Disabled, "disabled"},
                                                    {Ending::Deactivated, "object deactivated"},
                                                    {Ending::Destroyed, "destroyed"},
                                                    {Ending::Stopped, "stopped"}};
    for (const auto& [ending, name] : cases) {
        TestRuntime rt;
        Host& host = rt->GetScene().CreateObject("Host").AddComponent<Host>();
        int fired = 0;
        SequenceHandle delayed = host.After(0.5f, [&] { ++fired; });
        host.Every(0.1f, 0.1f, [&] { ++fired; });
        host.StartSequence(host.Countdown(5));
        EXPECT_TRUE(delayed.Running()) << name;
        switch (ending) {
            case Ending::Disabled:
                host.SetEnabled(false);
                break;
            case Ending::Deactivated:
                host.Object().SetActive(false);
                break;
            case Ending::Destroyed:
                // Destruction waits for the end of the frame. The first frame lasts 0.05 s and the
                // repeat is due only after 0.1 s, so nothing can fire before the host is gone.
                rt->GetScene().Destroy(host.Object());
                break;
            case Ending::Stopped:
                host.StopAllSequences();
                break;
        }
        rt.RunFor(2.0f, 0.05f);
        EXPECT_EQ(fired, 0) << name;
        // In the destroyed case the host no longer exists, so only the handle is asked, and it
        // must answer without its component.
        EXPECT_FALSE(delayed.Running()) << name;
    }
}

TEST_F(SequenceTest, CancelledHandleNeverFires) {
    int fired = 0;
    SequenceHandle handle = host.After(0.1f, [&] { ++fired; });
    handle.Cancel();
    rt.RunFor(1.0f);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(handle.Running());
}

TEST(SequenceStart, ACreationHookMayStartASequence) {
    struct Early : Component {
        int fired = 0;
        void Awake() override {
            // Awake comes before OnEnable, so the sequence starts on a component that has not been
            // enabled yet. That must be accepted, unlike a start on one that was switched off.
            After(0.1f, [this] { ++fired; });
        }
    };
    TestRuntime rt;
    Early& early = rt->GetScene().CreateObject("Early").AddComponent<Early>();
    rt.RunFor(0.5f);
    EXPECT_EQ(early.fired, 1);
}

TEST_F(SequenceTest, NoSequenceStartsOnADisabledComponent) {
    host.SetEnabled(false);
    int fired = 0;
    // Even a delay of zero is refused: the handle that comes back is not running, and later frames
    // do not call the function.
    EXPECT_FALSE(host.After(0.0f, [&] { ++fired; }).Running());
    rt.Run(3);
    EXPECT_EQ(fired, 0);
}

}  // namespace
