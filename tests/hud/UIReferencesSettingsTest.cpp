// The in-match settings screen against the real preference file: defaults from the game data,
// each change stored at once and read back, and a corrupt or locked file that costs nothing
// but the error.
#include "match/MatchFixture.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "player/kx_PlayerVoice.h"

#include <sqlite3.h>

#include <array>
#include <fstream>
#include <functional>

namespace skirmish::testing {
namespace {

using Hub = kx_UIReferences;

// One client whose preference file is prepared before it enters the match.
class MatchSettings : public ::testing::Test {
protected:
    // The order matters: AddClient creates the runtime whose data directory holds the file, and
    // prepare has to write there before the client connects and the match reads its settings. An
    // empty prepare leaves the directory as it is.
    void Enter(const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        const std::size_t i = f.sim.AddClient("P0");
        if (prepare) prepare(f.sim.Runtime(i).DataDir() / "preferences.sqlite");
        ASSERT_TRUE(f.sim.Connect(i));
        ASSERT_TRUE(f.sim.CreateRoom(i, "Arena", MatchFixture::Settings(RoomSetup{GameMode::TDM, 300})));
        f.sim.Step(5);
    }
    Hub& Hud() { return f.Hud(0); }
    MatchFixture f;
};

TEST_F(MatchSettings, AFreshFileShowsTheGameDataDefaults) {
    Enter();
    f.On(0, [&] {
        // The expected values come from the game data and not from literals, so changing a default
        // there does not break the test.
        const DefaultSettingsData& d = kx_GameData::Instance()->DefaultSettings;
        EXPECT_EQ(Hud().QualityDropdown->Value(), d.DefaultQualityLevel);
        EXPECT_EQ(Hud().QualityDropdown->Options().size(), 6u);
        EXPECT_EQ(Hud().QualityDropdown->Options()[0], "VERY LOW") << "level names in capitals";
        EXPECT_EQ(Hud().AnisoDropdown->Value(), d.DefaultAnisoTropic);
        EXPECT_FLOAT_EQ(Hud().VolumeSlider->Value(), d.DefaultVolume);
        EXPECT_FLOAT_EQ(Hud().SensitivitySlider->Value(), d.DefaultSensitivity);
        EXPECT_FLOAT_EQ(Hud().SensitivityAimSlider->Value(), d.DefaultSensitivityAim);
        EXPECT_FLOAT_EQ(Hud().FovSlider->Value(), static_cast<float>(d.DefaultWeaponFoV));
        EXPECT_EQ(Hud().FrameRateToggle->IsOn(), d.DefaultShowFrameRate);
        EXPECT_EQ(Hud().MotionBlurToogle->IsOn(), d.DefaultMotionBlur);
        // These four are compared with plain false and not with a field of the default settings.
        for (const Hub::Ref<platform::Toggle>& off :
             {Hud().IMVToggle, Hud().IMHToggle, Hud().MuteVoiceToggle, Hud().PushToTalkToggle})
            EXPECT_FALSE(off->IsOn());
    });
}

TEST_F(MatchSettings, EachControlStoresItsKeyAtOnceAndTheStoreReadsItBack) {
    Enter();
    f.JoinTeam(0, 1);
    // The push-to-talk case looks for the voice component on the spawned player, so the player has
    // to exist before the table runs.
    ASSERT_TRUE(f.sim.StepUntil([&] { return f.Manager(0).OurPlayer.Get() != nullptr; }));
    const struct {
        const char* key;
        std::function<void(Hub&)> change;
        // The floats used, such as 0.25, 7.5 and 3, have exact binary forms, so comparing them
        // with == after a trip through the file is sound.
        std::function<bool(const platform::PreferenceStore&)> stored;
        // Tells whether the running game took the value over. Volume, frame rate and mute simply
        // return true, so for them only the stored key is checked.
        std::function<bool()> applied;
    } cases[] = {
        {"quality", [](Hub& h) { h.QualityDropdown->SetValue(1); },
         [](const auto& p) { return p.GetInt("karv.settings.quality") == 1; },
         [] { return kx_RoomSettings::Instance()->QualityLevel == 1; }},
        {"aniso", [](Hub& h) { h.AnisoDropdown->SetValue(0); },
         [](const auto& p) {
             // Zero could also be what a missing key reads as. HasKey and the fallback of 9 make
             // sure that a 0 was really stored.
             return p.HasKey("karv.settings.aniso") && p.GetInt("karv.settings.aniso", 9) == 0;
         },
         [] { return !kx_RoomSettings::Instance()->TextureFiltering; }},
        {"volume", [](Hub& h) { h.VolumeSlider->SetValue(0.25f); },
         [](const auto& p) { return p.GetFloat("karv.settings.volume") == 0.25f; }, [] { return true; }},
        {"sensitivity", [](Hub& h) { h.SensitivitySlider->SetValue(7.5f); },
         [](const auto& p) { return p.GetFloat("karv.settings.sensitivity") == 7.5f; },
         [] { return kx_RoomMenu::Instance()->m_sensitive == 7.5f; }},
        {"aim sensitivity", [](Hub& h) { h.SensitivityAimSlider->SetValue(3.0f); },
         [](const auto& p) { return p.GetFloat("karv.settings.sensitivity.aim") == 3.0f; },
         [] { return kx_RoomMenu::Instance()->SensitivityAim == 3.0f; }},
        {"weapon fov", [](Hub& h) { h.FovSlider->SetValue(75.0f); },
         [](const auto& p) { return p.GetInt("karv.weapon.fov") == 75; },
         [] { return kx_RoomMenu::Instance()->WeaponCameraFog == 75; }},
        {"frame rate", [](Hub& h) { h.FrameRateToggle->SetIsOn(true); },
         [](const auto& p) { return p.GetInt("karv.settings.framerate") == 1; }, [] { return true; }},
        {"invert vertical", [](Hub& h) { h.IMVToggle->SetIsOn(true); },
         [](const auto& p) { return p.GetInt("karv.settings.imv") == 1; },
         [] { return kx_RoomMenu::Instance()->imv; }},
        {"invert horizontal", [](Hub& h) { h.IMHToggle->SetIsOn(true); },
         [](const auto& p) { return p.GetInt("karv.settings.imh") == 1; },
         [] { return kx_RoomMenu::Instance()->imh; }},
        {"motion blur", [](Hub& h) { h.MotionBlurToogle->SetIsOn(false); },
         [](const auto& p) {
             // The same guard as for the aniso key: off is stored as 0, which must not be confused
             // with a key that was never written.
             return p.HasKey("karv.settings.motionb") && p.GetInt("karv.settings.motionb", 9) == 0;
         },
         [] { return !kx_UIReferences::Instance()->useMotionBlur; }},
        {"push to talk", [](Hub& h) { h.PushToTalkToggle->SetIsOn(true); },
         [](const auto& p) { return p.GetInt("karv.settings.pushtotalk") == 1; },
         [] {
             const platform::SceneObject* player = kx_GameManager::Instance()->OurPlayer.Get();
             // Without a player or a voice component the case fails with false and does not
             // dereference null.
             const auto* voice = player ? player->GetComponentInChildren<kx_PlayerVoice>(true) : nullptr;
             return voice && voice->PushToTalk;
         }},
        {"mute voice", [](Hub& h) { h.MuteVoiceToggle->SetIsOn(true); },
         [](const auto& p) { return p.GetInt("karv.settings.mutevoicechat") == 1; }, [] { return true; }},
    };
    const std::filesystem::path file = f.On(0, [] { return platform::Prefs().File(); });
    // The cases share one HUD and one file, so the values add up; the block after the loop relies
    // on what they left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        f.On(0, [&] {
            c.change(Hud());
            EXPECT_TRUE(c.applied());
        });
        // A second connection to the same file sees the value: it is on disk, not only in memory.
        const platform::PreferenceStore reader(file);
        EXPECT_TRUE(c.stored(reader));
    }
    // The screen shows what is stored when it is set up again (a new round does).
    f.On(0, [&] {
        // The setters without notification move the controls but skip their change handlers, so
        // the file still holds quality 1, a field of view of 75 and motion blur off. LoadSettings
        // has to bring those back over the 4, 50 and true set here.
        Hud().QualityDropdown->SetValueWithoutNotify(4);
        Hud().FovSlider->SetValueWithoutNotify(50.0f);
        Hud().MotionBlurToogle->SetIsOnWithoutNotify(true);
        Hud().LoadSettings();
        EXPECT_EQ(Hud().QualityDropdown->Value(), 1);
        EXPECT_FLOAT_EQ(Hud().FovSlider->Value(), 75.0f);
        EXPECT_FALSE(Hud().MotionBlurToogle->IsOn());
        // This toggle was not disturbed after the loop, so loading must also leave a matching
        // control as it was.
        EXPECT_TRUE(Hud().IMVToggle->IsOn());
    });
}

TEST_F(MatchSettings, TheEffectSwitchesAreAnnouncedWithAllFiveFlags) {
    Enter();
    f.On(0, [&] {
        std::vector<std::array<bool, 5>> heard;
        // The subscription is a local of this block, so it ends with the block and does not
        // outlive the list it fills.
        platform::Subscription<bool, bool, bool, bool, bool> listen{
            kx_EventHandler::OnEffectChange(), [&](bool a, bool b, bool c, bool d, bool e) {
                heard.push_back({a, b, c, d, e});
            }};
        Hud().ChrAberrationToggle->SetIsOn(false);
        Hud().BloomToggle->SetIsOn(false);
        Hud().SSAOToggle->SetIsOn(false);
        Hud().AntialiasingToggle->SetIsOn(false);
        Hud().MotionBlurToogle->SetIsOn(false);
        // Five switches give exactly five announcements, one each. Fatal on failure, as the lines
        // below index into the list.
        ASSERT_EQ(heard.size(), 5u);
        // Each announcement carries the state of all five effects and not just the changed one.
        // All start on; switching off chromatic aberration clears the first flag.
        EXPECT_EQ(heard[0], (std::array<bool, 5>{false, true, true, true, true}));
        // Bloom is the third flag, and the first stays cleared from the call before.
        EXPECT_EQ(heard[1], (std::array<bool, 5>{false, true, false, true, true}));
        EXPECT_EQ(heard.back(), (std::array<bool, 5>{false, false, false, false, false}));
        // Sending by hand repeats the announcement even though no switch has moved.
        Hud().SendEffects();
        EXPECT_EQ(heard.size(), 6u);
    });
}

TEST_F(MatchSettings, ACorruptFileIsSetAsideAndTheDefaultsApply) {
    Enter([](const std::filesystem::path& file) {
        // The stream below does not create directories, and without the parent the bad file would
        // silently not be written.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the store opens it.
        std::ofstream(file) << "this is not a database";
    });
    f.On(0, [&] {
        EXPECT_EQ(Hud().QualityDropdown->Value(),
                  kx_GameData::Instance()->DefaultSettings.DefaultQualityLevel);
        // Reading defaults would also work with no usable file at all, so a write and a read back
        // show that a working one has taken its place.
        Hud().VolumeSlider->SetValue(0.5f);
        EXPECT_FLOAT_EQ(platform::Prefs().GetFloat("karv.settings.volume"), 0.5f)
            << "the new file takes writes";
    });
}

TEST_F(MatchSettings, AWriteTheFileRefusesLogsTheErrorAndTheMatchGoesOn) {
    Enter();
    const std::filesystem::path file = f.On(0, [&] {
        // Puts a known value in the file before it is locked, to tell a refused write from a lost
        // one.
        Hud().VolumeSlider->SetValue(0.75f);
        return platform::Prefs().File();
    });
    // Another program holds the file locked, as a second copy of the game could.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // An exclusive transaction in SQLite keeps other connections from writing until it ends.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Capturing starts only after the lock is in place, so the error found must come from the
    // refused write.
    platform::LogCapture log;
    f.On(0, [&] { Hud().VolumeSlider->SetValue(0.25f); });
    // Rolling back releases the lock without changing the file, so the store can be used again
    // below.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Could not store preference value"));
    // The client keeps running for a while after the error, which shows that it neither ended the
    // match nor dropped the connection.
    f.sim.Step(30);
    EXPECT_TRUE(f.sim.Net(0).InRoom());
    f.On(0, [&] {
        // The refused 0.25 must not be visible through the store either, although the slider was
        // moved to it.
        EXPECT_FLOAT_EQ(platform::Prefs().GetFloat("karv.settings.volume"), 0.75f)
            << "the stored value is kept";
        Hud().VolumeSlider->SetValue(0.5f);
        EXPECT_FLOAT_EQ(platform::Prefs().GetFloat("karv.settings.volume"), 0.5f) << "writes work again";
    });
}

}  // namespace
}  // namespace skirmish::testing
