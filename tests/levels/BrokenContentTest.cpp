// Every shipped template, damaged in many small ways (a field of the wrong type, a key gone, a
// reference to nothing), must load or fail with an error naming the file; never crash, and
// never leave half an object behind.
#include "match/GameComponents.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <vector>

namespace skirmish::testing {
namespace {

using nlohmann::json;

// Every value in the document, by JSON pointer.
void CollectPointers(const json& node, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    out.push_back(at);
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) CollectPointers(it.value(), at / it.key(), out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) CollectPointers(node[i], at / i, out);
    }
}

// One damage: the value becomes another type, an odd value, or goes away.
void Damage(json& document, const json::json_pointer& at, platform::Random& random) {
    if (at.empty()) return;
    static const json kReplacements[] = {
        json(nullptr), json("x"),      json(-1),   json(1e30),
        json::array(), json::object(), json(true), json("NoSuchObject/Child")};
    const int choice = random.Range(0, 9);
    if (choice == 8) {
        json& parent = document.at(at.parent_pointer());
        if (parent.is_object())
            parent.erase(at.back());
        else if (parent.is_array() && !parent.empty())
            parent.erase(parent.begin() + static_cast<long>(std::stoul(at.back())));
        return;
    }
    document.at(at) = kReplacements[choice];
}

TEST(BrokenContent, DamagedTemplatesLoadOrFailCleanly) {
    TestRuntime rt{AllComponentRegistrars()};
    platform::SetConsoleLogEnabled(false);
    platform::Random random(7);
    // Scenes go in as the children of one object, so their paths still name the same objects.
    const std::pair<const char*, const char*> files[] = {{"templates", "MatchSystems"},
                                                         {"templates", "Player1"},
                                                         {"templates", "TouchControls"},
                                                         {"templates", "LobbyRoomEntry"},
                                                         {"templates", "CharacterBodyDelta"},
                                                         {"templates", "CharacterBodyRecon"},
                                                         {"scenes", "MainMenu"},
                                                         {"scenes", "TestArena"}};
    for (const auto& [folder, name] : files) {
        std::ifstream in(rt->AssetsDir() / folder / (std::string(name) + ".json"));
        json original = json::parse(in);
        if (std::string(folder) == "scenes")
            original = json{{"name", "Scene"}, {"children", original["objects"]}};
        std::vector<json::json_pointer> pointers;
        CollectPointers(original, json::json_pointer(), pointers);
        for (int round = 0; round < 150; ++round) {
            json damaged = original;
            Damage(damaged,
                   pointers[static_cast<std::size_t>(random.Range(0, static_cast<int>(pointers.size())))],
                   random);
            const std::size_t before = rt->GetScene().ObjectCount();
            auto made = rt->Content().InstantiateJson(damaged, name);
            if (made) {
                rt.Run(2);
                if (made.Value()) rt->GetScene().Destroy(*made.Value());
                rt.Run(1);
            } else {
                EXPECT_EQ(made.Error().file.empty(), false) << name << ": an error without a file";
                EXPECT_EQ(rt->GetScene().ObjectCount(), before)
                    << name << ": a failed build left objects behind";
            }
        }
    }
    platform::SetConsoleLogEnabled(true);
}

}  // namespace
}  // namespace skirmish::testing
