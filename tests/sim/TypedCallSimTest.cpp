// Calls and streams whose types come from their handlers: only exact fits reach them.
#include "sim/SimFixtures.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <tuple>

namespace skirmish::sim {
namespace {

using platform::RpcTarget;
using platform::Variant;
using platform::VariantArray;

// Answers a call with mixed argument types and streams a position with a speed.
class Damageable : public platform::Component {
public:
    // One call that got through. The sender comes from the call's RpcInfo, not from an argument
    // the caller could choose.
    struct Hit {
        float damage;
        std::string killer;
        int cause;
        platform::ActorNumber sender;
    };
    std::vector<Hit> hits;
    std::vector<std::pair<glm::vec3, float>> motion;
    glm::vec3 position{1, 2, 3};
    int lastTally = 0;

    void Awake() override {
        auto* view = Object().GetComponent<platform::NetworkView>();
        // The handler's parameters are the contract: a caller sends three arguments, float, string
        // and int, and the RpcInfo at the end is filled in on arrival. Changing a parameter type
        // here changes which calls are accepted.
        view->RegisterRpc(
            *this, "SyncDamage", platform::RpcSender::Anyone,
            [this](float damage, const std::string& killer, int cause, const platform::RpcInfo& info) {
                hits.push_back({damage, killer, cause, info.Sender});
            });
        // A handler with its own state keeps it from call to call.
        view->RegisterRpc(*this, "Tally", platform::RpcSender::Anyone,
                          [this, count = 0]() mutable { lastTally = ++count; });
        // The tuple travels as one part with two values, which the reader takes as two parameters,
        // so their types and order must agree on both sides.
        view->Observe(
            *this,
            [this] {
                return std::tuple{position, 4.5f};
            },
            [this](glm::vec3 at, float speed) { motion.emplace_back(at, speed); });
    }
};

void RegisterDamageable(platform::ComponentRegistry& registry) {
    registry.Register<Damageable>("Damageable");
}

class TypedCallSim : public ::testing::Test {
protected:
    // Options is static because it runs while the fixture is still being constructed.
    TypedCallSim() : sim(Options()) {}
    static SimHarness::Options Options() {
        SimHarness::Options options = SimOptions(3);
        options.registrars.push_back(&RegisterDamageable);
        return options;
    }
    // The template must be on disk before client 0 instantiates it, and the three frames at the
    // end let the copies appear on clients 1 and 2. The work is here and not in the constructor
    // because ASSERT_TRUE returns from the function it is in.
    void SetUp() override {
        sim.WriteTemplate(
            "Target", R"({"name": "T", "components": [{"type": "NetworkView"}, {"type": "Damageable"}]})");
        ASSERT_TRUE(sim.AllInRoom());
        object = sim.With(0, [&] { return sim.Net(0).Instantiate("Target", {}, glm::quat(1, 0, 0, 0)); });
        viewId = object->GetComponent<platform::NetworkView>()->ViewID();
        sim.Step(3);
    }
    // Works once SetUp has run. For client 0 it gives the original object, for the others their
    // copy.
    Damageable& CopyOn(std::size_t client) {
        return *sim.Net(client).FindView(viewId)->Object().GetComponent<Damageable>();
    }
    SimHarness sim;
    // Declared after `sim`, so it is destroyed before the simulation it points into.
    platform::Handle<platform::SceneObject> object;
    int viewId = 0;
};

TEST_F(TypedCallSim, OnlyArgumentsOfTheHandlersExactTypesArrive) {
    struct Case {
        const char* what;
        VariantArray args;
    };
    // Each case is wrong in one way. The first shows that nothing is converted: the int 20 is not
    // taken for the float 20.0f.
    const std::vector<Case> forged = {
        {"an int where the damage is a float", {20, "P3", 1}},
        {"one argument short", {20.0f, "P3"}},
        {"one argument too many", {20.0f, "P3", 1, 2}},
        {"arguments swapped", {"P3", 20.0f, 1}},
        {"nothing at all", {}},
    };
    platform::LogCapture log;
    sim.With(2, [&] {
        auto* view = sim.Net(2).FindView(viewId);
        for (const Case& c : forged) view->Rpc("SyncDamage", RpcTarget::Others, c.args);
        // The good call goes last, so a forged one that slipped through would come before it or
        // make the count more than one.
        view->Rpc("SyncDamage", RpcTarget::Others, {12.5f, "P3", 4});
    });
    sim.Step(3);
    for (std::size_t client : {0u, 1u}) {
        const auto& hits = CopyOn(client).hits;
        ASSERT_EQ(hits.size(), 1u) << "client " << client << " let a call of the wrong shape through";
        EXPECT_FLOAT_EQ(hits[0].damage, 12.5f);
        EXPECT_EQ(hits[0].killer, "P3");
        EXPECT_EQ(hits[0].cause, 4);
        EXPECT_EQ(hits[0].sender, sim.Net(2).LocalActor());
    }
    // Five forged calls, each dropped by two receivers, make ten lines; the good call must not add
    // one.
    EXPECT_EQ(log.Count("\"SyncDamage\""), 2 * static_cast<int>(forged.size()))
        << "one line per drop and client";
}

// `count` lives in the lambda that Awake registered, so every copy of the object has its own. Were
// the handler copied afresh for each call, client 0 would end at 1 and not at 3.
TEST_F(TypedCallSim, AHandlerKeepsItsStateBetweenCalls) {
    sim.With(1, [&] {
        for (int i = 0; i < 3; ++i) sim.Net(1).FindView(viewId)->Rpc("Tally", RpcTarget::Others, {});
    });
    sim.Step(3);
    EXPECT_EQ(CopyOn(0).lastTally, 3);
}

TEST_F(TypedCallSim, StreamValuesArriveTypedAndMisfitsAreDroppedWhole) {
    // Ten frames are a sixth of a second, time for about three updates at the default rate.
    sim.Step(10);
    Damageable& copy = CopyOn(1);
    ASSERT_FALSE(copy.motion.empty());
    EXPECT_EQ(copy.motion.back().first, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(copy.motion.back().second, 4.5f);

    // No step follows, so no real update can arrive and whatever turns up in `motion` must come
    // from the three reads below.
    copy.motion.clear();
    platform::LogCapture log;
    sim.With(1, [&] {
        auto* view = sim.Net(1).FindView(viewId);
        const platform::StreamInfo info{sim.Net(0).LocalActor(), 1000};
        // The position would fit, but the speed is the int 3, so the reader must not be called
        // even for the half that is right.
        view->ReadStream(VariantArray{Variant(VariantArray{glm::vec3(0), 3})}, info);  // int for the speed
        view->ReadStream(VariantArray{Variant(7)}, info);                              // not a part at all
        view->ReadStream(VariantArray{}, info);                                        // no part
    });
    EXPECT_TRUE(copy.motion.empty());
    EXPECT_EQ(log.Count(fmt::format("stream update of view {}", viewId)), 3);
}

}  // namespace
}  // namespace skirmish::sim
