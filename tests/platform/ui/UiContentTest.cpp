/*
 * Exercises the path from JSON template to working widgets. The fixture writes two templates into
 * a temporary assets folder and starts a runtime on it; tests then instantiate them by name and
 * look at components, layout, list rows and taps. Bad input is covered as well: a missing row
 * template must be logged and leave the list usable, and a bad field must be reported with its
 * exact place in the JSON.
 */
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace skirmish::platform;
using skirmish::testing::TempDir;
using skirmish::testing::TestRuntime;

namespace {

constexpr glm::vec2 kScreen{1280.0f, 720.0f};

// The row fixes just its height, 30, and leaves its width to the list. The button hangs on the
// middle of the right edge, 40x20, so it keeps its place at any row width.
const char* kRowTemplate = R"({
    "name": "Row",
    "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [0, 30]}},
        {"type": "Image", "fields": {"color": "#00000080"}}
    ],
    "children": [
        {"name": "NameText", "components": [
            {"type": "UiRect", "fields": {"stretch": true}},
            {"type": "Text", "fields": {"text": "<b>Guest</b>", "fontSize": 18, "alignment": "MiddleLeft"}}
        ]},
        {"name": "KickButton", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [40, 20]}},
            {"type": "Image"},
            {"type": "Button"}
        ]}
    ]
})";

// References between widgets are paths from the template's root, such as "Modes" or
// "Region/Caption". Three values lie outside their limits, so that loading has something to clamp:
// the slider's 0.9 against a maximum of 0.3, a nine-character name against a limit of 5, and a
// fill of 1.5.
const char* kSettingsTemplate = R"({
    "name": "Settings",
    "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortOrder": 3}},
        {"type": "OpacityGroup", "fields": {"alpha": 0.5, "blocksPointer": true}}
    ],
    "children": [
        {"name": "Modes", "components": [{"type": "UiRect"}, {"type": "ToggleGroup"}]},
        {"name": "FFA", "components": [
            {"type": "UiRect", "fields": {"anchoredPosition": [-100, 0]}},
            {"type": "Toggle", "fields": {"isOn": true, "group": "Modes"}}
        ]},
        {"name": "TDM", "components": [
            {"type": "UiRect", "fields": {"anchoredPosition": [100, 0]}},
            {"type": "Toggle", "fields": {"group": "Modes"}}
        ]},
        {"name": "Volume", "components": [
            {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [-100, 40]}},
            {"type": "Slider", "fields": {"minValue": 0, "maxValue": 0.3, "value": 0.9}}
        ]},
        {"name": "Region", "components": [
            {"type": "UiRect"},
            {"type": "Dropdown", "fields": {"options": ["EU", "US", "ASIA"], "value": 1, "captionText": "Region/Caption"}}
        ], "children": [{"name": "Caption", "components": [{"type": "Text"}]}]},
        {"name": "Name", "components": [
            {"type": "UiRect"},
            {"type": "InputField", "fields": {"characterLimit": 5, "text": "Guest1234", "contentType": "Standard"}}
        ]},
        {"name": "Health", "components": [
            {"type": "UiRect"},
            {"type": "Image", "fields": {"fillMethod": "Horizontal", "fillAmount": 1.5, "sprite": "bar"}}
        ]},
        {"name": "Rooms", "components": [
            {"type": "UiRect", "fields": {"stretch": true}},
            {"type": "ListContainer", "fields": {"rowTemplate": "Row", "spacing": 2}}
        ]}
    ]
})";

void Write(const std::filesystem::path& file, const std::string& text) {
    // An ofstream does not create folders, so they have to exist first. The temporary stream
    // closes at the end of its statement, which puts the text on disk before the caller goes on.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The folder is declared before the runtime, so it is destroyed after it and outlives everything
// that may read from it.
struct UiContentTest : ::testing::Test {
    TempDir assets;
    std::unique_ptr<TestRuntime> rt;

    void SetUp() override {
        // Both files are written before the runtime is constructed, so the order holds however
        // early the content is read.
        Write(assets.Path() / "templates" / "Row.json", kRowTemplate);
        Write(assets.Path() / "templates" / "Settings.json", kSettingsTemplate);
        rt = std::make_unique<TestRuntime>(std::initializer_list<ComponentRegistrar>{&RegisterUiComponents},
                                           assets.Path());
    }
    // The name is the template's file name without ".json". The scene owns the object, so the
    // reference holds as long as the object stays in the scene and the runtime lives.
    SceneObject& Build(const std::string& name) {
        auto built = (*rt)->Content().Instantiate(name);
        EXPECT_TRUE(built) << built.Error().ToString();
        return *built.Value();
    }
    // The path starts below root, with slashes between levels, and must lead to an object that
    // holds a T.
    template <typename T>
    T& Get(SceneObject& root, const std::string& path) {
        Transform* found = root.GetTransform().Find(path);
        EXPECT_TRUE(found) << path;
        T* component = found->Object().GetComponent<T>();
        EXPECT_TRUE(component) << path;
        return *component;
    }
};

TEST_F(UiContentTest, WidgetsReadTheirFieldsFromATemplate) {
    SceneObject& root = Build("Settings");
    EXPECT_EQ(root.GetComponent<Canvas>()->sortOrder, 3);
    // The root carries the group itself, so an object's own group counts towards its effective
    // alpha.
    EXPECT_FLOAT_EQ(EffectiveAlpha(root), 0.5f);

    auto& group = Get<ToggleGroup>(root, "Modes");
    EXPECT_EQ(group.ActiveToggle(), &Get<Toggle>(root, "FFA")) << "toggles joined the group named by path";
    // Turning TDM on has to switch FFA off, which works only if both toggles joined the same
    // group.
    Get<Toggle>(root, "TDM").SetIsOn(true);
    EXPECT_FALSE(Get<Toggle>(root, "FFA").IsOn());

    EXPECT_FLOAT_EQ(Get<Slider>(root, "Volume").Value(), 0.3f) << "read values are clamped too";
    EXPECT_EQ(Get<Dropdown>(root, "Region").Value(), 1);
    EXPECT_EQ(Get<Text>(root, "Region/Caption").GetText(), "US")
        << "the caption shows the choice from the start";
    EXPECT_EQ(Get<InputField>(root, "Name").GetText(), "Guest");
    EXPECT_FLOAT_EQ(Get<Image>(root, "Health").FillAmount(), 1.0f);
    EXPECT_EQ(Get<Image>(root, "Health").fillMethod, ImageFillMethod::Horizontal);

    auto rect = ScreenRectOf(root.GetTransform().Find("Volume")->Object(), kScreen);
    ASSERT_TRUE(rect);
    // The anchors span the full width at the bottom, and sizeDelta takes 100 off the 1280. The
    // centred pivot splits that into 50 on either side, hence 50 to 1230.
    EXPECT_EQ(*rect, (ScreenRect{{50, 0}, {1230, 40}}));
}

TEST_F(UiContentTest, ListBuildsRowsFromItsTemplateAndClearsThem) {
    SceneObject& root = Build("Settings");
    auto& list = Get<ListContainer>(root, "Rooms");
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
        // Without an argument the list uses its rowTemplate field, here "Row".
        auto row = list.AddRow();
        ASSERT_TRUE(row) << row.Error().ToString();
        row.Value()->GetTransform().Find("NameText")->Object().GetComponent<Text>()->SetText(name);
    }
    ASSERT_EQ(list.RowCount(), 3u);
    EXPECT_EQ(list.Rows()[1]->GetTransform().Parent(), &list.GetTransform());
    EXPECT_EQ(list.Rows()[0]->GetTransform().Find("NameText")->Object().GetComponent<Text>()->PlainText(),
              "Alpha");

    // Rows stack from the top of the list, 30 high with 2 between them.
    auto second = ScreenRectOf(*list.Rows()[1], kScreen);
    ASSERT_TRUE(second);
    // The first row fills 690 to 720, the gap ends at 688, and the second row reaches down to 658.
    // The list is stretched over the canvas, so rows are 1280 wide.
    EXPECT_EQ(*second, (ScreenRect{{0, 720 - 62}, {1280, 720 - 32}}));

    // The row's button works through fingers (the settings canvas lets the taps reach it).
    int kicks = 0;
    list.Rows()[0]
        ->GetTransform()
        .Find("KickButton")
        ->Object()
        .GetComponent<Button>()
        ->onClick.Subscribe([&] { ++kicks; });
    UiInput& input = UiInput::Of(**rt);
    // (1260, 705) is the centre of the first row's button: 20 in from the right edge and 15 below
    // the top.
    input.FingerDown(0, {1260, 705}, kScreen);
    input.FingerUp(0, {1260, 705}, kScreen);
    EXPECT_EQ(kicks, 1);

    list.Clear();
    EXPECT_EQ(list.RowCount(), 0u);
    // Clear() empties the row list at once, but the objects leave the scene when the next frame
    // runs. The count is therefore taken after Clear() and still includes them; one frame later it
    // is lower by 3 rows of 3 objects.
    const std::size_t before = (*rt)->GetScene().ObjectCount();
    rt->Run(1);
    EXPECT_EQ((*rt)->GetScene().ObjectCount(), before - 3 * 3) << "each row and its two children are gone";
}

TEST_F(UiContentTest, ListReportsAMissingTemplateAndStaysUsable) {
    SceneObject& root = Build("Settings");
    auto& list = Get<ListContainer>(root, "Rooms");
    LogCapture log;
    // The expected error is kept off the console while LogCapture still records it. Output is
    // switched on again straight after the call, so that later messages are not lost.
    SetConsoleLogEnabled(false);
    auto missing = list.AddRow("NoSuchRow");
    SetConsoleLogEnabled(true);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not add a row"));
    EXPECT_EQ(list.RowCount(), 0u);
    // The failed call must not have replaced the list's own template name or left a half-built row
    // behind.
    EXPECT_TRUE(list.AddRow());
}

// The `fields` text is raw JSON that is pasted into a node, and expectedPath is a JSON pointer
// into that node. Each case has one component, so the index in the path is 0.
struct BadField {
    const char* name;
    const char* component;
    const char* fields;
    const char* expectedPath;
};

// Takes the runtime and folder from UiContentTest and adds the parameter through
// WithParamInterface. TestWithParam would bring in a second ::testing::Test base.
class UiBadFields : public UiContentTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(UiBadFields, AreReportedWithTheirPath) {
    const BadField& c = GetParam();
    // For FillNotANumber this yields {"components": [{"type": "Image", "fields": {"fillAmount":
    // "full"}}]}.
    const nlohmann::json node = nlohmann::json::parse(std::string(R"({"components": [{"type": ")") +
                                                      c.component + R"(", "fields": )" + c.fields + "}]}");
    auto built = (*rt)->Content().InstantiateJson(node, "inline");
    ASSERT_FALSE(built) << c.name;
    EXPECT_EQ(built.Error().jsonPath, c.expectedPath) << built.Error().ToString();
}

// An unknown field name is an error too, reported under the misspelled name itself. In
// CaptionNotAText the node holds a Dropdown and no Text, so the caption reference can't be
// satisfied and the field that holds it is blamed.
INSTANTIATE_TEST_SUITE_P(
    Fields, UiBadFields,
    ::testing::Values(
        BadField{"FillNotANumber", "Image", R"({"fillAmount": "full"})", "/components/0/fields/fillAmount"},
        BadField{"UnknownFillMethod", "Image", R"({"fillMethod": "Diagonal"})",
                 "/components/0/fields/fillMethod"},
        BadField{"UnknownAlignment", "Text", R"({"alignment": "Middle"})", "/components/0/fields/alignment"},
        BadField{"FontSizeZero", "Text", R"({"fontSize": 0})", "/components/0/fields/fontSize"},
        BadField{"NegativeLimit", "InputField", R"({"characterLimit": -1})",
                 "/components/0/fields/characterLimit"},
        BadField{"ZeroReference", "Canvas", R"({"referenceResolution": [0, 720]})",
                 "/components/0/fields/referenceResolution"},
        BadField{"MisspelledField", "Slider", R"({"maxValu": 3})", "/components/0/fields/maxValu"},
        BadField{"CaptionNotAText", "Dropdown", R"({"captionText": "."})",
                 "/components/0/fields/captionText"}),
    [](const ::testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

}  // namespace
