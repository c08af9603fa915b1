// Two real game processes on the real relay: one runs a match, the other joins it late.
#include "e2e/ChildProcess.h"
#include "e2e/RelayProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace skirmish::e2e {
namespace {

ChildProcess HeadlessGame(const RelayProcess& relay, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless",   "--relay", relay.Address(), "--players", "1",
                                  "--round-time", "300",     "--map",         "TestArena"};
    args.insert(args.end(), extra.begin(), extra.end());
    return ChildProcess(SKIRMISH_GAME_PROGRAM, args);
}

// "clock[NAME]: MM:SS S s after joining": the clock text and the delay.
struct ClockLine {
    std::string text;
    double delay = -1.0;
};

ClockLine ReadClock(const std::string& output, std::size_t at) {
    const std::size_t colon = output.find("]: ", at);
    const std::size_t end = output.find('\n', at);
    if (colon == std::string::npos || end == std::string::npos) return {};
    const std::string rest = output.substr(colon + 3, end - colon - 3);
    return {rest.substr(0, 5), std::stod(rest.substr(6))};
}

TEST(LateJoinE2E, AGuestJoiningARunningMatchGetsTheClockAndSeesTheHostLeaveAtOnce) {
    RelayProcess relay;
    ASSERT_NE(relay.Port(), 0) << "the relay did not start:\n" << relay.Output();
    ChildProcess host = HeadlessGame(relay, {"--room-size", "2"});
    ASSERT_NE(host.WaitFor("clock[Player1]: ", 10.0), std::string::npos) << host.Output();

    ChildProcess guest = HeadlessGame(relay, {"--join"});
    const std::size_t at = guest.WaitFor("clock[Guest1]: ", 10.0);
    ASSERT_NE(at, std::string::npos) << "the guest's clock never started:\n" << guest.Output();
    ASSERT_NE(guest.WaitFor("\n", 1.0, at), std::string::npos);
    const ClockLine clock = ReadClock(guest.Output(), at);
    EXPECT_NE(clock.text, "00:00");
    EXPECT_GE(clock.delay, 0.0);
    EXPECT_LE(clock.delay, 1.0) << "the round clock came late:\n" << guest.Output();
    EXPECT_EQ(guest.Output().find("unknown view"), std::string::npos) << guest.Output();

    // A host ended by SIGTERM leaves the room: the guest hears of it well before a link timeout.
    const std::size_t before = guest.Output().size();
    EXPECT_EQ(host.Stop(), 0) << host.Output();
    EXPECT_NE(host.Output().find("stopped by a signal"), std::string::npos) << host.Output();
    EXPECT_NE(guest.WaitFor("Player disconnected: Player1", 2.0, before), std::string::npos)
        << guest.Output();
    EXPECT_EQ(guest.Stop(), 0) << guest.Output();
}

}  // namespace
}  // namespace skirmish::e2e
