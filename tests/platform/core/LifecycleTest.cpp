/*
 * Checks when a component's hooks run: on creation, through a frame, on disabling, on activation
 * of a parent and on destruction. Recorder writes each hook to the log of the running fixture,
 * which it reaches through the global g_log, and can then carry out an action of the test from
 * inside that hook. The tests advance frames by hand and compare the log with the expected order.
 * Many frames last only 0.001 s, too short to fill a fixed step, which keeps FixedUpdate out of
 * the expected lists.
 */
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace skirmish::platform;
using skirmish::testing::TestRuntime;

namespace {

// A global, because AddComponent runs Awake and OnEnable before the test gets hold of the
// component and could give it a log. Null outside a LifecycleTest, and Note then records nothing.
std::vector<std::string>* g_log = nullptr;

// Records every hook it receives, and can run an action inside any of them.
class Recorder : public Component {
public:
    std::string label = "r";
    // Usually set after AddComponent, so on an active object Awake and OnEnable have already
    // passed without it.
    std::function<void(Recorder&, const std::string&)> onHook;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }

private:
    void Note(const std::string& hook) {
        // The entry is written before the action runs, so whatever the action causes, such as
        // b.OnDisable, follows the hook that caused it.
        if (g_log) g_log->push_back(label + "." + hook);
        if (onHook) onHook(*this, hook);
    }
};

class Quiet : public Component {};

struct LifecycleTest : ::testing::Test {
    std::vector<std::string> log;
    TestRuntime rt;
    LifecycleTest() { g_log = &log; }
    // This body runs before the members are destroyed, so hooks called while rt is torn down find
    // a null g_log and leave the log alone.
    ~LifecycleTest() override { g_log = nullptr; }
    Scene& scene() { return rt->GetScene(); }
};

TEST_F(LifecycleTest, HooksRunInEngineOrderAcrossAFrame) {
    SceneObject& object = scene().CreateObject("A");
    object.AddComponent<Recorder>();
    // One frame of 0.02 s holds exactly one fixed step, so FixedUpdate appears once, ahead of
    // Update.
    rt.Run(1, 0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.FixedUpdate", "r.Update",
                                             "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DisableAndDestroyInsideCallbacks) {
    SceneObject& a = scene().CreateObject("A");
    SceneObject& b = scene().CreateObject("B");
    auto& ra = a.AddComponent<Recorder>();
    ra.label = "a";
    auto& rb = b.AddComponent<Recorder>();
    rb.label = "b";
    // Gets Awake, OnEnable and Start out of the way, so that after the clear the log holds only
    // what the test brings about.
    rt.Run(1, 0.001f);
    log.clear();

    // a disables b during its update: b is not updated this frame and gets OnDisable at once.
    ra.onHook = [&](Recorder&, const std::string& hook) {
        // The object a was created first and updates first, so b's own Update is still to come
        // when it is disabled here.
        if (hook == "Update") rb.SetEnabled(false);
    };
    rt.Run(1, 0.001f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "b.OnDisable", "a.LateUpdate"}));

    // Destroying is deferred to the end of the frame; handles read as none afterwards.
    log.clear();
    Handle<SceneObject> handleB(&b);
    Handle<Component> handleRb(&rb);
    ra.onHook = [&](Recorder&, const std::string& hook) {
        if (hook == "Update") scene().Destroy(b);
    };
    rt.Run(1, 0.001f);
    // The component on b is still disabled from the first half, so its destruction logs OnDestroy
    // without a second OnDisable.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "b.OnDestroy"}));
    EXPECT_FALSE(handleB);
    EXPECT_FALSE(handleRb);
    EXPECT_TRUE(handleB == nullptr);
}

TEST_F(LifecycleTest, InactiveParentDefersCreationUntilActivated) {
    SceneObject& parent = scene().CreateObject("Parent");
    parent.SetActive(false);
    SceneObject& child = scene().CreateObject("Child", &parent.GetTransform());
    child.AddComponent<Recorder>();
    rt.Run(1);
    EXPECT_TRUE(log.empty());
    parent.SetActive(true);
    // Activating the parent runs Awake and OnEnable within the call; Start waits for the next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    rt.Run(1, 0.001f);
    // Only Start and the last entry are checked, so a FixedUpdate in this frame would not matter.
    EXPECT_EQ(log.back(), "r.LateUpdate");
    EXPECT_EQ(log[2], "r.Start");
    log.clear();
    parent.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // ActiveSelf is the child's own flag and does not change with the parent; ActiveInHierarchy
    // also depends on the ancestors.
    EXPECT_TRUE(child.ActiveSelf());
}

TEST_F(LifecycleTest, StartWaitsUntilTheComponentIsFirstEnabled) {
    SceneObject& object = scene().CreateObject("A");
    auto& r = object.AddComponent<Recorder>();
    r.SetEnabled(false);
    rt.Run(2, 0.001f);
    EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    log.clear();
    r.SetEnabled(true);
    rt.Run(1, 0.001f);
    // Start was still pending from before and runs now, after the second OnEnable. Awake is not
    // repeated.
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenOnce) {
    SceneObject& parent = scene().CreateObject("Parent");
    SceneObject& child = scene().CreateObject("Child", &parent.GetTransform());
    parent.AddComponent<Recorder>().label = "p";
    child.AddComponent<Recorder>().label = "c";
    rt.Run(1, 0.001f);
    log.clear();
    // The child is marked twice, by itself and through its parent, and must still receive
    // OnDestroy once: two objects, two entries.
    scene().Destroy(child);
    scene().Destroy(parent);
    rt.Run(1, 0.001f);
    int destroys = 0;
    for (const auto& line : log) destroys += line.ends_with("OnDestroy");
    EXPECT_EQ(destroys, 2);
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ComponentsWithoutFrameHooksJoinNoPass) {
    EXPECT_EQ(TypeInfoOf<Quiet>().engineHooks, 0u);
    // Only the three frame hooks have a bit here. Awake, Start and the others that Recorder
    // overrides add nothing to the value.
    EXPECT_EQ(TypeInfoOf<Recorder>().engineHooks, kHookUpdate | kHookFixedUpdate | kHookLateUpdate);
    EXPECT_EQ(TypeInfoOf<Recorder>().name, "Recorder");
}

TEST_F(LifecycleTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
    SceneObject& a = scene().CreateObject("A");
    auto& r = a.AddComponent<Recorder>();
    rt.Run(1, 0.001f);
    log.clear();
    r.onHook = [](Recorder&, const std::string& hook) {
        if (hook == "Update") throw std::runtime_error("boom");
    };
    LogCapture capture;
    rt.Run(1, 0.001f);
    // The message names the hook, the type, the object and the text of the exception. LateUpdate
    // of the same component still follows in that frame.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Update of Recorder on \"A\" failed: boom"));
    EXPECT_EQ(log.back(), "r.LateUpdate");
}

TEST_F(LifecycleTest, FindsByNameTagPathAndType) {
    SceneObject& root = scene().CreateObject("Canvas");
    SceneObject& text = scene().CreateObject("Time", &root.GetTransform());
    text.SetTag("HUD");
    text.AddComponent<Quiet>();
    SceneObject& hidden = scene().CreateObject("Hidden");
    hidden.AddComponent<Quiet>();
    hidden.SetActive(false);

    EXPECT_EQ(scene().Find("Time"), &text);
    EXPECT_EQ(scene().Find("Canvas/Time"), &text);
    EXPECT_EQ(scene().Find("Hidden"), nullptr);
    EXPECT_EQ(scene().FindIncludingInactive("Hidden"), &hidden);
    EXPECT_EQ(scene().FindWithTag("HUD"), &text);
    // Time holds the only active Quiet. Passing true also counts the one on Hidden, which makes 2.
    EXPECT_EQ(scene().FindObjectsOfType<Quiet>().size(), 1u);
    EXPECT_EQ(scene().FindObjectsOfType<Quiet>(true).size(), 2u);
    EXPECT_EQ(root.GetTransform().Child(0), &text.GetTransform());
    EXPECT_EQ(&text.GetTransform().Root(), &root.GetTransform());
}

}  // namespace
