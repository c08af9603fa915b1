/*
 * Gives tests two components to watch traffic with, and the means to get them into a scene. Both
 * hook into the NetworkView of their own object in Awake: CallRecorder answers three calls and
 * appends each to a list, StreamCounter writes a number per update and logs what arrives.
 * SimOptions passes their registration to the harness, after which objects come either from the
 * two templates or, without a template, from AddSceneView. The view has to be on the object before
 * the component wakes.
 */
#pragma once
// Small pieces the multi-client tests share: a component that records the calls it answers,
// and a scene object with a fixed view id.
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkView.h"
#include "sim/SimHarness.h"

#include <string>
#include <vector>

namespace skirmish::sim {

class CallRecorder : public platform::Component {
public:
    struct Call {
        std::string name;
        std::string text;
        platform::ActorNumber sender;
    };
    std::vector<Call> calls;

    void Awake() override {
        auto* view = Object().GetComponent<platform::NetworkView>();
        // Without a view there is nothing to register with, and the recorder just stays empty.
        if (!view) return;
        using platform::RpcInfo;
        using platform::RpcSender;
        view->RegisterRpc(
            *this, "Note", RpcSender::Anyone,
            [this](const std::string& text, const RpcInfo& info) { Record("Note", text, info); });
        view->RegisterRpc(*this, "MasterOnly", RpcSender::MasterClient,
                          [this](int value, const RpcInfo& info) { Record("MasterOnly", value, info); });
        view->RegisterRpc(*this, "OwnerOnly", RpcSender::Owner,
                          [this](int value, const RpcInfo& info) { Record("OwnerOnly", value, info); });
    }
    // Stores the text form of the value, which for a string includes the quotes: a "Note" sent
    // with 7 as a string is kept as "\"7\"". Expected texts must be quoted too.
    void Record(std::string name, const platform::Variant& value, const platform::RpcInfo& info) {
        calls.push_back({std::move(name), value.ToString(), info.Sender});
    }
    std::vector<std::string> Texts(const std::string& name) const {
        std::vector<std::string> out;
        for (const Call& c : calls) {
            if (c.name == name) out.push_back(c.text);
        }
        return out;
    }
};

// Streams a counter from the owner; copies keep what they read.
class StreamCounter : public platform::Component {
public:
    int value = 0;
    std::vector<int> seen;
    std::vector<int> sequences;
    std::vector<double> ages;  // synchronised time between writing and reading an update
    void Awake() override {
        auto* view = Object().GetComponent<platform::NetworkView>();
        // Each write adds one first, so on the writer `value` equals the number of updates
        // written. Reading leaves `value` alone, so a client that takes over the stream goes on
        // from its own count.
        view->Observe(
            *this, [this] { return ++value; },
            [this](int counted, const platform::StreamInfo& info) {
                seen.push_back(counted);
                sequences.push_back(info.Sequence);
                ages.push_back(GetRuntime().System<platform::NetworkClient>().ServerTime() - info.SentTime);
            });
    }
};

inline void RegisterSimComponents(platform::ComponentRegistry& registry) {
    registry.Register<CallRecorder>("CallRecorder");
    registry.Register<StreamCounter>("Counter");
}

inline SimHarness::Options SimOptions(int clients, platform::LinkConditions conditions = {}) {
    SimHarness::Options options;
    options.clients = clients;
    options.conditions = conditions;
    // The harness appends the platform's own network components to this list; a test may push more
    // registrars before it builds the harness.
    options.registrars = {&RegisterSimComponents};
    return options;
}

inline constexpr const char* kBoxTemplate =
    R"({"name": "Box", "components": [{"type": "NetworkView"}, {"type": "CallRecorder"}]})";
inline constexpr const char* kCounterTemplate =
    R"({"name": "C", "components": [{"type": "NetworkView"}, {"type": "Counter"}]})";

// A scene object with a fixed view id, as a match scene places its game manager.
inline platform::NetworkView& AddSceneView(platform::Runtime& runtime, int viewId) {
    platform::RuntimeScope scope(runtime);
    platform::Scene::BuildScope build(runtime.GetScene());
    platform::SceneObject& object = runtime.GetScene().CreateObject("Manager");
    auto& view = object.AddComponent<platform::NetworkView>();
    // Each client needs its own object with the same id for a call to find its counterpart.
    view.Setup(viewId, 0, false, "", 0, {});
    object.AddComponent<CallRecorder>();
    return view;
}

inline CallRecorder* RecorderOf(platform::NetworkClient& net, int viewId) {
    platform::NetworkView* view = net.FindView(viewId);
    return view ? view->Object().GetComponent<CallRecorder>() : nullptr;
}

}  // namespace skirmish::sim
