// The relay server for play across machines: the same relay core the game embeds, served
// over UDP. Runs until SIGINT or SIGTERM, then tells its clients and exits cleanly.
#include "platform/core/Log.h"
#include "platform/net/EnetRelayHost.h"
#include "platform/net/StaffAccounts.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

namespace {

// Written by the signal handler and read by the serving loop: volatile sig_atomic_t is the type a
// handler may store to, and volatile makes the loop load it afresh on each pass.
volatile std::sig_atomic_t g_stop = 0;

// Does nothing but set the flag, since logging and freeing memory are not async-signal-safe; that
// work waits until the loop in main has ended.
void RequestStop(int) {
    g_stop = 1;
}

void InstallStopHandlers() {
    // The empty braces zero sa_flags, so SA_RESTART is off and a blocking wait cut short by the
    // signal can return at once.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace skirmish::platform;
    CLI::App app{"Skirmish relay: rooms, calls and streams for players on other machines"};
    EnetRelayOptions options;
    std::string region = "eu";
    // Kept as an int so the range check sees the number as typed: 70000 is rejected there, where a
    // cast to 16 bits would wrap it to 4464.
    int port = options.port;
    app.add_option("--bind", options.bindAddress, "Address to listen on")->capture_default_str();
    app.add_option("--port", port, "UDP port; 0 picks a free one")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--region", region, "Region code this relay serves")->capture_default_str();
    app.add_option("--max-clients", options.maxClients,
                   "Most clients at once; past 2730 the port is served by several sockets")
        ->check(CLI::Range(1, 65520))
        ->capture_default_str();
    // The option works in whole milliseconds and the struct in seconds, so the default is
    // converted here and the result back after parsing: 20 ms becomes 0.02 s.
    int tickMs = static_cast<int>(options.tickSeconds * 1000.0);
    app.add_option("--tick-ms", tickMs, "How often gathered stream updates are sent, in ms")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    app.add_option("--hello-timeout", options.limits.helloTimeoutSeconds,
                   "Seconds a new link has to say hello before it is dropped")
        ->check(CLI::Range(0.1, 60.0))
        ->capture_default_str();
    app.add_option("--max-per-address", options.limits.maxConnectionsPerAddress,
                   "Most links from one source address at once")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    std::string staffFile;
    app.add_option("--staff", staffFile,
                   "JSON file of staff accounts: {\"Name\": {\"Password\": \"$argon2id$...\", "
                   "\"UserRole\": \"badge\"}}");
    CLI11_PARSE(app, argc, argv);
    options.port = static_cast<std::uint16_t>(port);
    StaffAccounts staff;
    if (!staffFile.empty()) {
        // Read before the port is opened, so a bad file ends the start with exit code 2; a failed
        // open gives 1.
        auto loaded = LoadStaffFile(staffFile);
        if (!loaded) {
            std::fprintf(stderr, "skirmish-relay: %s\n", loaded.Error().ToString().c_str());
            return 2;
        }
        staff = std::move(loaded.Value());
    }
    options.tickSeconds = tickMs / 1000.0;

    // Comes before the port opens: a signal during start-up then sets the flag and the loop ends
    // without a pass, instead of the default action killing the process.
    InstallStopHandlers();
    auto host = EnetRelayHost::Open(options);
    if (!host) return 1;
    // Taken before staff is moved into the relay, after which its size is unspecified.
    const std::size_t staffCount = staff.size();
    host->Relay().SetStaffAccounts(std::move(staff));
    // Tests start the relay on port 0 and read the port from this line.
    std::printf("skirmish-relay listening on %s:%u region %s\n", options.bindAddress.c_str(),
                static_cast<unsigned>(host->Port()), region.c_str());
    // Output to a pipe is block-buffered, so without the flush a process waiting for the line
    // would not get it yet.
    std::fflush(stdout);
    LogInfo("Relay for region {} up, at most {} clients on {} sockets, a tick every {} ms, {} staff accounts",
            region, options.maxClients, host->SocketCount(), tickMs, staffCount);

    while (!g_stop) host->Service(10);

    // A reference into the host, so the summary has to be logged before the reset below.
    const EnetRelayCounters& dropped = host->Counters();
    LogInfo(
        "Relay stopping: {} rooms, {} connections, {} bad packets, {} peers cut off, {} oversized messages, "
        "{} links without hello, {} evicted waiting, {} refused by address, {} refused full, "
        "handshakes never completed: {} past the hello time, {} ended for a new connect; "
        "{} unreliable messages sent in {} datagrams, {} of them in {} system calls, {} lost to a full "
        "socket "
        "buffer",
        host->Relay().RoomCount(), host->Relay().ConnectionCount(), host->Relay().BadPackets(),
        host->Relay().DisconnectedPeers(), dropped.oversizedMessages, dropped.helloTimeouts,
        dropped.evictedWaiting, dropped.refusedByAddress, dropped.refusedFull, dropped.handshakeTimeouts,
        dropped.evictedHandshakes, dropped.messagesBatched, dropped.datagramsSent, dropped.tickDatagrams,
        dropped.tickSendCalls, dropped.tickDatagramsLost);
    host.reset();
    return 0;
}
