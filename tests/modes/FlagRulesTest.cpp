// The flag rules every client applies to its own copy: who may take a flag and when a
// carrier's capture counts.
#include "modes/FlagRules.h"

#include <gtest/gtest.h>

namespace skirmish::flags {
namespace {

// The flag is Delta's in each row. A carried flag is refused to both teams. Otherwise its place
// matters just for Delta, who may touch it where it was dropped but not at home.
TEST(FlagRules, WhoMayTouchAFlag) {
    struct Case {
        const char* what;
        bool atHome;
        bool carried;
        Team toucher;
        bool allowed;
    };
    const Case cases[] = {
        {"the other team takes it from home", true, false, Team::Recon, true},
        {"its own team never takes it from home", true, false, Team::Delta, false},
        {"the other team takes it where it was dropped", false, false, Team::Recon, true},
        {"its own team touches it where it was dropped", false, false, Team::Delta, true},
        {"nobody takes it from its carrier", false, true, Team::Recon, false},
        {"nor does a team-mate of its owners", false, true, Team::Delta, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanBePickedUpBy(Team::Delta, c.atHome, c.carried, c.toucher), c.allowed) << c.what;
}

TEST(FlagRules, ACaptureCountsOnlyForItsCarrierAtItsOwnFlagAtHome) {
    // A claim that passes each check: Recon's flag, carried by a Delta player who is 4.99 from
    // Delta's own flag.
    const CaptureClaim good{Team::Recon, true, true, Team::Delta, true, 4.99f};
    struct Case {
        const char* what;
        CaptureClaim claim;
        CaptureVerdict verdict;
    };
    // Changes one field of a copy of the good claim, so a refusal can be traced to that field.
    auto with = [&](auto change) {
        CaptureClaim claim = good;
        change(claim);
        return claim;
    };
    // The distance limit excludes 5 itself: 4.99 passes and 5.0 is TooFar. A negative distance
    // means it could not be judged and is let through instead of being compared.
    const Case cases[] = {
        {"the carrier 4.99 away from its flag at home", good, CaptureVerdict::Allowed},
        {"a receiver that cannot judge the distance",
         with([](CaptureClaim& c) { c.distanceToOwnFlag = -1.0f; }), CaptureVerdict::Allowed},
        {"5 units away", with([](CaptureClaim& c) { c.distanceToOwnFlag = 5.0f; }), CaptureVerdict::TooFar},
        {"nobody carries the flag", with([](CaptureClaim& c) { c.carried = false; }),
         CaptureVerdict::NotCarried},
        {"the sender is not the carrier", with([](CaptureClaim& c) { c.senderOwnsCarrier = false; }),
         CaptureVerdict::NotTheCarrier},
        {"the carrier's own flag is away", with([](CaptureClaim& c) { c.ownFlagAtHome = false; }),
         CaptureVerdict::OwnFlagAway},
        {"the carrier defends this flag", with([](CaptureClaim& c) { c.carrierTeam = Team::Recon; }),
         CaptureVerdict::SameTeam},
        {"the carrier has no team", with([](CaptureClaim& c) { c.carrierTeam = Team::None; }),
         CaptureVerdict::NoTeam},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeCapture(c.claim), c.verdict) << c.what;
}

TEST(FlagRules, AtHomeWithinATinyTolerance) {
    const glm::vec3 home{3, 1, -2};
    EXPECT_TRUE(AtHome(home, home));
    // Near 3 a float step is about 0.00000024, so this offset really moves the position. The
    // tolerance lies between 0.000005 and 0.001.
    EXPECT_TRUE(AtHome(home + glm::vec3(0.000005f, 0, 0), home));
    EXPECT_FALSE(AtHome(home + glm::vec3(0.001f, 0, 0), home));
}

}  // namespace
}  // namespace skirmish::flags
