// Streams, the synchronised clock and ping over links with latency, jitter, loss and repeats.
#include "platform/core/Log.h"
#include "sim/SimFixtures.h"

#include <gtest/gtest.h>

namespace skirmish::sim {
namespace {

// One client to write and one to read; a test that needs more raises `clients` afterwards.
SimHarness::Options StreamOptions(platform::LinkConditions conditions) {
    SimHarness::Options options = SimOptions(2, conditions);
    return options;
}

// The jitter is as long as the 50 ms between two updates, so neighbours may overtake each other,
// while a fifth are lost and a fifth repeated.
TEST(StreamSim, CopiesApplyOnlyNewerUpdatesAtTheSendRate) {
    platform::LinkConditions rough;
    rough.latency = 0.03;
    rough.jitter = 0.05;
    rough.loss = 0.2;
    rough.duplicate = 0.2;
    SimHarness sim(StreamOptions(rough));
    sim.WriteTemplate("Counter", kCounterTemplate);
    ASSERT_TRUE(sim.AllInRoom());
    auto object = sim.With(0, [&] { return sim.Net(0).Instantiate("Counter", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = object->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(120);  // two seconds at 20 per second

    auto* owner = object->GetComponent<StreamCounter>();
    // `value` counts writes: 120 frames of 1/60 s at 20 per second make 40, with 2 to spare for
    // where the first and last fall.
    EXPECT_NEAR(owner->value, 40, 2) << "the owner writes at the default send rate";
    auto* copy = sim.Net(1).FindView(viewId)->Object().GetComponent<StreamCounter>();
    // A list with one entry or none would let the order check below pass without comparing
    // anything.
    ASSERT_GT(copy->seen.size(), 10u);
    EXPECT_LT(copy->seen.size(), static_cast<std::size_t>(owner->value))
        << "some updates were lost on the way";
    // Strictly rising numbers rule out both faults at once: a repeat would be equal to the one
    // before, a late arrival smaller.
    for (std::size_t i = 1; i < copy->sequences.size(); ++i) {
        EXPECT_GT(copy->sequences[i], copy->sequences[i - 1]) << "an old or repeated update was applied";
    }
    EXPECT_TRUE(owner->seen.empty()) << "the owner does not read its own stream";
}

// A reader must not hold the sequence numbers of two senders against each other. Client 2 is the
// one that looks, so it has to remain a reader when client 0, the room's creator, leaves and
// another client takes over.
TEST(StreamSim, ANewMasterStreamsRoomObjectsAtOnce) {
    SimHarness::Options options = StreamOptions({});
    options.clients = 3;
    SimHarness sim(options);
    sim.WriteTemplate("Counter", kCounterTemplate);
    ASSERT_TRUE(sim.AllInRoom());
    // The first master sends three times as often, so its sequence runs ahead of the next one's.
    sim.Net(0).SetSendRate(60);
    auto object =
        sim.With(0, [&] { return sim.Net(0).InstantiateRoomObject("Counter", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = object->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(120);
    sim.Net(0).LeaveRoom();
    // Lets the departure get through before the baseline is taken, so that what is counted next
    // comes from the new master.
    sim.Step(2);
    auto* copy = sim.Net(2).FindView(viewId)->Object().GetComponent<StreamCounter>();
    const std::size_t before = copy->seen.size();
    sim.Step(30);
    // Half a second at 20 per second gives 10 updates, less 2 for the handover. Compared with the
    // first master's numbers, which had two seconds at 60 per second to climb, the new ones would
    // look old and be dropped.
    EXPECT_GE(copy->seen.size(), before + 8) << "updates of the new master were taken for old ones";
}

TEST(StreamSim, TheClockAgreesAcrossClientsWithinTheLatency) {
    platform::LinkConditions slow;
    slow.latency = 0.05;
    slow.jitter = 0.01;
    SimHarness sim(StreamOptions(slow));
    ASSERT_TRUE(sim.AllInRoom());
    sim.Step(180);
    // Both clocks are read between the same two steps, so no simulated time passes and any
    // difference is real disagreement.
    const double a = sim.Net(0).ServerTime();
    const double b = sim.Net(1).ServerTime();
    EXPECT_NEAR(a, b, 0.02);
    // Two legs of 50 ms, plus up to a frame on each side before a packet is polled.
    EXPECT_GE(sim.Net(0).Ping(), 95);
    // Twice 50 ms and two frames of 16.7 ms make about 133 ms; the rest of the bound is for
    // jitter.
    EXPECT_LE(sim.Net(0).Ping(), 140);
}

TEST(StreamSim, EachUpdateTellsWhenItsSenderWroteIt) {
    platform::LinkConditions slow;
    slow.latency = 0.1;
    SimHarness sim(StreamOptions(slow));
    sim.WriteTemplate("Counter", kCounterTemplate);
    ASSERT_TRUE(sim.AllInRoom());
    // An age subtracts the sender's clock from the reader's, so any disagreement between the two
    // would show up in it.
    sim.Step(120);  // the clocks settle first
    auto object = sim.With(0, [&] { return sim.Net(0).Instantiate("Counter", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = object->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(60);
    const auto* copy = sim.Net(1).FindView(viewId)->Object().GetComponent<StreamCounter>();
    // One second of sending gives about 20 updates, of which the last four or so are still under
    // way.
    ASSERT_GT(copy->ages.size(), 10u);
    for (double age : copy->ages) {
        // Two legs of 100 ms through the relay, plus up to a frame on each side.
        EXPECT_GE(age, 0.18);
        // The expected span is 0.2 s to about 0.233 s; the bounds leave some 20 ms on either side
        // for clocks that differ slightly.
        EXPECT_LE(age, 0.26);
    }
}

TEST(StreamSim, ACopyWithOtherObserversDropsTheUpdateAndSaysWhichView) {
    SimHarness sim(StreamOptions({}));
    sim.WriteTemplate("Counter", kCounterTemplate);
    ASSERT_TRUE(sim.AllInRoom());
    auto object = sim.With(0, [&] { return sim.Net(0).Instantiate("Counter", {}, glm::quat(1, 0, 0, 0)); });
    const int viewId = object->GetComponent<platform::NetworkView>()->ViewID();
    sim.Step(3);
    auto* view = sim.Net(1).FindView(viewId);
    auto* copy = view->Object().GetComponent<StreamCounter>();
    bool extraRead = false;
    // Only the copy gets this second observer, so the owner goes on sending one part to a view
    // that now expects two.
    view->Observe(
        *copy, [] { return 0.0f; }, [&](float) { extraRead = true; });
    const std::size_t before = copy->seen.size();
    platform::LogCapture log;
    sim.Step(10);
    // The one part would have fitted the first reader, yet that reader gets nothing either: an
    // update is applied whole or not at all.
    EXPECT_EQ(copy->seen.size(), before);
    EXPECT_FALSE(extraRead);
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Warning,
                     fmt::format("Dropped a stream update of view {}: 1 parts for 2 readers", viewId)));
}

// All 30 calls leave in the same frame, and a jitter of 0.2 s is twelve frames long, so without
// ordering they would arrive shuffled.
TEST(StreamSim, ReliableTrafficKeepsItsOrderUnderJitter) {
    platform::LinkConditions jitter;
    jitter.jitter = 0.2;
    jitter.loss = 0.5;  // never applies to the reliable channel
    SimHarness sim(StreamOptions(jitter));
    ASSERT_TRUE(sim.AllInRoom());
    AddSceneView(sim.Runtime(0), 5);
    auto& target = AddSceneView(sim.Runtime(1), 5);
    sim.With(0, [&] {
        for (int i = 0; i < 30; ++i)
            sim.Net(0).FindView(5)->Rpc("Note", platform::RpcTarget::Others, {std::to_string(i)});
    });
    sim.Step(60);
    const auto texts = target.Object().GetComponent<CallRecorder>()->Texts("Note");
    // The count is checked first, since the loop below indexes up to 29.
    ASSERT_EQ(texts.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(texts[i], "\"" + std::to_string(i) + "\"");
}

TEST(StreamSim, UpdatesForAViewNeverInstantiatedHereAreCountedAndLogged) {
    SimHarness sim(StreamOptions({}));
    // A master client of another make streams scene view 5, which this scene does not have.
    auto other = sim.Network().Connect();
    using platform::wire::Msg;
    auto say = [&](Msg type, const platform::VariantArray& args) {
        other->Send(platform::wire::Encode(type, args), {});
    };
    say(Msg::Hello, {"1.0", "eu", "Other", "Other"});
    say(Msg::CreateRoom, {"Arena", platform::VariantMap{}});
    ASSERT_TRUE(sim.Connect(1, "Guest"));
    ASSERT_TRUE(sim.Join(1, "Arena"));
    platform::LogCapture log;
    // The outer array holds the parts, one per observer, and the inner one the values of that
    // part: here a single part with the value 7.
    const platform::VariantArray values{platform::Variant(platform::VariantArray{7})};
    for (int sequence = 1; sequence <= 5; ++sequence) {
        other->Send(platform::wire::Encode(Msg::Stream, {5, sequence, sequence * 50, values}),
                    platform::Channel::Unreliable);
    }
    // The counter has to reach all five although the log stops at three, so the two are checked
    // separately.
    ASSERT_TRUE(sim.StepUntil([&] { return sim.Net(1).DroppedStreams() == 5; }));
    EXPECT_EQ(log.Count("never instantiated here"), 3) << "the first few are logged, not every one";
    // An update for an unknown view is well formed, so it must not count as a bad packet.
    EXPECT_EQ(sim.Net(1).BadPackets(), 0u);
}

}  // namespace
}  // namespace skirmish::sim
