#pragma once
// The relay core served over UDP: one ENet peer per client, each peer a connection of the
// relay. Service() is the whole loop body of the relay program.
//
// Unreliable messages (stream updates, voice) are gathered per peer and leave once per relay
// tick as one datagram; reliable ones go out as soon as the loop comes round, in order. One
// ENet host holds at most 4,095 peers, so a relay whose clients and their headroom need more
// opens several sockets on the same port (SO_REUSEPORT): the kernel keeps each client's
// datagrams on one of them.
#include "platform/net/DatagramBatch.h"
#include "platform/net/EnetTickSender.h"
#include "platform/net/NetLimits.h"
#include "platform/net/RelayCore.h"
#include "platform/net/Transport.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace skirmish::platform {

enum class EnetCloseCause : std::uint32_t;

struct EnetRelayOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 5055;      // 0: any free port, see Port()
    std::size_t maxClients = 4095;  // with half as many again as headroom, 4,095 per socket
    // How often gathered unreliable messages leave. Shorter: less delay; longer: fewer,
    // fuller datagrams.
    double tickSeconds = 0.02;
    // Shortest time from one read of the sockets to the next. Each read walks every ENet peer,
    // so reading each datagram as it comes costs far more than the datagram; waiting this long
    // lets a turn's worth gather. Calls and replies wait at most this much longer.
    double turnSeconds = 0.001;
    NetLimits limits;
};

// What the transport itself refused, beside what the relay core counts.
struct EnetRelayCounters {
    std::uint64_t oversizedMessages = 0;
    std::uint64_t helloTimeouts = 0;
    std::uint64_t evictedWaiting = 0;
    std::uint64_t refusedByAddress = 0;
    std::uint64_t refusedFull = 0;
    // Connects never completed (ENet's handshake: a spoofed source never answers it): ended
    // past the hello time, or made way for a new connect on a socket with every peer taken.
    std::uint64_t handshakeTimeouts = 0;
    std::uint64_t evictedHandshakes = 0;
    std::uint64_t datagramsSent = 0;  // unreliable datagrams of the ticks
    std::uint64_t messagesBatched = 0;
    // Of those, the ones sent beside ENet, the system calls that took them, and those a full
    // socket buffer refused.
    std::uint64_t tickDatagrams = 0;
    std::uint64_t tickSendCalls = 0;
    std::uint64_t tickDatagramsLost = 0;
};

class EnetRelayHost final : public RelaySink {
public:
    // The most peers one ENet host can have.
    static constexpr std::size_t kPeersPerSocket = 4095;

    // None (logged) when the address does not resolve or the port cannot be bound.
    static std::unique_ptr<EnetRelayHost> Open(const EnetRelayOptions& options);
    ~EnetRelayHost() override;
    EnetRelayHost(const EnetRelayHost&) = delete;
    EnetRelayHost& operator=(const EnetRelayHost&) = delete;

    std::uint16_t Port() const { return m_port; }
    std::size_t SocketCount() const { return m_hosts.size(); }
    RelayCore& Relay() { return m_relay; }
    const EnetRelayCounters& Counters() const { return m_counters; }
    // Seconds since the host opened: the relay's clock.
    double Now() const;

    // Waits up to `timeoutMs` (never past the next tick) for traffic, hands everything that
    // arrived to the relay and, when a tick is due, runs its upkeep and sends what it
    // gathered. Returns the number of events handled.
    int Service(std::uint32_t timeoutMs);

    void SendTo(ConnectionId connection, const Bytes& packet, Channel channel) override;
    void Close(ConnectionId connection) override;

private:
    struct Link {
        _ENetPeer* peer = nullptr;
        std::uint32_t address = 0;
        DatagramBatch batch;
    };

    EnetRelayHost(std::vector<_ENetHost*> hosts, const EnetRelayOptions& options);
    void WaitForTraffic(std::uint32_t timeoutMs);
    // Waits out what is left of the shortest turn, never past the tick or the caller's time.
    void PaceTurn(std::uint32_t timeoutMs);
    void SendThroughEnet(_ENetPeer* peer, const Bytes& packet, Channel channel);
    int Drain(_ENetHost* host);
    void Tick();
    void Accept(_ENetPeer* peer);
    void Forget(_ENetPeer* peer);
    // Sends what the link gathered: through ENet, or, when `inTick`, with the tick's other
    // datagrams in one system call where ENet has nothing else for that peer.
    void FlushBatch(Link& link, bool inTick = false);
    // Ends a link at once, telling the peer why; the relay core hears of it as a leave.
    void Drop(ConnectionId id, EnetCloseCause cause);
    void DropOversized();
    void DropSilentLinks();
    // Whether a new link may stay: evicts the oldest link waiting for its hello when links
    // waiting would pass their share or all slots are taken; false when only players hold them.
    bool MakeRoom();
    // ENet's receive hook: looks at each datagram before ENet does.
    static int InterceptReceived(_ENetHost* host, _ENetEvent* event);
    // 1 when the datagram announces a message over the limit from a link, which is cut off.
    int CutOffOversized(_ENetHost* host);
    // A connect that would find every peer of its socket taken ends the oldest handshake there,
    // so a flood of connects that are never completed cannot lock real clients out.
    void MakeRoomForConnect(_ENetHost& host, std::uint32_t connectId);
    // Ends handshakes older than the hello time; ENet itself would keep them for 30 s.
    void SweepHandshakes(double now);
    // When the relay first saw the handshake in a peer slot, or none.
    double HandshakeSince(std::size_t socket, const _ENetPeer& peer, double now) const;

    // A peer slot of ENet's in the middle of a handshake, as last seen.
    struct Handshake {
        std::uint32_t connectId = 0;
        double since = 0.0;
        bool open = false;
    };

    std::vector<_ENetHost*> m_hosts;
    std::vector<std::vector<Handshake>> m_handshakes;  // per socket, per peer slot
    double m_nextSweep = 0.0;
    RelayCore m_relay;
    EnetRelayOptions m_options;
    std::uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_start;
    double m_nextTick = 0.0;  // of the next phase of a tick
    std::size_t m_phase = 0;
    std::unordered_map<ConnectionId, Link> m_links;
    std::unordered_map<std::uint32_t, std::size_t> m_linksPerAddress;
    // Links that have not said hello yet, oldest first, with the time they came.
    std::deque<std::pair<double, ConnectionId>> m_waiting;
    std::vector<ConnectionId> m_batched;  // links with gathered messages, in the order they got them
    EnetTickSender m_tickSender;
    std::vector<_ENetPeer*> m_oversized;  // found by the receive hook during one Drain
    EnetRelayCounters m_counters;
    EnetRelayCounters m_logged;
    ConnectionId m_nextId = 1;
    std::size_t m_turn = 0;
    bool m_backlog = false;     // the last turn stopped with events still queued
    bool m_enetQueued = false;  // packets handed to ENet wait for a flush
    double m_lastTurn = 0.0;
};

}  // namespace skirmish::platform
