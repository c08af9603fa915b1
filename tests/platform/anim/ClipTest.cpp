/*
 * Checks the animation data in three ways: clips sampled at chosen times, the place in the JSON
 * that a failed parse reports, and the controllers that ship with the game. The sampling tests
 * build clips from JSON text through the fixture's Clip helper, then read a track directly with
 * Sample. The parse tests call the static Parse functions on in-memory JSON and compare the
 * error's path with the offending element. The last test goes through AnimationSystem on the
 * fixture's runtime, so it needs the real content and fails when a state name used here is missing
 * there.
 */
#include "AnimFixture.h"

#include "platform/core/Content.h"

using namespace skirmish::platform;
using skirmish::testing::AnimTest;
using skirmish::testing::Yaw;

namespace {

// The three channels have different key times on purpose. Scale has no key before 0.5 or after
// 1.5, so it must hold its end values there while position and rotation still move.
TEST_F(AnimTest, ClipsSampleBetweenKeysAndHoldOrWrapAtTheEnds) {
    // This text is a printf format: the %s takes the loop flag, and a literal percent sign would
    // have to be doubled. A rotation key holds either three Euler angles in degrees or a
    // four-number quaternion, here the identity, so yaw returns to 0 at time 2.
    const char* json = R"({"length": 2, "loop": %s, "bones": {"Bone": {
        "position": [[0, [0, 0, 0]], [1, [2, 4, 0]], [2, [2, 4, 0]]],
        "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]], [2, [0, 0, 0, 1]]],
        "scale": [[0.5, [1, 1, 1]], [1.5, [3, 1, 1]]]}}})";
    // snprintf cuts off text that does not fit, which would leave broken JSON, so the buffer must
    // stay larger than the filled-in clip.
    char buffer[512];
    struct Case {
        bool loop;
        float time, yaw, x, scaleX;
    };
    // At 0.25 the clip is a quarter of the way from the first key to the second: yaw 90 / 4 = 22.5
    // and x 2 / 4 = 0.5. At 1.0 scale is halfway between its keys, so 2. Without looping, 9 holds
    // the end and -1 the start. With looping over length 2, 2.5 becomes 0.5 and -0.5 becomes 1.5.
    for (const Case& c : {Case{false, 0.25f, 22.5f, 0.5f, 1.0f}, Case{false, 0.5f, 45.0f, 1.0f, 1.0f},
                          Case{false, 1.0f, 90.0f, 2.0f, 2.0f}, Case{false, 1.5f, 45.0f, 2.0f, 3.0f},
                          Case{false, 9.0f, 0.0f, 2.0f, 3.0f}, Case{false, -1.0f, 0.0f, 0.0f, 1.0f},
                          Case{true, 2.5f, 45.0f, 1.0f, 1.0f}, Case{true, -0.5f, 45.0f, 2.0f, 3.0f}}) {
        std::snprintf(buffer, sizeof buffer, json, c.loop ? "true" : "false");
        auto clip = Clip("c", buffer);
        const BoneSample s = clip->Sample(clip->tracks.at(0), c.time);
        ASSERT_TRUE(s.hasPosition && s.hasRotation && s.hasScale);
        EXPECT_NEAR(Yaw(s.rotation), c.yaw, 0.01f) << "time " << c.time << (c.loop ? " looping" : "");
        EXPECT_NEAR(s.position.x, c.x, 1e-4f) << "time " << c.time;
        // The position keys keep y at twice x, so one expected number covers both axes.
        EXPECT_NEAR(s.position.y, c.x * 2.0f, 1e-4f) << "time " << c.time;
        EXPECT_NEAR(s.scale.x, c.scaleX, 1e-4f) << "time " << c.time;
    }
}

TEST_F(AnimTest, RotationKeysTakeTheShortWayRound) {
    // 170 to -170 degrees is a 20 degree turn, not 340.
    auto clip =
        Clip("c", R"({"length": 1, "bones": {"Bone": {"rotation": [[0, [0, 170, 0]], [1, [0, -170, 0]]]}}})");
    // Halfway along the short turn is 180, while the long way would pass through 0. The absolute
    // value is taken because 180 and -180 are the same heading.
    EXPECT_NEAR(std::abs(Yaw(clip->Sample(clip->tracks[0], 0.5f).rotation)), 180.0f, 0.01f);
}

// Each case has one fault, and the expected path is a JSON pointer to it. Key paths end in two
// indexes: the key's place in the list, then 0 for its time or 1 for its value.
TEST(AnimationClipParse, BrokenClipsNameTheirFault) {
    struct Case {
        const char* json;
        const char* path;
    };
    // A key at 0.2 after one at 0.5 is out of order, so the later key's time is blamed:
    // rotation/1/0. A key or event time beyond the length is an error too. An event without a
    // function is reported at the event itself, and unknown fields such as speed are refused.
    for (const Case& c : {
             Case{R"({"loop": true})", "/length"},
             Case{R"({"length": -1})", "/length"},
             Case{R"({"length": 1, "bones": {"B": {"rotation": [[0.5, [0, 0, 0]], [0.2, [0, 1, 0]]]}}})",
                  "/bones/B/rotation/1/0"},
             Case{R"({"length": 1, "bones": {"B": {"position": [[2, [0, 0, 0]]]}}})",
                  "/bones/B/position/0/0"},
             Case{R"({"length": 1, "bones": {"B": {"position": [[0, [0, 0]]]}}})", "/bones/B/position/0/1"},
             Case{R"({"length": 1, "bones": {"B": {"wobble": [[0, [0, 0, 0]]]}}})", "/bones/B/wobble"},
             Case{R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0"},
             Case{R"({"length": 1, "events": [{"time": 3, "function": "F"}]})", "/events/0/time"},
             Case{R"({"length": 1, "speed": 2})", "/speed"},
         }) {
        // The texts must be well-formed JSON, since nlohmann's parse throws on a syntax error
        // before the clip parser runs.
        auto clip = AnimationClip::Parse(nlohmann::json::parse(c.json), "broken.json");
        ASSERT_FALSE(clip.Ok()) << c.json;
        EXPECT_EQ(clip.Error().jsonPath, c.path) << c.json << ": " << clip.Error().ToString();
        EXPECT_EQ(clip.Error().file, "broken.json");
    }
}

TEST(AnimatorControllerParse, BrokenControllersNameTheirFault) {
    struct Case {
        const char* json;
        const char* path;
    };
    // A duplicate state name is reported at the second state, index 1. The last two transition
    // cases give the same path for different reasons: in one, X is not declared at all; in the
    // other it is a Float, which does not go with the mode If.
    for (
        const Case& c : {
            Case{R"({"layers": []})", "/layers"},
            Case{R"({"layers": [{"name": "L", "states": [{"name": "A"}], "defaultState": "Z"}]})",
                 "/layers/0/defaultState"},
            Case{R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
                 "/layers/0/states/1/name"},
            Case{R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "B"}],
                      "transitions": [{"from": "A", "to": "B"}]}]})",
                 "/layers/0/transitions/0"},
            Case{R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "B"}],
                      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "X", "mode": "If"}]}]}]})",
                 "/layers/0/transitions/0/conditions/0/parameter"},
            Case{R"({"parameters": [{"name": "X", "type": "Float"}], "layers": [{"name": "L",
                      "states": [{"name": "A"}, {"name": "B"}],
                      "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "X", "mode": "If"}]}]}]})",
                 "/layers/0/transitions/0/conditions/0/parameter"},
            Case{
                R"({"parameters": [{"name": "X", "type": "Vector"}], "layers": [{"name": "L", "states": [{"name": "A"}]}]})",
                "/parameters/0/type"},
            Case{R"({"layers": [{"name": "L", "states": [{"name": "A", "blendTree": {"type": "3D"}}]}]})",
                 "/layers/0/states/0/blendTree/type"},
        }) {
        auto controller = AnimatorController::Parse(nlohmann::json::parse(c.json), "broken.json");
        ASSERT_FALSE(controller.Ok()) << c.json;
        EXPECT_EQ(controller.Error().jsonPath, c.path) << c.json << ": " << controller.Error().ToString();
    }
}

TEST_F(AnimTest, ShippedControllersLoadWithEveryClipTheyName) {
    AnimationSystem& system = AnimationSystem::Of(*rt);
    for (const char* name : {"Character", "FirstPersonWeapon", "FirstPersonHead"}) {
        auto controller = system.Controller(name);
        // Fatal, because the next line and the lookups after the loop take Value() from these
        // controllers.
        ASSERT_TRUE(controller.Ok()) << controller.Error().ToString();
        EXPECT_FALSE(controller.Value()->Clips().empty()) << name;
    }
    auto character = system.Controller("Character").Value();
    // The lookups below use layers 1 and 2, so at least three layers must exist before they run.
    ASSERT_GE(character->layers.size(), 3u);
    // FindState gives an index, and a negative one means the layer has no such state. Names are
    // matched as text, so renaming a state in the content means changing it here as well.
    for (const char* state : {"RifleFire", "PistolFire", "FireKnife", "Throw", "Reload", "Draw", "Hide"})
        EXPECT_GE(character->FindState(1, state), 0) << state;
    for (const char* state : {"Left Hit", "Right Hit"}) EXPECT_GE(character->FindState(2, state), 0) << state;
    auto head = system.Controller("FirstPersonHead").Value();
    for (const char* state : {"TakeGun", "SwichtGun", "Sniper", "Insert"})
        EXPECT_GE(head->FindState(0, state), 0);
    auto hands = system.Controller("FirstPersonWeapon").Value();
    for (const char* state :
         {"Fire", "AimFire", "Reload", "StartReload", "Insert", "AfterReload", "Draw", "Hide"})
        EXPECT_GE(hands->FindState(0, state), 0) << state;

    // Names come from content: they may not leave the anim folder.
    EXPECT_FALSE(system.Clip("../GameData").Ok());
    EXPECT_FALSE(system.Controller("").Ok());
    EXPECT_FALSE(system.Clip("no_such_clip").Ok());
}

}  // namespace
