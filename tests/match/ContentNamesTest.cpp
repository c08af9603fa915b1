// Every template, scene and picture that the game data or a content file names must ship, so a
// name typed wrong fails here rather than in the middle of a match (a missing picture is drawn
// as a plain box).
#include "match/kx_GameData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace skirmish;
using nlohmann::json;

namespace {

const std::filesystem::path kAssets = SKIRMISH_ASSETS_DIR;

// Named by the game data before their content exists.
const std::set<std::string> kNotMadeYet = {};

struct Named {
    std::set<std::string> templates;
    std::set<std::string> scenes;
    std::set<std::string> pictures;
};

// Component fields that name a picture under assets/textures.
const std::set<std::string> kPictureFields = {"sprite", "m_HideTexture", "TalkingIcon", "DeathIcon"};

json Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return json::parse(in);
}

// Instances name their template; component fields ending in "Prefab" name one to build later.
void CollectFromContent(const json& value, Named& named) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool names = it.key() == "template" || it.key().ends_with("Prefab");
            if (names && it->is_string()) named.templates.insert(it->get<std::string>());
            if (kPictureFields.contains(it.key()) && it->is_string() && !it->get<std::string>().empty())
                named.pictures.insert(it->get<std::string>());
            CollectFromContent(*it, named);
        }
    } else if (value.is_array()) {
        for (const json& item : value) CollectFromContent(item, named);
    }
}

Named CollectAll() {
    Named named;
    auto data = kx_GameData::FromJson(Read(kAssets / "GameData.json"), "GameData.json");
    EXPECT_TRUE(data) << data.Error().ToString();
    if (data) {
        const kx_GameData& d = data.Value();
        named.templates.insert({d.Player1, d.Player2, d.BotTeam1, d.BotTeam2});
        for (const auto& weapon : d.AllWeapons) {
            named.templates.insert(weapon.PickUpPrefab);
            named.pictures.insert(weapon.GunIcon);
        }
        named.scenes.insert({d.MainMenuScene, d.OnDisconnectScene});
        for (const auto& scene : d.AllScenes) named.scenes.insert(scene.RealSceneName);
    }
    const json streaks = Read(kAssets / "KillNotifierData.json");
    for (const json& streak : streaks.at("KillsStreaks"))
        named.pictures.insert(streak.at("KillLogo").get<std::string>());
    for (const char* folder : {"templates", "scenes"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kAssets / folder)) {
            if (entry.path().extension() == ".json") CollectFromContent(Read(entry.path()), named);
        }
    }
    return named;
}

TEST(ContentNamesTest, EveryNamedPictureShips) {
    const Named named = CollectAll();
    std::string missing;
    for (const std::string& name : named.pictures)
        if (!std::filesystem::exists(kAssets / "textures" / (name + ".png"))) missing += " " + name;
    EXPECT_FALSE(named.pictures.empty());
    EXPECT_TRUE(missing.empty()) << "named but missing:" << missing;
}

TEST(ContentNamesTest, EveryNamedTemplateAndSceneShips) {
    const Named named = CollectAll();
    std::string missing;
    std::string madeSince;
    auto check = [&](const std::set<std::string>& names, const std::string& folder) {
        for (const std::string& name : names) {
            const bool exists = std::filesystem::exists(kAssets / folder / (name + ".json"));
            if (kNotMadeYet.contains(name)) {
                if (exists) madeSince += " " + name;
            } else if (!exists) {
                missing += " " + folder + "/" + name;
            }
        }
    };
    check(named.templates, "templates");
    check(named.scenes, "scenes");
    EXPECT_TRUE(missing.empty()) << "named but missing:" << missing;
    EXPECT_TRUE(madeSince.empty()) << "now shipped, take them off the list:" << madeSince;
    // The list holds only names something still asks for.
    for (const std::string& name : kNotMadeYet) EXPECT_TRUE(named.templates.contains(name)) << name;
}

}  // namespace
