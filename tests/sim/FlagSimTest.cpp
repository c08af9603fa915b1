// Capture the flag with four clients on the loopback relay: every copy of both flags follows
// the same pick-ups, drops, returns and captures, a capture scores once for the carrier's
// team, and calls from clients that could not have made them change nothing.
#include "sim/FourPlayerMatch.h"

#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "modes/kx_FlagInfo.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skirmish::sim {
namespace {

using platform::RpcTarget;

// Plays capture the flag on four simulated clients and checks that they agree after each pick-up,
// drop, return and capture. The helpers gather one value per client, such as the carrier's view id
// or a team's score, and the tests compare the list with Everyone(value), so one client that
// differs fails the check. Enter has to come first, as it fills the match and starts recording
// feed texts. Move, Kill and Call then act and step the simulation themselves, so their effects
// have time to reach the other clients before a test reads them.
constexpr int kDeltaFlag = 20;
constexpr int kReconFlag = 21;
const glm::vec3 kDeltaHome{-20, 0, 0};
const glm::vec3 kReconHome{20, 0, 0};

class FlagSim : public FourPlayerMatch {
public:
    // The limit travels as the room's maxKills. Listening starts only once everyone has spawned,
    // so the recorded feeds hold nothing from the entry itself.
    void Enter(int scoreLimit = 0) {
        EnterAll(GameMode::CTF, scoreLimit);
        for (std::size_t i = 0; i < f.sim.Count(); ++i) ListenToFeed(i);
    }
    void ListenToFeed(std::size_t i) {
        if (feeds.size() <= i) feeds.resize(i + 1);
        // OnKillFeed() takes no client, so it is called inside f.On to reach client i's event. The
        // callback looks up feeds[i] at each call instead of keeping a reference, because a later
        // resize may move the inner vectors.
        f.On(i, [&] {
            subscriptions.emplace_back(
                kx_EventHandler::OnKillFeed(),
                [this, i](const std::string&, const std::string&, const std::string& text, const std::string&,
                          int, int) { feeds[i].push_back(text); });
        });
    }
    // Null when this client has no view with that id, or when the view's object is no flag.
    kx_FlagInfo* Flag(std::size_t viewer, int viewId) {
        platform::NetworkView* view = f.sim.Net(viewer).FindView(viewId);
        return view ? view->Object().GetComponent<kx_FlagInfo>() : nullptr;
    }
    // Each client's carrier of the flag, as the carrier's view id (0: none, -1: no flag).
    std::vector<int> Carriers(int flagView) {
        std::vector<int> out;
        for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
            const kx_FlagInfo* flag = Flag(viewer, flagView);
            const kx_PlayerSettings* carrier = flag ? flag->Carrier() : nullptr;
            // The missing flag is tested first: the carrier is null in that case too, and would
            // otherwise read as 0, a flag nobody carries. View ids are compared because each
            // client has its own copy of the character, so pointers would differ between clients.
            out.push_back(!flag     ? -1
                          : carrier ? carrier->Object().GetComponent<platform::NetworkView>()->ViewID()
                                    : 0);
        }
        return out;
    }
    // A client without the flag also gives false here; Carriers tells the two apart with its -1.
    std::vector<bool> AtHome(int flagView) {
        std::vector<bool> out;
        for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer) {
            const kx_FlagInfo* flag = Flag(viewer, flagView);
            out.push_back(flag && flag->IsHome());
        }
        return out;
    }
    // The length follows the number of clients at the time of the call. The argument's type picks
    // the overload: Everyone(0) makes a list for Carriers or TeamScores, Everyone(true) one for
    // AtHome.
    std::vector<int> Everyone(int value) { return std::vector<int>(f.sim.Count(), value); }
    std::vector<bool> Everyone(bool value) { return std::vector<bool>(f.sim.Count(), value); }
    // A client that holds no value for the key gives -1, so a score that was never set cannot pass
    // for 0.
    std::vector<int> TeamScores(std::string_view key) {
        std::vector<int> out;
        for (std::size_t viewer = 0; viewer < f.sim.Count(); ++viewer)
            out.push_back(f.On(viewer, [&] { return MatchRoom::RoomInt(key).value_or(-1); }));
        return out;
    }
    // Looks the player up by actor number in client 0's room, so this is the score as the master
    // sees it.
    int PlayerScore(std::size_t player) {
        return f.On(0, [&] {
            return MatchRoom::PlayerInt(*f.sim.Net(0).Player(f.sim.Net(player).LocalActor()),
                                        PropertiesKeys::ScoreKey);
        });
    }
    void Take(std::size_t player, int flagView, const glm::vec3& home) {
        Move(player, home);
        ASSERT_EQ(Carriers(flagView), Everyone(ViewOf(player))) << "P" << player << " did not take the flag";
    }
    // The death starts on the player's own client and own copy; the five steps carry it to the
    // others.
    void Kill(std::size_t player) {
        f.On(player,
             [&] { Character(player, player)->Object().GetComponent<kx_PlayerDamageManager>()->Suicide(); });
        f.sim.Step(5);
    }
    void Call(std::size_t sender, int flagView, const std::string& name, platform::VariantArray args) {
        f.On(sender, [&] { f.sim.Net(sender).FindView(flagView)->Rpc(name, RpcTarget::All, args); });
        f.sim.Step(5);
    }

    std::vector<std::vector<std::string>> feeds;
    // Declared after feeds and therefore destroyed before it, so the callbacks' target outlives
    // the subscriptions.
    std::vector<platform::Subscription<const std::string&, const std::string&, const std::string&,
                                       const std::string&, int, int>>
        subscriptions;
};

TEST_F(FlagSim, ACarrierBringsTheFlagHomeForOnePointOnEveryClientAndTheLimitEndsTheMatch) {
    // A limit of 2 lets the match go on after P2's capture and Recon's, and end with P0's, the
    // second for Delta.
    Enter(2);
    EXPECT_EQ(AtHome(kDeltaFlag), Everyone(true));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(true));
    Move(2, kDeltaHome);
    EXPECT_EQ(Carriers(kDeltaFlag), Everyone(0)) << "a team never takes its own flag from home";

    Take(2, kReconFlag, kReconHome);
    EXPECT_EQ(feeds[2].back(), "Obtained at the Recon flag");
    Move(2, {0, 0, 5});
    for (std::size_t viewer = 0; viewer < 4; ++viewer) {
        const kx_FlagInfo* flag = Flag(viewer, kReconFlag);
        EXPECT_LT(glm::length(flag->GetTransform().Position() - Character(2, viewer)->FlagPoint().Position()),
                  0.01f)
            << "the flag rides on the carrier's back on client " << viewer;
    }
    // Read after the pick-up, so the difference below covers only the way home and the capture.
    const int before = PlayerScore(2);
    // P2 stops at (-17, 0, 0), three units from where Delta's flag stands: a capture needs no
    // exact hit.
    Move(2, kDeltaHome + glm::vec3(3, 0, 0));
    EXPECT_EQ(Carriers(kReconFlag), Everyone(0));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(true));
    EXPECT_EQ(TeamScores(PropertiesKeys::Team1Score), Everyone(1));
    EXPECT_EQ(TeamScores(PropertiesKeys::Team2Score), Everyone(0));
    EXPECT_EQ(feeds[2].back(), "Has capture Flag");
    EXPECT_GE(PlayerScore(2) - before, 150);
    EXPECT_LE(PlayerScore(2) - before, 199);
    EXPECT_FALSE(f.Clock(0).isFinish);

    // A Recon capture scores for Recon.
    Take(3, kDeltaFlag, kDeltaHome);
    Move(3, kReconHome);
    EXPECT_EQ(TeamScores(PropertiesKeys::Team2Score), Everyone(1));
    EXPECT_EQ(TeamScores(PropertiesKeys::Team1Score), Everyone(1));
    EXPECT_EQ(AtHome(kDeltaFlag), Everyone(true));

    Take(0, kReconFlag, kReconHome);
    Move(0, kDeltaHome);
    EXPECT_EQ(TeamScores(PropertiesKeys::Team1Score), Everyone(2));
    EXPECT_TRUE(f.AllFinished()) << "the score limit ends the round everywhere";
}

TEST_F(FlagSim, NoCaptureWhileTheCarriersOwnFlagIsAway) {
    Enter();
    Take(2, kReconFlag, kReconHome);
    // P1 stays at Delta's home with the flag on his back, so P2 reaches the right place but his
    // own flag is not at home there.
    Take(1, kDeltaFlag, kDeltaHome);
    Move(2, kDeltaHome);
    EXPECT_EQ(Carriers(kReconFlag), Everyone(ViewOf(2)));
    EXPECT_EQ(TeamScores(PropertiesKeys::Team1Score), Everyone(0));
}

TEST_F(FlagSim, ACarrierWhoDiesDropsTheFlagWhichGoesHomeByATeamMatesTouchOrByItself) {
    Enter();
    Take(2, kReconFlag, kReconHome);
    const glm::vec3 field{5, 0, 8};
    Move(2, field);
    Kill(2);
    EXPECT_EQ(Carriers(kReconFlag), Everyone(0));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(false)) << "the flag lies where its carrier fell";
    const float timer = Flag(3, kReconFlag)->m_ReturnTimer;
    EXPECT_GT(timer, 9.0f);

    // A Recon player touches its own dropped flag: the master sends it home.
    Move(3, Flag(3, kReconFlag)->GetTransform().Position() - glm::vec3(0, 1, 0));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(true));
    EXPECT_EQ(feeds[3].back(), "Obtained at the Delta flag") << "the own flag's touch is noticed too";

    // Taken again and dropped again, it comes home alone when its timer runs out; the Recon
    // player who returned it steps away first, or his touch would send it home again.
    ASSERT_TRUE(WaitUnprotected(2));
    // From (20, 0, 10) he is 10 units from the flag's home and about 15 from the field where P0
    // will drop it.
    Move(3, kReconHome + glm::vec3(0, 0, 10));
    Take(0, kReconFlag, kReconHome);
    Move(0, field);
    Kill(0);
    EXPECT_EQ(AtHome(kReconFlag), Everyone(false));
    // At 60 steps a second this is 540 steps, and the flag must still lie there. The next 90 make
    // 10.5 seconds, by which time it must be home, so the return is pinned between the two.
    f.sim.Step(static_cast<int>(9.0f * 60));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(false));
    f.sim.Step(static_cast<int>(1.5f * 60));
    EXPECT_EQ(AtHome(kReconFlag), Everyone(true));
    EXPECT_EQ(Carriers(kReconFlag), Everyone(0));
}

TEST_F(FlagSim, ALateJoinerSeesTheCarriedFlagOnItsCarrier) {
    Enter();
    Take(1, kDeltaFlag, kDeltaHome);
    Move(1, {0, 0, -6});
    const std::size_t late = f.Enter(setup);
    f.sim.Step(10);
    const kx_FlagInfo* flag = Flag(late, kDeltaFlag);
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(flag->Carrier(), nullptr);
    // The carrier must be the late client's own copy of P1, found by view id there, not merely
    // some character.
    EXPECT_EQ(flag->Carrier(), Character(1, late));
    EXPECT_FALSE(flag->IsHome());
    EXPECT_TRUE(Flag(late, kReconFlag)->IsHome());
}

TEST_F(FlagSim, CallsFromClientsThatCouldNotHaveMadeThemChangeNothing) {
    Enter();
    Take(2, kReconFlag, kReconHome);
    // Away from both the flag's home and the origin named in the forged drop, so an accepted
    // return or drop would visibly shift the flag.
    Move(2, {0, 0, 4});
    const int master = f.sim.Net(0).LocalActor();
    const int p1 = f.sim.Net(1).LocalActor();
    const int p2 = f.sim.Net(2).LocalActor();
    struct Forged {
        const char* what;
        std::size_t sender;
        std::string name;
        platform::VariantArray args;
    };
    // OnPickup takes an actor number and then a character's view id. The last two rows each pair
    // one value of the sender's own with one of somebody else's, so both have to be checked
    // against the sender.
    const std::vector<Forged> forged = {
        {"a capture by a player who carries nothing", 0, "OnCapture", {master}},
        {"a capture in the carrier's name", 3, "OnCapture", {p2}},
        {"a capture by the defending team", 1, "OnCapture", {p1}},
        {"a drop from a client that is not the master", 3, "OnDrop", {glm::vec3(0, 0, 0)}},
        {"a return from a client that is not the master", 1, "OnReturn", {}},
        {"a pick-up with another player's character", 3, "OnPickup", {f.sim.Net(3).LocalActor(), ViewOf(2)}},
        {"a pick-up in another player's name", 3, "OnPickup", {p1, ViewOf(3)}},
    };
    const glm::vec3 carried = Flag(0, kReconFlag)->GetTransform().Position();
    for (const Forged& call : forged) {
        // A fresh capture for each call: OnCapture occurs in three rows, and the log of an earlier
        // one must not satisfy a later check.
        platform::LogCapture log;
        Call(call.sender, kReconFlag, call.name, call.args);
        EXPECT_EQ(Carriers(kReconFlag), Everyone(ViewOf(2))) << call.what;
        EXPECT_LT(glm::length(Flag(0, kReconFlag)->GetTransform().Position() - carried), 0.01f)
            << call.what << ": the flag stays on its carrier";
        EXPECT_EQ(TeamScores(PropertiesKeys::Team1Score), Everyone(0)) << call.what;
        EXPECT_EQ(TeamScores(PropertiesKeys::Team2Score), Everyone(0)) << call.what;
        EXPECT_TRUE(log.Contains(call.name)) << call.what << " is not logged";
    }
}

}  // namespace
}  // namespace skirmish::sim
