#include "match/HeadlessMatch.h"

#include "platform/net/EnetSupport.h"

#include "bots/kx_AIMananger.h"
#include "hud/kx_GameTexts.h"
#include "match/KillFeedReader.h"
#include "match/MatchRoom.h"
#include "match/MatchSimulation.h"
#include "match/PropertiesKeys.h"
#include "match/SimulatedPlayerBrain.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoomSettings.h"
#include "match/kx_RoundTime.h"
#include "modes/kx_FlagInfo.h"
#include "platform/core/AppLifecycle.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <ostream>

namespace skirmish {

namespace {

constexpr const char* kRoomName = "Headless";
// Seconds after the last round's end before the scoreboards are read.
constexpr double kScoresSettle = 3.0;

// Set from a signal handler; read once per frame.
std::atomic<bool> g_stopRequested = false;

RoomSettings RoomOf(const HeadlessMatchOptions& o) {
    RoomSettings s;
    // Seats for players who join later from another process.
    s.maxPlayers = std::max(o.players + o.bots, o.roomSize);
    s.timeRoom = o.roundTime;
    s.mode = o.mode;
    s.levelName = o.map;
    s.customSceneName = o.map;
    s.roundStyle = o.style;
    s.autoTeam = true;
    s.maxKills = o.maxKills;
    // Simulated links may be slow on purpose; nobody is turned away for it.
    s.maxPing = 1000;
    s.password = o.password;
    s.withBots = o.bots > 0;
    return s;
}

// What one simulated player does besides what the match does by itself.
struct SimulatedPlayer {
    std::string scoreboard;
    bool snapped = false;
    double roundsOverAt = -1.0;
    double idleSince = -1.0;
    double joinedAt = 0.0;
    bool clockSeen = false;
};

// One line when the round clock first shows a time, so a late joiner's clock can be checked
// from outside the process.
void ReportClock(SimulatedPlayer& state, const std::string& nickName, double now, std::ostream& out) {
    const kx_RoundTime* clock = kx_RoundTime::Instance();
    if (state.clockSeen || !clock || !clock->Initialized || clock->CurrentTime <= 0.0f) return;
    state.clockSeen = true;
    const int left = static_cast<int>(std::ceil(clock->CurrentTime));
    out << fmt::format("clock[{}]: {:02}:{:02} {:.2f} s after joining\n", nickName, left / 60, left % 60,
                       now - state.joinedAt)
        << std::flush;
}

// A player whose round restarted picks the smaller team again, as a person at the menu would;
// players are staggered so they see each other's choice.
void ChooseTeamIfIdle(SimulatedPlayer& state, std::size_t index, double now) {
    kx_RoomMenu* menu = kx_RoomMenu::Instance();
    kx_RoundTime* clock = kx_RoundTime::Instance();
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (!menu || !clock || !manager || !manager->EnterInGamePlay) return;
    if (menu->isPlaying || menu->isFinish || clock->isFinish) {
        state.idleSince = -1.0;
        return;
    }
    if (state.idleSince < 0.0) state.idleSince = now;
    if (now - state.idleSince < 0.5 + 0.25 * static_cast<double>(index)) return;
    if (menu->Mode == GameMode::FFA) return menu->JoinTeam(0);
    menu->JoinTeam(menu->GetPlayerInReconCount() < menu->GetPlayerInDeltaCount() ? 2 : 1);
}

struct MatchResult {
    std::vector<std::pair<std::string, std::string>> scoreboards;  // client, its view
    std::string winner = "None";
    int rounds = 0;
    int kills = 0;
    int captures = 0;
    double simSeconds = 0.0;
    bool finished = false;
    bool stopped = false;
};

// Plays the match; the clients are gone when it returns, so their farewells precede the
// summary lines. False when the match could not be set up.
bool PlayMatch(const HeadlessMatchOptions& o, MatchResult& result, std::ostream& out);

}  // namespace

std::string ScoreboardOf() {
    auto players = MatchRoom::Players();
    std::sort(players.begin(), players.end(), [](const platform::NetPlayer* a, const platform::NetPlayer* b) {
        return a->NickName < b->NickName;
    });
    std::string line;
    for (const platform::NetPlayer* p : players) {
        if (!line.empty()) line += "; ";
        std::string team = MatchRoom::PlayerText(*p, PropertiesKeys::TeamKey);
        line += fmt::format("{} {} {} {} {}", p->NickName, team.empty() ? "None" : team,
                            MatchRoom::PlayerInt(*p, PropertiesKeys::KillsKey),
                            MatchRoom::PlayerInt(*p, PropertiesKeys::DeathsKey),
                            MatchRoom::PlayerInt(*p, PropertiesKeys::ScoreKey));
    }
    const kx_AIMananger* bots = kx_AIMananger::Instance();
    if (!bots) return line;
    std::vector<BotsStats> records = bots->BotsStatistics;
    std::sort(records.begin(), records.end(),
              [](const BotsStats& a, const BotsStats& b) { return a.Name < b.Name; });
    for (const BotsStats& bot : records) {
        if (!line.empty()) line += "; ";
        line += fmt::format("{} {} {} {} {}", bot.Name, ToString(bot.Team), bot.Kills, bot.Deaths, bot.Score);
    }
    return line;
}

HeadlessMatchCommand ParseHeadlessMatchArgs(int argc, const char* const* argv, std::ostream& out,
                                            std::ostream& err) {
    HeadlessMatchCommand command;
    HeadlessMatchOptions& o = command.options;
    CLI::App app{"skirmish --headless: a whole match on a virtual clock"};
    bool headless = false;
    bool oneMatch = false;
    std::string mode = "TDM";
    std::string dataDir;
    // A later repetition of an option wins, so scripts can append overrides.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--players", o.players, "Simulated clients")->check(CLI::Range(1, 64));
    app.add_option("--bots", o.bots, "Bots in the room besides the players")->check(CLI::Range(0, 32));
    app.add_option("--room-size", o.roomSize,
                   "Seats in the room, for players who join later (default: --players)")
        ->check(CLI::Range(1, 64));
    app.add_option("--mode", mode, "Game mode")->check(CLI::IsMember({"TDM", "FFA", "CTF", "DM"}));
    app.add_option("--map", o.map, "Scene of the match");
    app.add_option("--round-time", o.roundTime, "Round length in seconds")->check(CLI::Range(1, 86400));
    auto* rounds =
        app.add_option("--rounds", o.rounds, "Rounds to play in the same map")->check(CLI::Range(1, 1000));
    app.add_flag("--one-match", oneMatch, "One round, then the summary and back to the lobby")
        ->excludes(rounds);
    app.add_option("--max-kills", o.maxKills, "Score limit (0: none)")->check(CLI::Range(0, 100000));
    app.add_option("--seed", o.seed, "Seed of the random numbers");
    app.add_option("--password", o.password, "Room password");
    app.add_option("--net-latency", o.latencyMs, "One-way latency in milliseconds")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--net-jitter", o.jitterMs, "Added random delay in milliseconds")
        ->check(CLI::Range(0.0, 10000.0));
    app.add_option("--net-loss", o.loss, "Share of unreliable packets lost")->check(CLI::Range(0.0, 1.0));
    app.add_option("--relay", o.relay, "host:port of a running relay");
    app.add_flag("--join", o.join, "Join the match another skirmish --headless runs on the relay");
    app.add_option("--assets", o.assetsDir, "Folder with the game's content");
    app.add_option("--data", dataDir, "Accepted for the windowed game; every client gets its own folder");
    // "--rounds" alone asks for the rounds style: play two rounds, so the restart shows.
    std::vector<std::string> args;
    for (int i = argc - 1; i >= 1; --i) {
        const std::string arg = argv[i];
        const bool bareRounds = arg == "--rounds" && (args.empty() || args.back().starts_with("-"));
        args.push_back(arg);
        if (bareRounds) args.insert(args.end() - 1, "2");
    }
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return command;
    } catch (const CLI::ParseError& e) {
        err << "skirmish: " << e.what() << "\n" << app.help();
        command.exitCode = 2;
        return command;
    }
    if (o.join && o.relay.empty()) {
        err << "skirmish: --join needs --relay\n" << app.help();
        command.exitCode = 2;
        return command;
    }
    if (!o.relay.empty() && !platform::ParseEnetEndpoint(o.relay)) {
        err << "skirmish: --relay expects host:port\n" << app.help();
        command.exitCode = 2;
        return command;
    }
    o.mode = GameModeFromName(mode).value_or(GameMode::TDM);
    if (oneMatch) {
        o.style = RoundStyle::OneMacht;
        o.rounds = 1;
    }
    command.run = true;
    return command;
}

int RunHeadlessMatch(const HeadlessMatchOptions& o, std::ostream& out) {
    const auto wallStart = std::chrono::steady_clock::now();
    MatchResult result;
    if (!PlayMatch(o, result, out)) return 1;
    for (const auto& [client, board] : result.scoreboards)
        out << "scoreboard[" << client << "]: " << board << "\n";
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << fmt::format(
        "match: mode={} map={} players={} bots={} rounds={} kills={} winner={} sim_seconds={:.1f} "
        "wall_seconds={:.2f} speed={:.1f}x{}\n",
        ToString(o.mode), o.map, o.players, o.bots, result.rounds, result.kills, result.winner,
        result.simSeconds, wall, wall > 0.0 ? result.simSeconds / wall : 0.0,
        o.mode == GameMode::CTF ? fmt::format(" captures={}", result.captures) : std::string());
    if (result.stopped) out << "match: stopped by a signal, every client left the room\n";
    out.flush();
    return result.finished || result.stopped ? 0 : 1;
}

namespace {

// Every client enters the room: the first opens it unless the match is another process's.
bool EnterRoom(MatchSimulation& sim, const HeadlessMatchOptions& o, std::vector<SimulatedPlayer>& states) {
    for (std::size_t i = 0; i < sim.Count(); ++i) {
        states[i].joinedAt = sim.Now();
        if (i == 0 && !o.join) {
            if (!sim.CreateRoom(0, kRoomName, RoomOf(o)) || sim.MapFailed()) {
                platform::LogError("The room could not be created or its map loaded");
                return false;
            }
            continue;
        }
        if (!sim.JoinRoom(i, kRoomName, o.password) || sim.MapFailed()) {
            platform::LogError("{} could not join the room", sim.NickName(i));
            return false;
        }
        sim.Step(15);  // players come in one after another, as people do
    }
    return true;
}

bool PlayMatch(const HeadlessMatchOptions& o, MatchResult& result, std::ostream& out) {
    MatchSimulation::Options simOptions;
    simOptions.seed = o.seed;
    simOptions.assetsDir = o.assetsDir;
    simOptions.conditions.latency = o.latencyMs / 1000.0;
    simOptions.conditions.jitter = o.jitterMs / 1000.0;
    simOptions.conditions.loss = o.loss;
    simOptions.relay = o.relay;
    MatchSimulation sim(simOptions);
    const std::string prefix = o.join ? "Guest" : "Player";
    for (int i = 0; i < o.players; ++i) sim.AddClient(prefix + std::to_string(i + 1));
    for (std::size_t i = 0; i < sim.Count(); ++i) {
        if (!sim.Connect(i)) {
            platform::LogError("{} could not connect to the relay", sim.NickName(i));
            return false;
        }
    }
    std::vector<SimulatedPlayer> states(sim.Count());
    std::vector<SimulatedPlayerBrain> brains;
    for (std::size_t i = 0; i < sim.Count(); ++i) brains.emplace_back(o.seed, i);
    // A death without a killer (a fall, a suicide) is told by its victim's client alone, so each
    // prints once; kills are read off the first client's feed below.
    std::vector<platform::Subscription<const std::string&, const std::string&, const std::string&,
                                       const std::string&, int, int>>
        selfDeaths;
    for (std::size_t i = 0; i < sim.Count(); ++i) {
        sim.With(i, [&] {
            selfDeaths.emplace_back(
                kx_EventHandler::OnKillFeed(), [&](const std::string& victim, const std::string& killed,
                                                   const std::string& how, const std::string&, int, int) {
                    if (!killed.empty()) return;
                    if (how != kx_GameTexts::CommittedSuicide && how != kx_GameTexts::DeathByFall) return;
                    out << fmt::format("death: {} ({})\n", victim, how);
                });
        });
    }
    KillFeedReader feed;
    if (!EnterRoom(sim, o, states)) return false;

    // Rounds, their countdowns, the summary minute, and room for a waiting start.
    const double limit = sim.Now() + o.rounds * (o.roundTime + 20.0) + 90.0;
    bool finished = false;
    while (sim.Now() < limit) {
        if (g_stopRequested) {
            platform::LogInfo("Stopping: every client leaves the room");
            for (std::size_t i = 0; i < sim.Count(); ++i)
                sim.With(i, [&] { platform::AppLifecycle::Of(sim.Runtime(i)).Quit(); });
            result.stopped = true;
            break;
        }
        sim.Step();
        bool allSnapped = true;
        bool anyInRoom = false;
        for (std::size_t i = 0; i < sim.Count(); ++i) {
            sim.With(i, [&] {
                anyInRoom |= MatchRoom::InRoom();
                const kx_RoundTime* clock = kx_RoundTime::Instance();
                SimulatedPlayer& state = states[i];
                ReportClock(state, sim.NickName(i), sim.Now(), out);
                if (state.roundsOverAt < 0.0 && clock && clock->RoundsPlayed >= o.rounds)
                    state.roundsOverAt = sim.Now();
                // Kills made as the clock ran out are still being counted over the network; the
                // scores are read once they have landed, well before a next round could reset them.
                if (!state.snapped && state.roundsOverAt >= 0.0 &&
                    sim.Now() - state.roundsOverAt >= kScoresSettle) {
                    state.snapped = true;
                    state.scoreboard = ScoreboardOf();
                    if (i == 0) {
                        result.rounds = clock->RoundsPlayed;
                        if (const kx_RoomSettings* settings = kx_RoomSettings::Instance())
                            result.winner = settings->GetWinnerName();
                    }
                }
                if (!state.snapped) ChooseTeamIfIdle(state, i, sim.Now());
                if (!state.snapped) brains[i].Update(sim.Runtime(i), sim.Runtime(i).DeltaTime());
                if (i != 0) return;
                result.captures = kx_FlagInfo::Captures.Get();
                for (const KillLine& kill : feed.NewKills()) {
                    ++result.kills;
                    out << "kill: " << kill.Text() << "\n";
                }
            });
            allSnapped &= states[i].snapped;
        }
        // A one-match room ends with everybody back in the lobby; a rounds room after its last round.
        if (allSnapped && (o.style == RoundStyle::Rounds || !anyInRoom)) {
            finished = true;
            break;
        }
    }
    for (std::size_t i = 0; i < sim.Count(); ++i)
        result.scoreboards.emplace_back(sim.NickName(i), states[i].scoreboard);
    result.simSeconds = sim.Now();
    result.finished = finished;
    if (!finished && !result.stopped)
        platform::LogError("The match did not finish within {:.0f} s of game time", limit);
    return true;
}

}  // namespace

void RequestHeadlessStop() {
    g_stopRequested = true;
}

int HeadlessMatchMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const HeadlessMatchCommand command = ParseHeadlessMatchArgs(argc, argv, out, err);
    if (!command.run) return command.exitCode;
    // Ended from outside (Ctrl-C, a service manager): leave the room rather than vanish, so
    // the others are told at once instead of waiting for the link to time out.
    struct sigaction action {};
    action.sa_handler = [](int) { RequestHeadlessStop(); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return RunHeadlessMatch(command.options, out);
}

}  // namespace skirmish
