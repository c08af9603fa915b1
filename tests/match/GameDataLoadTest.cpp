/*
 * Checks how game data gets from JSON into a kx_GameData. FromJson turns a parsed document into
 * either a value or an error with file, path and message; Instance, EnsureLoaded and AsyncLoadData
 * read GameData.json from the assets of the current runtime. Loaded data belongs to that runtime,
 * so the loading tests create a TestRuntime first, over a temporary folder where the file must
 * differ from the shipped one. A background load is a sequence on a component and needs frames
 * from Run to finish.
 */
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using namespace skirmish;
using nlohmann::json;
using skirmish::testing::TempDir;
using skirmish::testing::TestRuntime;

namespace {

// Creates the parent folders first, because an ofstream does not. The temporary stream closes at
// the end of its statement, so the file is complete when this returns.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives one field of ScoreReward and one nearly empty entry per list, so defaults are checked both
// for whole records and for fields inside a given record. No runtime is needed, since FromJson
// gets its document already parsed.
TEST(GameDataLoadTest, MissingFieldsTakeTheDefaults) {
    auto parsed = kx_GameData::FromJson(json::parse(R"({
        "ScoreReward": {"ScorePerKill": 10},
        "AllWeapons": [{}],
        "m_GameModesAvailables": [{"ModeName": "x"}],
        "GameTeam": [{"UserName": "Ops"}],
        "DefaultSettings": {}
    })"),
                                        "GameData.json");
    ASSERT_TRUE(parsed) << parsed.Error().ToString();
    const kx_GameData& data = parsed.Value();

    EXPECT_TRUE(data.UseLobbyChat);
    EXPECT_FALSE(data.BulletTracer);
    EXPECT_FALSE(data.CanChangeTeam);
    EXPECT_TRUE(data.Lock60FPS);
    EXPECT_FALSE(data.AutoWeaponFire);
    EXPECT_EQ(data.AmmoType, AmmunitionType::Bullets);
    EXPECT_EQ(data.ScoreReward.ScorePerKill, 10);
    EXPECT_EQ(data.ScoreReward.ScorePerHeadShot, 25) << "a partly given record keeps its other defaults";
    EXPECT_EQ(data.ScoreReward.ScoreForWinMatch, 100);
    EXPECT_EQ(data.ScoreReward.ScorePerTimePlayed, 3);
    EXPECT_EQ(data.VirtualCoins.InitialCoins, 1000);
    EXPECT_EQ(data.VirtualCoins.CoinScoreValue, 1000);
    EXPECT_EQ(data.GameVersion, "1.0");
    EXPECT_FLOAT_EQ(data.AFKTimeLimit, 60.0f);
    EXPECT_FLOAT_EQ(data.PlayerRespawnTime, 5.0f);
    EXPECT_EQ(data.MaxChangeTeamTimes, 3);
    EXPECT_EQ(data.MainMenuScene, "MainMenu");
    EXPECT_EQ(data.OnDisconnectScene, "MainMenu");
    EXPECT_TRUE(data.AllScenes.empty());
    EXPECT_EQ(data.Team1Name, "Delta");
    EXPECT_EQ(data.Team2Name, "Recon");
    EXPECT_EQ(data.Team1Color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(data.Team2Color, glm::vec4(0, 1, 0, 1));
    EXPECT_TRUE(data.Player1.empty());

    const DefaultSettingsData& settings = data.DefaultSettings;
    EXPECT_FLOAT_EQ(settings.DefaultSensitivity, 5.0f);
    EXPECT_FLOAT_EQ(settings.DefaultSensitivityAim, 2.0f);
    EXPECT_EQ(settings.DefaultQualityLevel, 3);
    EXPECT_EQ(settings.DefaultAnisoTropic, 2);
    EXPECT_FLOAT_EQ(settings.DefaultVolume, 1.0f);
    EXPECT_EQ(settings.DefaultWeaponFoV, 60);
    EXPECT_FALSE(settings.DefaultShowFrameRate);
    EXPECT_TRUE(settings.DefaultMotionBlur);

    // An empty object is accepted as a weapon, so no weapon field is required, not even Name.
    ASSERT_EQ(data.AllWeapons.size(), 1u);
    const kx_GunInfo& gun = data.AllWeapons[0];
    EXPECT_EQ(gun.Type, GunType::Machinegun);
    // A weapon that leaves out its damage loads with 0; the test of the shipped asset insists on
    // more than 0 for each weapon there.
    EXPECT_EQ(gun.Damage, 0);
    EXPECT_FLOAT_EQ(gun.FireRate, 0.1f);
    EXPECT_FLOAT_EQ(gun.ReloadTime, 2.5f);
    EXPECT_TRUE(gun.PickUpPrefab.empty());

    ASSERT_EQ(data.m_GameModesAvailables.size(), 1u);
    EXPECT_EQ(data.m_GameModesAvailables[0].m_GameMode, GameMode::TDM);
    EXPECT_TRUE(data.m_GameModesAvailables[0].isEnabled);
    ASSERT_EQ(data.GameTeam.size(), 1u);
    // An account that names no role becomes a Moderator, not an Admin.
    EXPECT_EQ(data.GameTeam[0].m_Role, Role::Moderator);
    EXPECT_TRUE(data.GameTeam[0].Password.empty());
}

// Each document holds a single mistake, so the reported path can be compared exactly, while the
// message is matched only in part to leave its wording free.
TEST(GameDataLoadTest, BadFieldsAreErrorsNamingFileAndPath) {
    struct Case {
        const char* document;
        // JSON Pointer to the offending value, with list indexes counted from 0.
        const char* path;
        const char* message;  // a part of the message
    };
    // A duplicate is reported at the later entry: for the names A, B, A the path is
    // /AllWeapons/2/Name and the message points back to /AllWeapons/0. Unknown keys are errors as
    // well, even when only the case differs as in Lock60fps, so a typing mistake cannot quietly
    // leave a default in place.
    const Case cases[] = {
        {R"({"UseLobbyChat": 1})", "/UseLobbyChat", "expected a boolean"},
        {R"({"MaxChangeTeamTimes": 2.5})", "/MaxChangeTeamTimes", "expected an integer"},
        {R"({"GameVersion": 10})", "/GameVersion", "expected a string"},
        {R"({"AmmoType": "Magazines"})", "/AmmoType", "expected one of Clips, Bullets"},
        {R"({"ScoreReward": {"ScorePerKill": "50"}})", "/ScoreReward/ScorePerKill", "expected an integer"},
        {R"({"ScoreReward": 50})", "/ScoreReward", "expected an object"},
        {R"({"DefaultSettings": {"DefaultVolume": true}})", "/DefaultSettings/DefaultVolume",
         "expected a number"},
        {R"({"AllWeapons": {}})", "/AllWeapons", "expected an array"},
        {R"({"AllWeapons": [{"Name": "A"}, 3]})", "/AllWeapons/1", "expected an object"},
        {R"({"AllWeapons": [{"Name": "A", "Type": "Rifle"}]})", "/AllWeapons/0/Type", "Machinegun"},
        {R"({"AllWeapons": [{"Name": "A"}, {"Name": "B"}, {"Name": "A"}]})", "/AllWeapons/2/Name",
         "duplicate weapon name \"A\" (first at /AllWeapons/0)"},
        {R"({"AllWeapons": [{"Name": "A", "Damge": 3}]})", "/AllWeapons/0/Damge", "unknown field"},
        {R"({"AllScenes": [{"RealSceneName": 7}]})", "/AllScenes/0/RealSceneName", "expected a string"},
        {R"({"m_GameModesAvailables": [{"m_GameMode": "SND"}]})", "/m_GameModesAvailables/0/m_GameMode",
         "expected one of TDM, FFA, CTF, DM"},
        {R"({"Team1Color": "blue"})", "/Team1Color", "colour"},
        {R"({"GameTeam": [{"UserName": "Ops", "m_Role": "Owner"}]})", "/GameTeam/0/m_Role",
         "expected one of Admin, Moderator"},
        {R"({"GameTeam": [{"UserName": "Ops", "Password": "hunter2"}]})", "/GameTeam/0/Password",
         "not a clear password"},
        {R"({"GameTeam": [{"UserName": "Ops"}, {"UserName": "Ops"}]})", "/GameTeam/1/UserName",
         "duplicate staff user name"},
        {R"({"Lock60fps": true})", "/Lock60fps", "unknown field"},
    };
    for (const Case& c : cases) {
        auto parsed = kx_GameData::FromJson(json::parse(c.document), "assets/GameData.json");
        // Stops here if the document loads, because the lines below read the error of a failed
        // result.
        ASSERT_FALSE(parsed) << c.document << " should not load";
        const platform::AssetError& error = parsed.Error();
        EXPECT_EQ(error.file, "assets/GameData.json") << c.document;
        EXPECT_EQ(error.jsonPath, c.path) << c.document << ": " << error.ToString();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.document << ": " << error.ToString();
    }
}

// The value is refused for not being a hash. The search covers the full text of ToString, the form
// these tests print, and not just the message field.
TEST(GameDataLoadTest, ErrorsNeverEchoAPasswordField) {
    auto parsed = kx_GameData::FromJson(
        json::parse(R"({"GameTeam": [{"UserName": "Ops", "Password": "s3cret"}]})"), "GameData.json");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.Error().ToString().find("s3cret"), std::string::npos);
}

// Reads the GameData.json that ships with the game, so a change to its maps, modes, team names,
// templates or staff has to be made here too.
TEST(GameDataLoadTest, ShippedAssetHasTheAuthoredContent) {
    TestRuntime rt;
    ASSERT_TRUE(kx_GameData::EnsureLoaded()) << kx_GameData::EnsureLoaded().Error().ToString();
    const kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);

    // A lower bound, so weapons can be added without touching this test; the maps, modes and staff
    // below must match exactly.
    EXPECT_GE(data->AllWeapons.size(), 12u);
    std::set<GunType> types;
    for (const kx_GunInfo& gun : data->AllWeapons) {
        types.insert(gun.Type);
        EXPECT_GT(gun.Damage, 0) << gun.Name;
        EXPECT_GT(gun.Range, 0) << gun.Name;
        EXPECT_FALSE(gun.PickUpPrefab.empty()) << gun.Name;
    }
    // The set drops repeats, so 7 means seven different types, however many weapons share one.
    EXPECT_EQ(types.size(), 7u) << "every GunType has a weapon";
    // An unknown name would give -1, and GetWeapon answers that with the first weapon, so the id
    // is checked before use.
    const int molotov = data->GetWeaponID("Molotov");
    ASSERT_GE(molotov, 0);
    EXPECT_EQ(data->GetWeapon(molotov)->Type, GunType::Grenade);

    std::set<std::string> maps;
    for (const SceneInfo& scene : data->AllScenes) maps.insert(scene.RealSceneName);
    EXPECT_EQ(maps, (std::set<std::string>{"Outpost", "Ridge"}));
    std::set<GameMode> modes;
    for (const GameModesEnabled& mode : data->m_GameModesAvailables) modes.insert(mode.m_GameMode);
    EXPECT_EQ(modes.size(), 4u);
    EXPECT_EQ(data->MainMenuScene, "MainMenu");
    EXPECT_EQ(data->Team1Name, "Delta");
    EXPECT_EQ(data->Team2Name, "Recon");
    EXPECT_EQ(data->Player1, "Player1");
    EXPECT_EQ(data->Player2, "Player2");
    EXPECT_EQ(data->BotTeam1, "BotTeam1");
    EXPECT_EQ(data->BotTeam2, "BotTeam2");
    ASSERT_EQ(data->GameTeam.size(), 1u);
    // A search that starts at position 0 and may not go past it is a prefix test: the shipped
    // password has to be an Argon2id string.
    EXPECT_EQ(data->GameTeam[0].Password.rfind("$argon2id$", 0), 0u);
}

// One state of the asset that must fail to load: absent, cut off in the middle, or valid JSON with
// a field of the wrong type.
struct BrokenAssetCase {
    const char* text;  // null: no file at all
    const char* message;
};

TEST(GameDataLoadTest, ABrokenOrMissingAssetLeavesNoInstanceAndOneMessage) {
    const BrokenAssetCase cases[] = {
        {nullptr, "file is missing or unreadable"},
        {"{ \"UseLobbyChat\": tru", "not valid JSON"},
        {"{ \"AllWeapons\": [ {\"Name\": 3} ] }", "expected a string"},
    };
    // The failures below are wanted, so they stay off the console; the capture still counts them.
    platform::SetConsoleLogEnabled(false);
    for (const BrokenAssetCase& c : cases) {
        // Declared before the runtime and so destroyed after it, which keeps the folder in place
        // for the runtime's whole life.
        TempDir assets;
        if (c.text) WriteFile(assets.Path() / "GameData.json", c.text);
        TestRuntime rt({}, assets.Path());
        platform::LogCapture log;
        EXPECT_EQ(kx_GameData::Instance(), nullptr);
        // The second call must remember the failure: it returns null again but adds no second log
        // line.
        EXPECT_EQ(kx_GameData::Instance(), nullptr);
        EXPECT_EQ(log.Count("Game data could not be loaded"), 1) << "logged once per runtime, not per reader";
        // The reason stays available after Instance has failed, so a caller can still report the
        // file and the cause although the log names them once.
        const platform::Status status = kx_GameData::EnsureLoaded();
        ASSERT_FALSE(status);
        EXPECT_NE(status.Error().file.find("GameData.json"), std::string::npos) << status.Error().ToString();
        EXPECT_NE(status.Error().message.find(c.message), std::string::npos) << status.Error().ToString();
    }
    platform::SetConsoleLogEnabled(true);
}

// Keeps two runtimes alive in one process. Instance takes no argument and follows whichever
// runtime is current, so each RuntimeScope decides whose data is read or changed; a single shared
// object would show the first client's flag to the second.
TEST(GameDataLoadTest, InstanceBelongsToItsRuntime) {
    TempDir otherAssets;
    WriteFile(otherAssets.Path() / "GameData.json", R"({"GameVersion": "other"})");
    TestRuntime shipped;
    TestRuntime other({}, otherAssets.Path());
    {
        platform::RuntimeScope scope(*shipped);
        ASSERT_NE(kx_GameData::Instance(), nullptr);
        kx_GameData::Instance()->isChating = true;
    }
    platform::RuntimeScope scope(*other);
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    EXPECT_EQ(kx_GameData::Instance()->GameVersion, "other");
    EXPECT_FALSE(kx_GameData::Instance()->isChating) << "run-time state of one client leaked into another";
}

// Adds nothing of its own; it is here because a sequence has to be started on a component.
class Lobby : public platform::Component {};

struct AsyncCase {
    const char* asset;  // null: no file
    // Expected isDataCached() once the load has ended, and also whether Instance() then returns
    // data.
    bool cached;
};

// Follows one load through its states. isCaching is already true when StartSequence returns, and
// it must drop again after a missing or broken file just as after a good one.
TEST(GameDataLoadTest, BackgroundLoadReportsCachedOnlyWhenLoaded) {
    const AsyncCase cases[] = {{R"({"GameVersion": "2.0"})", true}, {nullptr, false}, {"[1, 2", false}};
    platform::SetConsoleLogEnabled(false);
    for (const AsyncCase& c : cases) {
        TempDir assets;
        if (c.asset) WriteFile(assets.Path() / "GameData.json", c.asset);
        TestRuntime rt({}, assets.Path());
        Lobby& lobby = rt->GetScene().CreateObject("Lobby").AddComponent<Lobby>();
        lobby.StartSequence(kx_GameData::AsyncLoadData());
        EXPECT_TRUE(kx_GameData::isCaching());
        EXPECT_EQ(kx_GameData::Instance(), nullptr) << "no asset while the background load runs";
        // Three frames are enough for the sequence to load the file and end.
        rt.Run(3);
        EXPECT_FALSE(kx_GameData::isCaching());
        EXPECT_EQ(kx_GameData::isDataCached(), c.cached) << (c.asset ? c.asset : "no file");
        EXPECT_EQ(kx_GameData::Instance() != nullptr, c.cached);
        // After Unload the cached mark must be gone, whether or not the load had worked.
        kx_GameData::Unload();
        EXPECT_FALSE(kx_GameData::isDataCached());
    }
    platform::SetConsoleLogEnabled(true);
}

// Instance returns null while a background load is running, so a caching flag left standing by a
// cancelled sequence would shut out later readers. Disabling the component must therefore clear
// it, without marking anything as cached.
TEST(GameDataLoadTest, CancelledBackgroundLoadDoesNotBlockInstance) {
    TestRuntime rt;
    Lobby& lobby = rt->GetScene().CreateObject("Lobby").AddComponent<Lobby>();
    lobby.StartSequence(kx_GameData::AsyncLoadData());
    ASSERT_TRUE(kx_GameData::isCaching());
    lobby.SetEnabled(false);  // ends its sequences before the load step ran
    rt.Run(2);
    EXPECT_FALSE(kx_GameData::isCaching());
    EXPECT_FALSE(kx_GameData::isDataCached());
    EXPECT_NE(kx_GameData::Instance(), nullptr) << "a later reader still gets the asset at once";
}

// With the data already there the sequence has nothing to wait for and finishes inside
// StartSequence, which is why no frame is run before the checks.
TEST(GameDataLoadTest, BackgroundLoadOfALoadedAssetJustMarksItCached) {
    TestRuntime rt;
    ASSERT_NE(kx_GameData::Instance(), nullptr);
    Lobby& lobby = rt->GetScene().CreateObject("Lobby").AddComponent<Lobby>();
    lobby.StartSequence(kx_GameData::AsyncLoadData());
    EXPECT_FALSE(kx_GameData::isCaching());
    EXPECT_TRUE(kx_GameData::isDataCached());
}

}  // namespace
