// The round clock's display and its score gate.
#include "MatchFixture.h"

#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"

namespace skirmish::testing {
namespace {

TEST(RoundTimeDisplay, ShowsWholeSecondsRoundedUp) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    // Rounding up comes before the split into minutes, so 59.01 becomes 60 and shows as 01:00, and
    // 0.4 still shows a second. Minutes wrap at sixty, so 3600 shows as 00:00.
    const struct {
        float left;
        const char* shown;
    } cases[] = {{125.0f, "02:05"}, {0.4f, "00:01"}, {59.01f, "01:00"}, {3600.0f, "00:00"}, {61.0f, "01:01"}};
    f.On(0, [&] {
        for (const auto& c : cases) {
            // The time is set and the display refreshed by hand, with no frame between, so the
            // clock cannot overwrite the value first.
            f.Clock(0).CurrentTime = c.left;
            f.Clock(0).TimeControll();
            EXPECT_EQ(kx_UIReferences::GetText(f.Hud(0).TimeText), c.shown) << c.left << " s left";
        }
    });
}

TEST(RoundTimeScore, NoLimitNeverEndsTheRoundByScore) {
    MatchFixture f;
    // The final 0 is the score limit and means there is none.
    for (int i = 0; i < 2; ++i) f.Enter(RoomSetup{GameMode::TDM, 300, RoundStyle::Rounds, false, 0});
    f.On(1, [&] { f.sim.Net(1).SetRoomProperties({{"Team1Score", platform::Variant(500)}}); });
    f.sim.Step(30);
    EXPECT_FALSE(f.Clock(0).isFinish);
    EXPECT_FALSE(f.Clock(1).isFinish);
    // Proves that the 500 written by client 1 did arrive, so the round did not stay open merely
    // for want of a score.
    EXPECT_EQ(f.Settings(0).Team_1_Score, 500);
}

TEST(RoundTimeStamp, AStaleStampRefreshesInTheFirstSevenSecondsAndEndsTheRoundAfter) {
    MatchFixture f;
    const RoomSetup tdm{GameMode::TDM, 300};
    f.Enter(tdm);
    auto writeStale = [&] {
        f.On(0, [&] {
            // A stamp 1000 seconds old is 700 past the end of a 300-second round.
            const float stale = static_cast<float>(f.sim.Net(0).ServerTime()) - 1000.0f;
            f.sim.Net(0).SetRoomProperties({{"RoomTime", platform::Variant(stale)}});
        });
        f.sim.Step(3);
    };
    writeStale();
    // Joins after the stale stamp is in place, so its scene is new when it first reads it.
    const std::size_t late = f.Enter(tdm);
    ASSERT_TRUE(f.Clock(late).Initialized);
    f.sim.Step(60);
    EXPECT_FALSE(f.Clock(late).isFinish) << "an expired stamp on a young scene waits for a fresh one";

    f.On(0, [&] { f.Clock(0).Refresh(); });  // the master stamps the round again
    f.sim.Step(6);
    EXPECT_FLOAT_EQ(f.Clock(late).m_Reference, f.Clock(0).m_Reference);
    // A fresh stamp gives about 300 seconds; the margin allows for the frames since.
    EXPECT_GT(f.Clock(late).CurrentTime, 290.0f);
    EXPECT_FALSE(f.Clock(late).isFinish);

    // 420 frames of a sixtieth of a second add seven seconds to the late scene's age, past the
    // grace period.
    f.sim.Step(7 * 60);
    writeStale();
    f.sim.Step(3);
    EXPECT_TRUE(f.Clock(late).isFinish) << "past seven seconds an expired stamp ends the round";
}

TEST(RoomSettingsStored, TheStoredSettingsApplyAtMatchStart) {
    // Only 0 turns filtering off; even 7 counts as on.
    const struct {
        int aniso;
        bool filtering;
    } anisos[] = {{0, false}, {1, true}, {2, true}, {7, true}};
    for (const auto& a : anisos)
        EXPECT_EQ(kx_RoomSettings::TextureFilteringFor(a.aniso), a.filtering) << a.aniso;

    MatchFixture f;
    const std::size_t i = f.sim.AddClient("Tuned");
    f.On(i, [] {
        platform::Prefs().SetFloat(PropertiesKeys::Volume, 0.25f);
        platform::Prefs().SetInt(PropertiesKeys::Quality, 1);
        platform::Prefs().SetInt(PropertiesKeys::Aniso, 0);
        // Differs from the stored 0.25, so the check below passes only if the match start applies
        // the preference.
        platform::Audio::Of(platform::Runtime::Current()).SetMasterVolume(0.9f);  // the lobby's
    });
    ASSERT_TRUE(f.sim.Connect(i));
    ASSERT_TRUE(f.sim.CreateRoom(i, "Arena", MatchFixture::Settings(RoomSetup{})));
    f.sim.Step(2);
    f.On(i, [&] {
        EXPECT_FLOAT_EQ(platform::Audio::Of(platform::Runtime::Current()).MasterVolume(), 0.25f);
        EXPECT_EQ(f.Settings(i).QualityLevel, 1);
        EXPECT_FALSE(f.Settings(i).TextureFiltering);
    });
}

}  // namespace
}  // namespace skirmish::testing
