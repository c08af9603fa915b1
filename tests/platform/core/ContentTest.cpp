/*
 * Runs the content loader on JSON files written to a temporary folder and checks the objects it
 * builds, the errors it reports and the state of the scene afterwards. A test writes its templates
 * and scenes with Template and SceneFile, then calls Start, which creates a runtime on that folder
 * with Mover registered as a component type. content() reaches the loader through that runtime, so
 * it may be called only after Start. Mover takes its fields from the JSON and notes in Awake
 * whether its reference was already resolved, which is how the tests see the order of the build.
 */
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace skirmish::platform;
using skirmish::testing::TempDir;
using skirmish::testing::TestRuntime;

namespace {

// Has one field for each kind of value the tests feed in: float, int, string, colour and object
// reference. The initial values are also the expected result when the JSON leaves a field out, as
// with lives = 3 in the first test.
class Mover : public Component {
public:
    float speed = 1.0f;
    int lives = 3;
    std::string label;
    glm::vec4 colour{1.0f};
    Handle<SceneObject> target;
    // Written only by Awake, so it stays false if references are resolved after Awake and not
    // before it.
    bool targetSeenInAwake = false;

    // The names given here are the keys allowed under "fields". A key that is not read here, such
    // as "sped", must be reported as an unknown field, so a new member needs its own Read call
    // before JSON can set it.
    void ReadFields(FieldReader& f) override {
        f.Read("speed", speed);
        f.Read("lives", lives);
        f.Read("label", label);
        f.Read("colour", colour);
        f.Read("target", target);
    }
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
};

// Handed to the runtime as a registrar. "Mover" can then be used as a "type" in JSON, while
// "Flyer", which is not registered, gives the unknown component type error.
void RegisterTestComponents(ComponentRegistry& registry) {
    registry.Register<Mover>("Mover");
}

// The folder is created first because an ofstream does not create directories. The stream is a
// temporary, so the file is flushed and closed before the call returns and can be read straight
// away.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

struct ContentTest : ::testing::Test {
    TempDir assets;
    // Null until Start runs. It is declared after assets, so the runtime is destroyed before the
    // folder object whose path it was given.
    std::unique_ptr<TestRuntime> rt;

    // Called by each test and not from the constructor, so that files can be put in place first. A
    // template written later still loads when it is first asked for, as "Typo" shows.
    void Start() {
        rt = std::make_unique<TestRuntime>(std::initializer_list<ComponentRegistrar>{&RegisterTestComponents},
                                           assets.Path());
    }
    // The name becomes the file name: "Gun" is written to templates/Gun.json, and "Gun" is what
    // Instantiate and a "template" key then take.
    void Template(const std::string& name, const std::string& json) {
        Write(assets.Path() / "templates" / (name + ".json"), json);
    }
    void SceneFile(const std::string& name, const std::string& json) {
        Write(assets.Path() / "scenes" / (name + ".json"), json);
    }
    // The extra dereference is needed because rt is a pointer to a TestRuntime, whose own arrow
    // operator leads on to the Runtime. So rt->Run drives frames, while (*rt)->GetScene asks the
    // runtime.
    ContentLoader& content() { return (*rt)->Content(); }
};

// The target "Head/Eyes" belongs to a component of the root but names a grandchild, so it can be
// resolved only once the objects below the root exist, and still has to be set before Awake.
TEST_F(ContentTest, TemplateBuildsHierarchyWithFieldsAndReferences) {
    Template("Soldier", R"({
        "name": "Soldier", "tag": "Player", "layer": "Player",
        "components": [{"type": "Mover", "fields": {"speed": 4.5, "label": "x", "colour": "#FF000080", "target": "Head/Eyes"}}],
        "children": [{"name": "Head", "position": [0, 1.7, 0], "children": [{"name": "Eyes"}]}]
    })");
    Start();
    // The pose given here goes to the root; children keep the local positions from the template
    // beneath it.
    auto made = content().Instantiate("Soldier", {10, 0, 0}, EulerToQuat({0, 90, 0}));
    ASSERT_TRUE(made) << made.Error().ToString();
    SceneObject& soldier = *made.Value();
    auto* mover = soldier.GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FLOAT_EQ(mover->speed, 4.5f);
    EXPECT_EQ(mover->lives, 3);  // absent field keeps its default
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(mover->colour.a, 128.0f / 255.0f, 1e-6);
    EXPECT_TRUE(mover->targetSeenInAwake);
    EXPECT_EQ(mover->target->Name(), "Eyes");
    EXPECT_EQ(soldier.Tag(), "Player");
    EXPECT_EQ(soldier.Layer(), 8);
    // Head is 1.7 up; the root turned 90 degrees to the right and moved to x = 10.
    const glm::vec3 head = soldier.GetTransform().Find("Head")->Position();
    // The offset (0, 1.7, 0) lies on the axis of the turn, so the rotation leaves it alone: (10,
    // 0, 0) + (0, 1.7, 0) = (10, 1.7, 0).
    EXPECT_NEAR(head.x, 10.0f, 1e-4);
    EXPECT_NEAR(head.y, 1.7f, 1e-4);
}

TEST_F(ContentTest, ErrorsNameTheFileThePathAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    };
    // Paths are JSON Pointers from the root of the file, with array elements given by index. A
    // slash inside a key is written as ~1, so the override key "Label/Deeper" is reported as
    // "Label~1Deeper". The path is compared whole, the message only as a fragment.
    const Case cases[] = {
        {R"({"components": [{"type": "Mover", "fields": {"speed": "fast"}}]})", "/components/0/fields/speed",
         "expected a number"},
        {R"({"components": [{"type": "Mover", "fields": {"lives": 2.5}}]})", "/components/0/fields/lives",
         "expected an integer"},
        {R"({"components": [{"type": "Mover", "fields": {"sped": 1}}]})", "/components/0/fields/sped",
         "unknown field"},
        {R"({"components": [{"type": "Flyer"}]})", "/components/0/type", "unknown component type \"Flyer\""},
        {R"({"layer": "Nowhere"})", "/layer", "unknown layer"},
        {R"({"children": [{"name": "A", "positon": [0, 0, 0]}]})", "/children/0/positon", "unknown key"},
        {R"({"components": [{"type": "Mover", "fields": {"target": "Missing"}}]})",
         "/components/0/fields/target", "names no object"},
        {R"({"position": [1, 2]})", "/position", "expected an array of 3 numbers"},
        // Overrides of a nested template.
        {R"({"template": "Button", "overrides": {"Lable": {"Mover": {}}}})", "/overrides/Lable",
         "no object \"Lable\""},
        {R"({"template": "Button", "overrides": {"Label": {"Mover": {"speed": 1}}}})",
         "/overrides/Label/Mover", "no component \"Mover\""},
        {R"({"template": "Button", "overrides": {".": {"Mover": 3}}})", "/overrides/./Mover",
         "expected the fields of a component"},
        {R"({"template": "Button", "overrides": ["Label"]})", "/overrides", "expected an object of paths"},
        {R"({"template": "Button", "overrides": {"Label/Deeper": {}}})", "/overrides/Label~1Deeper",
         "no object \"Deeper\""},
        {R"({"name": "Plain", "overrides": {}})", "/overrides", "only a template instance"},
    };
    // Button must itself be valid, because the override cases have to load it before their own
    // mistake can be found. Its Label carries no Mover, which is what makes an override of Label's
    // Mover an error.
    Template("Button",
             R"({"name": "Button", "components": [{"type": "Mover"}], "children": [{"name": "Label"}]})");
    int index = 0;
    // The number in the file name is the index of the case, so the loop after Start must reset
    // index and walk the cases in the same order.
    for (const auto& c : cases) Template("Broken" + std::to_string(index++), c.json);
    Template("NotJson", "{ this is not json");
    Start();
    index = 0;
    for (const auto& c : cases) {
        const std::string name = "Broken" + std::to_string(index++);
        auto made = content().Instantiate(name);
        // An assertion and not an expectation, because the lines below read Error(), which needs a
        // failed result.
        ASSERT_FALSE(made) << name;
        // Including ".json" in the search keeps Broken1 from matching Broken10.json.
        EXPECT_NE(made.Error().file.find(name + ".json"), std::string::npos) << made.Error().ToString();
        EXPECT_EQ(made.Error().jsonPath, c.path) << made.Error().ToString();
        EXPECT_NE(made.Error().message.find(c.message), std::string::npos) << made.Error().ToString();
    }
    // An overridden field is checked like one the template wrote.
    Template("Typo", R"({"template": "Button", "overrides": {".": {"Mover": {"sped": 1}}}})");
    auto typo = content().Instantiate("Typo");
    ASSERT_FALSE(typo);
    // The override key "." stands for the root of the used template. The bad field is reported
    // where it ends up in the template's component list, not under /overrides.
    EXPECT_EQ(typo.Error().jsonPath, "/components/0/fields/sped");
    auto broken = content().Instantiate("NotJson");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.Error().message, "not valid JSON");
    auto missing = content().Instantiate("Nobody");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().message, "file is missing or unreadable");
    // A failed build leaves nothing behind.
    EXPECT_EQ((*rt)->GetScene().ObjectCount(), 0u);
}

// A name is turned into a path below the assets folder, so a climb out of it must fail wherever it
// stands in the name. "a/../../b", for example, goes into a, back out, and then one level too far,
// which is the same as "../b".
TEST_F(ContentTest, NamesCannotLeaveTheAssetsFolder) {
    Start();
    for (const char* name : {"../secret", "a/../../b", "/etc/passwd", ""}) {
        auto made = content().Instantiate(name);
        EXPECT_FALSE(made) << name;
    }
    // LoadJson takes a file path with its extension, not a template name, and must keep to the
    // same limit.
    EXPECT_FALSE(content().LoadJson("../outside.json"));
}

TEST_F(ContentTest, NestedTemplatesAndSelfInclusion) {
    Template("Gun", R"({"name": "Gun", "components": [{"type": "Mover", "fields": {"target": "."}}]})");
    Template(
        "Holder",
        R"({"name": "Holder", "children": [{"template": "Gun", "name": "Rifle", "position": [0, 1, 0]}]})");
    // Expanding a template that contains itself would never end, so the loader has to notice the
    // repetition and return an error.
    Template("Loop", R"({"children": [{"template": "Loop"}]})");
    Start();
    auto holder = content().Instantiate("Holder");
    ASSERT_TRUE(holder) << holder.Error().ToString();
    // The "name" written beside "template" replaces the template's own name, so the child is found
    // as Rifle and not as Gun.
    Transform* rifle = holder.Value()->GetTransform().Find("Rifle");
    ASSERT_NE(rifle, nullptr);
    // A "." in Gun means the object that Gun was built as, even when it is nested; it must not
    // resolve to Holder, the root of the outer build.
    EXPECT_EQ(rifle->Object().GetComponent<Mover>()->target.Get(), &rifle->Object());
    auto loop = content().Instantiate("Loop");
    ASSERT_FALSE(loop);
    EXPECT_NE(loop.Error().message.find("includes itself"), std::string::npos);
}

// Overrides are layered over three levels and the outermost wins: the label under Plus starts as
// "OK" in Button, becomes "+" in Row and ends as "more" in Panel.
TEST_F(ContentTest, InstancesOverrideFieldsAndKeysInsideTheirTemplate) {
    Template("Button",
             R"({"name": "Button", "components": [{"type": "Mover", "fields": {"speed": 2, "lives": 5}}],
        "children": [{"name": "Label", "components": [{"type": "Mover", "fields": {"label": "OK"}}]}]})");
    // A template that sets a field of its nested button, and an outer instance that sets it again.
    Template("Row", R"({"name": "Row", "children": [
        {"template": "Button", "name": "Minus", "overrides": {"Label": {"Mover": {"label": "-"}}}},
        {"template": "Button", "name": "Plus", "overrides": {"Label": {"Mover": {"label": "+"}}}}]})");
    // Override paths use the names found in the template, even if the same block renames the
    // objects. "Plus/Label" still matches although Plus becomes More and Label becomes Caption.
    // One entry may mix component fields with object keys such as "active", "name" and "position".
    Template("Panel", R"({"name": "Panel", "children": [
        {"template": "Row", "name": "Players", "overrides": {
            ".": {"position": [0, 3, 0]},
            "Plus": {"Mover": {"speed": 7}, "active": false, "name": "More"},
            "Plus/Label": {"Mover": {"label": "more"}, "name": "Caption"}}}]})");
    Start();
    auto panel = content().Instantiate("Panel");
    ASSERT_TRUE(panel) << panel.Error().ToString();
    Transform& root = panel.Value()->GetTransform();
    // Gives null both for a path that finds nothing and for an object without a Mover, so a path
    // is asserted before its result is dereferenced.
    auto mover = [&](std::string_view path) {
        Transform* t = root.Find(path);
        return t ? t->Object().GetComponent<Mover>() : nullptr;
    };
    ASSERT_NE(mover("Players/Minus/Label"), nullptr);
    EXPECT_EQ(mover("Players/Minus/Label")->label, "-");
    ASSERT_NE(mover("Players/More/Caption"), nullptr);
    EXPECT_EQ(mover("Players/More/Caption")->label, "more");
    // The 7 comes from Panel. Minus below keeps Button's 2, since neither Row nor Panel sets a
    // speed for it.
    EXPECT_FLOAT_EQ(mover("Players/More")->speed, 7.0f);
    EXPECT_EQ(mover("Players/More")->lives, 5);  // fields not overridden keep the template's values
    EXPECT_FLOAT_EQ(mover("Players/Minus")->speed, 2.0f);
    // Transform::Find still reaches More although the override made it inactive.
    EXPECT_FALSE(root.Find("Players/More")->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(root.Find("Players")->LocalPosition().y, 3.0f);
    // The template itself is untouched for the next instance.
    auto plain = content().Instantiate("Button");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.Value()->GetTransform().Find("Label")->Object().GetComponent<Mover>()->label, "OK");
}

TEST_F(ContentTest, SceneLoadsReplaceTheSceneButKeepMarkedObjects) {
    SceneFile(
        "One",
        R"({"objects": [{"name": "Sky"}, {"name": "Board", "components": [{"type": "Mover", "fields": {"target": "Sky"}}]}]})");
    SceneFile("Two", R"({"objects": [{"name": "Ground"}]})");
    Start();
    ASSERT_TRUE(content().LoadScene("One"));
    EXPECT_EQ((*rt)->GetScene().Name(), "One");
    auto* board = (*rt)->GetScene().Find("Board");
    ASSERT_NE(board, nullptr);
    // In a scene file a reference may name another object of the scene, here one that stands
    // beside Board at the top level.
    EXPECT_EQ(board->GetComponent<Mover>()->target->Name(), "Sky");
    SceneObject& session = (*rt)->GetScene().CreateObject("Session");
    // Without this mark Session would be removed together with Sky and Board by the next load.
    session.SetKeepAcrossLoads(true);

    // The call itself changes nothing. After one frame the load reports 0.5 and the old scene is
    // still in place; the second frame puts in the new one.
    AsyncSceneLoad load = content().LoadSceneAsync("Two");
    EXPECT_FALSE(load.Done());
    rt->Run(1);
    EXPECT_FLOAT_EQ(load.Progress(), 0.5f);
    EXPECT_NE((*rt)->GetScene().Find("Sky"), nullptr);
    rt->Run(1);
    EXPECT_TRUE(load.Done());
    EXPECT_FALSE(load.Error().has_value());
    EXPECT_EQ((*rt)->GetScene().Find("Sky"), nullptr);
    EXPECT_NE((*rt)->GetScene().Find("Ground"), nullptr);
    EXPECT_NE((*rt)->GetScene().Find("Session"), nullptr);

    AsyncSceneLoad missing = content().LoadSceneAsync("Three");
    // The capture begins after the request, so the error it finds was logged by the frame that
    // follows. A missing file also ends the load in that one frame, not in two.
    LogCapture capture;
    rt->Run(1);
    EXPECT_TRUE(missing.Done());
    ASSERT_TRUE(missing.Error().has_value());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Scene \"Three\" could not be loaded"));
    EXPECT_NE((*rt)->GetScene().Find("Ground"), nullptr);  // a missing scene leaves the current one
}

// Four files that cannot be loaded are each tried in three ways, twelve rounds in all, on one
// scene that is never reset. Damage done in one round would therefore also show in the later ones.
TEST_F(ContentTest, AFailedSceneLoadLeavesTheOldSceneAsItWas) {
    SceneFile(
        "One",
        R"({"objects": [{"name": "Sky"}, {"name": "Board", "components": [{"type": "Mover", "fields": {"target": "Sky"}}]}]})");
    // Each fails only after some of its objects were built.
    SceneFile("BadType",
              R"({"objects": [{"name": "Ground"}, {"name": "Tree", "components": [{"type": "Flyer"}]}]})");
    SceneFile(
        "BadField",
        R"({"objects": [{"name": "Ground"}, {"components": [{"type": "Mover", "fields": {"lives": "x"}}]}]})");
    // The outgoing scene's objects are not there for the new one to point at.
    SceneFile(
        "OldReference",
        R"({"objects": [{"name": "Ground", "components": [{"type": "Mover", "fields": {"target": "Sky"}}]}]})");
    SceneFile("NotJson", "{ objects");
    SceneFile(
        "Kept",
        R"({"objects": [{"name": "Ground", "components": [{"type": "Mover", "fields": {"target": "Session"}}]}]})");
    Start();
    ASSERT_TRUE(content().LoadScene("One"));
    // Loading changes what the scene holds but not which Scene object it is, so this reference
    // stays usable through all the loads below.
    Scene& scene = (*rt)->GetScene();
    SceneObject& session = scene.CreateObject("Session");
    session.SetKeepAcrossLoads(true);
    // A handle empties when its object is destroyed, so it tells the original Board from a rebuilt
    // one with the same name.
    Handle<SceneObject> board(scene.Find("Board"));
    // Three objects: Sky, Board and Session. Leftovers of a partial build or a lost object would
    // change the count.
    const std::size_t objects = scene.ObjectCount();

    // The three entry points: LoadScene finishes within the call, LoadSceneAsync hands back an
    // object to ask, and RequestSceneLoad is carried out by a following frame and judged here by
    // the log and the scene.
    enum class Way { Now, OverFrames, Requested };
    for (const char* name : {"BadType", "BadField", "OldReference", "NotJson"}) {
        for (Way way : {Way::Now, Way::OverFrames, Way::Requested}) {
            SCOPED_TRACE(std::string(name) + " way " + std::to_string(static_cast<int>(way)));
            LogCapture capture;
            if (way == Way::Now) {
                EXPECT_FALSE(content().LoadScene(name));
            } else if (way == Way::OverFrames) {
                AsyncSceneLoad load = content().LoadSceneAsync(name);
                // One frame more than the two a successful load needs in the test above, so the
                // load must be over by now.
                rt->Run(3);
                EXPECT_TRUE(load.Done());
                EXPECT_TRUE(load.Error().has_value());
            } else {
                (*rt)->RequestSceneLoad(name);
                rt->Run(1);
            }
            EXPECT_TRUE(
                capture.Contains(LogLevel::Error, "Scene \"" + std::string(name) + "\" could not be loaded"));
            EXPECT_EQ(scene.Name(), "One");
            EXPECT_EQ(scene.ObjectCount(), objects);
            ASSERT_TRUE(board);
            EXPECT_EQ(board->GetComponent<Mover>()->target->Name(), "Sky");
            // Ground comes first in each file that parses, so finding it would mean that part of
            // the new scene had got in.
            EXPECT_EQ(scene.Find("Ground"), nullptr);
        }
    }
    // Objects kept across loads are part of the new scene's world.
    ASSERT_TRUE(content().LoadScene("Kept"));
    EXPECT_FALSE(board);
    // The session reference is still valid here only because its object was marked to be kept.
    EXPECT_EQ(scene.Find("Ground")->GetComponent<Mover>()->target.Get(), &session);
}

}  // namespace
