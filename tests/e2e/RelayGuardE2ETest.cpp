// The relay program's own settings and log under hostile input: staff accounts from a file,
// names that try to forge log lines, and rooms that ask for more than the relay keeps.
#include "e2e/RelayE2EFixture.h"

#include <unistd.h>
#include "platform/net/QuickStaffHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace skirmish::e2e {
namespace {

// Runs the relay program with a good staff file, a broken one and its default settings, then
// judges it by its exit status, its log and what the clients see. BossStaffFile writes the good
// file while the base of RelayStaffE2E is being constructed, and the destructor finds it again
// through StaffFilePath. The later tests use RelayE2E directly and hand the relay hostile names,
// an extreme room lifetime and more buffered calls than it keeps.
constexpr const char* kBadge = "<color=#FF0000FF>[Admin]</color>";

// One file per process and test, so parallel runs never share one.
std::filesystem::path StaffFilePath() {
    // Call this only while a test is running, since current_test_info() is null otherwise; a
    // fixture's constructor and destructor count as running. Within one test each call yields the
    // same path.
    return std::filesystem::temp_directory_path() /
           ("skirmish-staff-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
}

std::filesystem::path StaffFile(const std::string& contents) {
    // The temporary stream is closed at the end of this statement, so the contents are written out
    // before a relay is given the path.
    std::ofstream(StaffFilePath()) << contents;
    return StaffFilePath();
}

// The file is written before the relay starts, since the base class starts it.
std::filesystem::path BossStaffFile() {
    // The badge goes into the JSON unescaped, so it must hold no quote or backslash.
    return StaffFile(R"({"Boss": {"Password": ")" + platform::QuickStaffHash("tr0ub4dor") +
                     R"(", "UserRole": ")" + std::string(kBadge) + R"("}})");
}

class RelayStaffE2E : public RelayE2E {
protected:
    RelayStaffE2E() : RelayE2E({"--staff", BossStaffFile().string()}) {}
    ~RelayStaffE2E() override { std::filesystem::remove(StaffFilePath()); }
};

TEST_F(RelayStaffE2E, TheRelaySignsInStaffFromItsFileAndStampsTheRole) {
    // A wrong password and a bare staff name are refused at the hello.
    for (const char* password : {"guess-one", ""}) {
        // Connected() would fail the test here, as it expects the client to reach
        // ConnectedToMaster.
        const std::size_t i = sim.AddClient();
        bool refused = false;
        // Declared after refused and so destroyed before it, which keeps the callback from writing
        // to a dead variable.
        platform::Subscription<const std::string&> onRefused{sim.Net(i).OnSignInRefused,
                                                             [&](const std::string&) { refused = true; }};
        platform::ConnectSettings settings;
        settings.NickName = settings.UserId = "Boss";
        settings.StaffPassword = password;
        ASSERT_TRUE(sim.Net(i).Connect(platform::ConnectEnet(Endpoint()), settings));
        EXPECT_TRUE(Until([&] { return refused && !sim.Net(i).IsConnected(); })) << '"' << password << '"';
    }

    const std::size_t boss = Connected("Boss", "tr0ub4dor");
    EXPECT_EQ(sim.Net(boss).StaffRole(), kBadge);
    const std::size_t guest = Connected("Guest");
    EXPECT_EQ(sim.Net(guest).StaffRole(), "");
    sim.Net(boss).CreateRoom("Arena", {});
    ASSERT_TRUE(Until([&] { return sim.Net(boss).InRoom(); }));
    Join(guest, "Arena");
    const platform::ActorNumber bossActor = sim.Net(boss).LocalActor();
    ASSERT_TRUE(Until([&] { return sim.Net(guest).Player(bossActor) != nullptr; }));
    EXPECT_EQ(*sim.Net(guest).Player(bossActor)->Property("UserRole"), Variant(kBadge));
    EXPECT_EQ(*sim.Net(guest).LocalPlayer()->Property("UserRole"), Variant(""));

    // A guest that puts on the badge itself changes nothing anywhere.
    sim.Net(guest).SetLocalPlayerProperties({{"UserRole", kBadge}, {"Kills", 3}});
    // This second update is a marker: once the boss sees 4 kills, the earlier update with the
    // badge has had its turn too, so an empty role then means the badge was dropped and not merely
    // late.
    sim.Net(guest).SetLocalPlayerProperties({{"Kills", 4}});
    ASSERT_TRUE(Until([&] {
        const platform::Variant* kills = sim.Net(boss).Player(sim.Net(guest).LocalActor())->Property("Kills");
        return kills && *kills == Variant(4);
    }));
    EXPECT_EQ(*sim.Net(boss).Player(sim.Net(guest).LocalActor())->Property("UserRole"), Variant(""));

    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(relay.Output().find("1 staff accounts"), std::string::npos) << relay.Output();
    EXPECT_NE(relay.Output().find("signed in staff account \"Boss\""), std::string::npos);
    for (const char* secret : {"tr0ub4dor", "guess-one"})
        EXPECT_EQ(relay.Output().find(secret), std::string::npos) << "a password reached the log";
}

// A plain TEST, because the SetUp of RelayE2E fails on port 0, which is the outcome wanted here.
// Exit status 2 tells this refusal from a clean stop's 0.
TEST(RelayStaffFileE2E, ABrokenStaffFileStopsTheRelayNamingItAndNotEchoingIt) {
    const auto file = StaffFile(R"({"Boss": {"Password": "plain-text-password", "UserRole": "x"}})");
    RelayProcess relay({"--staff", file.string()});
    EXPECT_EQ(relay.Port(), 0) << "a relay with a broken staff file must not serve";
    EXPECT_EQ(relay.Stop(), 2);
    EXPECT_NE(relay.Output().find(file.filename().string()), std::string::npos) << relay.Output();
    EXPECT_NE(relay.Output().find("/Boss/Password"), std::string::npos) << relay.Output();
    EXPECT_EQ(relay.Output().find("plain-text-password"), std::string::npos) << "the value was echoed";
    std::filesystem::remove(file);
}

TEST_F(RelayE2E, NamesCannotForgeLogLinesOrReachTheTerminal) {
    // The name holds a real newline and a real escape byte. The log must show them as visible
    // text, which is why the first two searches below double the backslashes.
    const std::string forged = "Eve\n[00:00:00.000] [info] Relay for region eu up\x1b[2J";
    const std::size_t eve = Connected(forged);
    sim.Net(eve).CreateRoom("Den\r\nRoom \"Arena\" closed", {});
    ASSERT_TRUE(Until([&] { return sim.Net(eve).InRoom(); }));
    EXPECT_EQ(relay.Stop(), 0);
    const std::string& out = relay.Output();
    EXPECT_NE(out.find("Eve\\n[00:00:00.000]"), std::string::npos) << out;
    EXPECT_NE(out.find("\\x1b[2J"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "a terminal escape reached the log";
    EXPECT_EQ(out.find("\n[00:00:00.000]"), std::string::npos) << "a name started a line of its own";
    // No room called Arena exists in this test, so such a line could come only from the room name
    // above.
    EXPECT_EQ(out.find("\nRoom \"Arena\" closed"), std::string::npos);
}

TEST_F(RelayE2E, ARoomAskingToOutliveItsPlayersForeverIsCutToTheCap) {
    const std::size_t a = Connected("Ann");
    platform::RoomOptions options;
    // The largest 32-bit signed value, in milliseconds, is about 24.8 days; the relay cuts it to
    // 300000 ms, which is 5 minutes. Ann is still in the room at the stop, so the cut is logged
    // without the room ever having emptied.
    options.EmptyRoomTtl = 2147483647;
    sim.Net(a).CreateRoom("Forever", options);
    ASSERT_TRUE(Until([&] { return sim.Net(a).InRoom(); }));
    EXPECT_EQ(relay.Stop(), 0);
    EXPECT_NE(
        relay.Output().find("cut the empty-room lifetime of \"Forever\" from 2147483647 ms to 300000 ms"),
        std::string::npos)
        << relay.Output();
}

TEST_F(RelayE2E, ARoomHoldsNoMoreBufferedBytesThanItsCap) {
    // 160 buffered calls of 30 KB: about 4.8 MB asked for, 4 MiB kept.
    auto host = platform::ConnectEnet(Endpoint());
    ASSERT_NE(host, nullptr);
    using platform::wire::Msg;
    auto say = [&](Msg type, const platform::VariantArray& args) {
        host->Send(platform::wire::Encode(type, args), platform::Channel::Reliable);
    };
    say(Msg::Hello, {"1.0", "eu", "Hoarder", "Hoarder"});
    say(Msg::CreateRoom, {"Attic", platform::VariantMap{}});
    // The size sets the count expected at the end: 4 MiB is 4194304 bytes, 139 calls carry 4170000
    // bytes of payload and a 140th would make 4200000. Changing the size or the cap changes that
    // 139.
    const platform::VariantArray bulk{Variant(platform::Bytes(30000, 0x42))};
    for (int i = 0; i < 160; ++i)
        say(Msg::Rpc, {1001, "Note", static_cast<int>(RpcTarget::AllBuffered), 0, bulk});
    // The pong comes once the relay has handled every call before the ping.
    say(Msg::Ping, {7});
    std::vector<platform::Bytes> inbox;
    auto ponged = [&] {
        host->Receive(0.0, inbox);
        return std::any_of(inbox.begin(), inbox.end(), [](const platform::Bytes& b) {
            auto packet = platform::wire::Decode(b, platform::ClientDecoderLimits());
            return packet && packet->type == Msg::Pong;
        });
    };
    ASSERT_TRUE(Until(ponged, 15.0)) << relay.Output();
    const std::string refusal = "keeps no more messages for late joiners: its bytes reached the cap";
    // The log reaches the test by another way than the pong, so the line may still be on its way
    // and is waited for.
    ASSERT_TRUE(Until([&] { return relay.Output().find(refusal) != std::string::npos; })) << relay.Output();
    std::vector<platform::Bytes> ignored;

    // The relay goes on: a late joiner gets in with what was kept, 139 calls of 30 KB (the
    // calls name a view it does not have, so each is dropped with a line).
    platform::LogCapture log;
    // Keeps the expected dropped-call lines off the console while the capture goes on counting
    // them. An ASSERT before the console is turned on again could return early and leave it off
    // for later tests.
    platform::SetConsoleLogEnabled(false);
    const std::size_t late = Connected("Late");
    sim.Net(late).JoinRoom("Attic");
    EXPECT_TRUE(Until(
        [&] {
            host->Receive(0.0, ignored);
            return sim.Net(late).InRoom() && log.Count("Dropped call \"Note\"") >= 139;
        },
        15.0))
        << "the late joiner never got in";
    // The wait ends at 139 or more; ten further frames give a surplus call time to arrive, so that
    // the exact count below would catch it.
    sim.Step(10);
    platform::SetConsoleLogEnabled(true);
    EXPECT_EQ(log.Count("Dropped call \"Note\""), 139);
    EXPECT_EQ(relay.Stop(), 0);
}

}  // namespace
}  // namespace skirmish::e2e
