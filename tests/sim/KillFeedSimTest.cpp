// The kill feed, the killer's own notices and the scoreboard over the loopback relay with three
// clients: every client shows the same line in its own colours, only the killer sees the notice,
// and a line nobody could have sent is dropped everywhere.
#include "DamageSimFixture.h"

#include "hud/HudNotices.h"
#include "hud/kx_KillFeed.h"
#include "hud/kx_KillNotifier.h"
#include "hud/kx_UIReferences.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace skirmish::sim {
namespace {

// Reads the kill feed, the killer's notice and the streak from each client's own HUD, after real
// kills and after hand-made feed calls. A line is copied out as plain texts and colours, so the
// tests can compare it outside the client's context. Enter comes first, and line counts are taken
// before the action, because the checks look at the difference.
struct ShownLine {
    std::string killer, weapon, killed;
    bool headshotIcon = false;
    glm::vec4 killerColor{0.0f}, killedColor{0.0f};
};

class KillFeedSim : public DamageSim {
public:
    // The newest line on client `viewer`'s screen, if any.
    std::optional<ShownLine> NewestLine(std::size_t viewer) {
        // Empty when the panel is missing, holds no lines, or its first child is no feed line.
        return f.On(viewer, [&]() -> std::optional<ShownLine> {
            platform::SceneObject* panel = f.Hud(viewer).KillfeedPanel.Get();
            if (!panel || panel->GetTransform().Children().empty()) return std::nullopt;
            // The first child counts as the newest, so this relies on new lines being put at the
            // front of the panel.
            const auto* line =
                panel->GetTransform().Children().front()->Object().GetComponent<kx_KillFeedUI>();
            if (!line) return std::nullopt;
            // Filled by position in the order of ShownLine's fields; the three texts share a type,
            // so a swapped pair would still compile.
            return ShownLine{line->KillerText->GetText(), line->WeaponText->GetText(),
                             line->KilledText->GetText(), line->KillTypeImage->ActiveSelf(),
                             line->KillerText->color,     line->KilledText->color};
        });
    }
    std::size_t LineCount(std::size_t viewer) {
        return f.On(viewer, [&] {
            platform::SceneObject* panel = f.Hud(viewer).KillfeedPanel.Get();
            return panel ? panel->GetTransform().Children().size() : 0u;
        });
    }
    void KillWithHeadshots(std::size_t killer, std::size_t victim) {
        // The killer's copy of the victim decides when to stop. It is looked up anew each round,
        // since the character may be gone after a hit; a missing copy ends the loop as death does.
        while (Copy(victim, killer) && !Copy(victim, killer)->dead) {
            Hit(killer, victim, "Head", Rifle());
            f.sim.Step(3);
        }
        // Extra steps for the death and its feed line to reach the other clients.
        f.sim.Step(10);
    }
};

TEST_F(KillFeedSim, EveryClientShowsTheKillWithTheNamesWeaponAndItsOwnColours) {
    Enter();
    const std::size_t before = LineCount(2);
    KillWithHeadshots(0, 1);
    const kx_GameData& data = *f.On(0, [] { return kx_GameData::Instance(); });
    const glm::vec4 self{0.0f, 1.0f, 0.0f, 1.0f};
    // A client shows its own player in green and others in their team's colour: client 0 has a
    // green killer, client 1 a green victim, and client 2, who took no part, sees both team
    // colours.
    const struct {
        std::size_t viewer;
        glm::vec4 killer, killed;
    } cases[] = {
        {0, self, data.Team2Color},
        {1, data.Team1Color, self},
        {2, data.Team1Color, data.Team2Color},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("client " + std::to_string(c.viewer));
        const auto line = NewestLine(c.viewer);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->killer, "P0");
        EXPECT_EQ(line->killed, "P1");
        EXPECT_EQ(line->weapon, "M4A1 [HeadShot!]");
        EXPECT_FALSE(line->headshotIcon) << "the player's own kills tell the headshot in the text";
        EXPECT_EQ(line->killerColor, c.killer);
        EXPECT_EQ(line->killedColor, c.killed);
    }
    EXPECT_EQ(LineCount(2), before + 1) << "one line per kill";
}

TEST_F(KillFeedSim, OnlyTheKillerSeesTheLocalNoticeAndTheStreak) {
    Enter();
    KillWithHeadshots(0, 1);
    for (std::size_t viewer = 0; viewer < 3; ++viewer) {
        SCOPED_TRACE("client " + std::to_string(viewer));
        const bool killer = viewer == 0;
        f.On(viewer, [&] {
            kx_LocalKillUI* notice = f.Hud(viewer).LocalKillIndividual.Get();
            ASSERT_NE(notice, nullptr);
            // The notice object exists on every client; only its active state tells the killer
            // from the rest.
            EXPECT_EQ(notice->Object().ActiveSelf(), killer);
            kx_KillNotifierManager* streaks = kx_KillNotifierUtils::GetManager();
            ASSERT_NE(streaks, nullptr);
            // The streak counts from 0 at the first kill, and -1 means no kill yet.
            EXPECT_EQ(streaks->Streak, killer ? 0 : -1);
            if (!killer) return;
            EXPECT_EQ(notice->NameText->GetText(), "P1");
            EXPECT_EQ(notice->ValueText->GetText(), "HEADSHOT!");
            EXPECT_EQ(notice->ExtraText->GetText(), "M4A1 <b>+50</b>\nHEADSHOT! +25");
        });
    }
}

TEST_F(KillFeedSim, ALineTheSenderCouldNotHaveSentIsDroppedEverywhere) {
    Enter();
    platform::LogCapture log;
    // Counted on client 1 because it receives both forged calls: they go to Others, which leaves
    // out their senders P2 and P0.
    const std::size_t before = LineCount(1);
    // P2 claims that P0 killed P1, and the master that P1 killed P2: a player's kill is told by
    // that player alone.
    const auto forge = [&](std::size_t sender, const char* killer, const char* victim) {
        f.On(sender, [&] {
            kx_KillFeed* feed = kx_KillFeed::Find();
            ASSERT_NE(feed, nullptr);
            // Calls the RPC directly instead of going through OnKillFeed, so the receivers alone
            // have to refuse it.
            feed->photonView()->Rpc("AddNewKillFeed", RpcTarget::Others,
                                    {std::string(killer), std::string(victim), std::string("M4A1 [Killed]"),
                                     std::string("Delta"), 0, 30});
        });
    };
    forge(2, "P0", "P1");
    forge(0, "P1", "P2");
    // P2 announces its own fall: that is its to tell.
    f.On(2, [&] { kx_KillFeed::Find()->OnKillFeed("P2", "", "Death by Fall", "Recon", 5, 20); });
    f.sim.Step(5);
    // Three announcements were sent and one line was added, the fall.
    EXPECT_EQ(LineCount(1), before + 1);
    ASSERT_TRUE(NewestLine(1).has_value());
    EXPECT_EQ(NewestLine(1)->killer, "P2");
    // The log shows that the forged calls did arrive and were refused, which the line count alone
    // would not.
    EXPECT_TRUE(log.Contains("AddNewKillFeed from P2 dropped"));
    EXPECT_TRUE(log.Contains("AddNewKillFeed from P0 dropped"));
}

}  // namespace
}  // namespace skirmish::sim
