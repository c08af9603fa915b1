// The round clock's display and its score gate.
#include "MatchFixture.h"

namespace skirmish::testing {
namespace {

TEST(RoundTimeDisplay, ShowsWholeSecondsRoundedUp) {
    MatchFixture f;
    f.Enter(RoomSetup{GameMode::TDM, 300});
    const struct {
        float left;
        const char* shown;
    } cases[] = {{125.0f, "02:05"}, {0.4f, "00:01"}, {59.01f, "01:00"}, {3600.0f, "00:00"}, {61.0f, "01:01"}};
    f.On(0, [&] {
        for (const auto& c : cases) {
            f.Clock(0).CurrentTime = c.left;
            f.Clock(0).TimeControll();
            EXPECT_EQ(MatchHud::GetText(f.Hud(0).TimeText), c.shown) << c.left << " s left";
        }
    });
}

TEST(RoundTimeScore, NoLimitNeverEndsTheRoundByScore) {
    MatchFixture f;
    for (int i = 0; i < 2; ++i) f.Enter(RoomSetup{GameMode::TDM, 300, RoundStyle::Rounds, false, 0});
    f.On(1, [&] { f.sim.Net(1).SetRoomProperties({{"Team1Score", platform::Variant(500)}}); });
    f.sim.Step(30);
    EXPECT_FALSE(f.Clock(0).isFinish);
    EXPECT_FALSE(f.Clock(1).isFinish);
    EXPECT_EQ(f.Settings(0).Team_1_Score, 500);
}

}  // namespace
}  // namespace skirmish::testing
