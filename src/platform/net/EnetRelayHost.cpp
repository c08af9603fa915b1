#include "platform/net/EnetRelayHost.h"

#include "platform/core/Log.h"
#include "platform/net/EnetSupport.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace skirmish::platform {
namespace {

ConnectionId IdOf(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

constexpr int kSocketBufferBytes = 4 << 20;

// Parts of a tick: each link's datagram leaves in one of them.
constexpr std::size_t kTickPhases = 4;

// Events handled between looks at the clock, which is not free either.
constexpr int kEventsBetweenClockReads = 32;

// How often peers still in ENet's handshake are looked over.
constexpr double kHandshakeSweepSeconds = 0.1;

// The relay whose sockets this thread is reading: ENet's receive hook carries no pointer of
// its own.
thread_local EnetRelayHost* t_draining = nullptr;

bool DatagramWaiting(ENetSocket socket) {
    int bytes = 0;
    pollfd ready{socket, POLLIN, 0};
    return ioctl(socket, FIONREAD, &bytes) == 0 ? bytes > 0 : poll(&ready, 1, 0) > 0;
}

// A socket bound to `address` that other sockets of this process may share.
ENetSocket SharedSocket(const ENetAddress& address) {
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return socket;
    const int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        enet_socket_bind(socket, &address) != 0) {
        enet_socket_destroy(socket);
        return ENET_SOCKET_NULL;
    }
    // What enet_host_create sets on the sockets it makes itself.
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, ENET_HOST_RECEIVE_BUFFER_SIZE);
    enet_socket_set_option(socket, ENET_SOCKOPT_SNDBUF, ENET_HOST_SEND_BUFFER_SIZE);
    return socket;
}

// One host of `peers` peers on `address`; several share the port when `shared`.
ENetHost* OpenHost(ENetAddress& address, std::size_t peers, bool shared) {
    if (!shared) return enet_host_create(&address, peers, kEnetChannelCount, 0, 0);
    ENetSocket socket = SharedSocket(address);
    if (socket == ENET_SOCKET_NULL) return nullptr;
    ENetHost* host = enet_host_create(nullptr, peers, kEnetChannelCount, 0, 0);
    if (!host) {
        enet_socket_destroy(socket);
        return nullptr;
    }
    enet_socket_destroy(host->socket);
    host->socket = socket;
    host->address = address;
    return host;
}

}  // namespace

std::unique_ptr<EnetRelayHost> EnetRelayHost::Open(const EnetRelayOptions& options) {
    if (!EnsureEnetStarted()) return nullptr;
    ENetAddress address{};
    address.port = options.port;
    if (options.bindAddress.empty() || options.bindAddress == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host(&address, options.bindAddress.c_str()) != 0) {
        LogError("The relay cannot resolve the bind address \"{}\"", options.bindAddress);
        return nullptr;
    }
    // Peers beyond the client limit are headroom for links still connecting: the limit itself
    // is kept by Accept, so a flood of new links cannot take a real client's slot.
    const std::size_t clients = std::max<std::size_t>(options.maxClients, 1);
    const std::size_t peers = clients + clients / 2;
    const std::size_t sockets = (peers + kPeersPerSocket - 1) / kPeersPerSocket;
    std::vector<ENetHost*> hosts;
    for (std::size_t i = 0; i < sockets; ++i) {
        ENetHost* host = OpenHost(address, (peers + sockets - 1) / sockets, sockets > 1);
        if (!host) {
            LogError("The relay cannot listen on {}:{}", options.bindAddress, address.port);
            for (ENetHost* opened : hosts) enet_host_destroy(opened);
            return nullptr;
        }
        // The first socket of a free port fixes the port the others share.
        ENetAddress bound{};
        if (address.port == 0 && enet_socket_get_address(host->socket, &bound) == 0)
            address.port = bound.port;
        // ENet refuses larger packets before reassembling them, so a peer cannot make the
        // relay hold megabytes of fragments for a message it would drop anyway.
        host->maximumPacketSize = options.limits.maxMessageBytes;
        host->maximumWaitingData = 64 * options.limits.maxMessageBytes;
        // A relay takes bursts (a room's updates, a crowd reconnecting after a hiccup) that
        // overflow the default buffers; the kernel clamps this to what it allows.
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
        // Half-open links from one address count too: ENet ignores their connects past this.
        host->duplicatePeers = options.limits.maxConnectionsPerAddress;
        host->intercept = &EnetRelayHost::InterceptReceived;
        hosts.push_back(host);
    }
    std::unique_ptr<EnetRelayHost> relay(new EnetRelayHost(std::move(hosts), options));
    relay->m_port = address.port;
    return relay;
}

EnetRelayHost::EnetRelayHost(std::vector<ENetHost*> hosts, const EnetRelayOptions& options)
    : m_hosts(std::move(hosts)),
      m_relay(*this, options.limits),
      m_options(options),
      m_start(std::chrono::steady_clock::now()) {
    for (ENetHost* host : m_hosts) m_handshakes.emplace_back(host->peerCount);
}

EnetRelayHost::~EnetRelayHost() {
    // Tell every client at once; nobody is left to wait for their answers.
    for (auto& [id, link] : m_links)
        enet_peer_disconnect_now(link.peer, static_cast<enet_uint32>(EnetCloseCause::ClosedByRelay));
    m_links.clear();
    for (ENetHost* host : m_hosts) enet_host_destroy(host);
}

double EnetRelayHost::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

int EnetRelayHost::Service(std::uint32_t timeoutMs) {
    const double untilTick = std::max(0.0, m_nextTick - Now());
    // Events left over from a full turn are waiting already.
    if (!m_backlog)
        WaitForTraffic(
            std::min<std::uint32_t>(timeoutMs, static_cast<std::uint32_t>(std::ceil(untilTick * 1000.0))));
    m_backlog = false;
    PaceTurn(timeoutMs);
    int handled = 0;
    // Each socket takes its turn first, so one busy socket cannot starve the others.
    ++m_turn;
    for (std::size_t i = 0; i < m_hosts.size(); ++i) handled += Drain(m_hosts[(m_turn + i) % m_hosts.size()]);
    if (Now() >= m_nextTick) Tick();
    // Replies and calls leave now; only the gathered unreliable messages wait for the tick.
    // ENet sends its own acknowledgements and pings while reading: a flush is only for what
    // the relay handed it.
    if (m_enetQueued) {
        for (ENetHost* host : m_hosts) enet_host_flush(host);
        m_enetQueued = false;
    }
    return handled;
}

void EnetRelayHost::PaceTurn(std::uint32_t timeoutMs) {
    const double now = Now();
    const double wait =
        std::min({m_lastTurn + m_options.turnSeconds, m_nextTick, now + timeoutMs / 1000.0}) - now;
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    m_lastTurn = std::max(now, m_lastTurn + m_options.turnSeconds);
}

void EnetRelayHost::WaitForTraffic(std::uint32_t timeoutMs) {
    if (timeoutMs == 0) return;
    std::vector<pollfd> fds;
    fds.reserve(m_hosts.size());
    for (ENetHost* host : m_hosts) fds.push_back({host->socket, POLLIN, 0});
    poll(fds.data(), fds.size(), static_cast<int>(timeoutMs));
}

int EnetRelayHost::Drain(ENetHost* host) {
    int handled = 0;
    ENetEvent event;
    t_draining = this;
    int result = enet_host_service(host, &event, 0);
    while (result > 0) {
        ++handled;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                Accept(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const ConnectionId id = IdOf(event.peer);
                if (id != 0) {
                    const Bytes data(event.packet->data, event.packet->data + event.packet->dataLength);
                    const Channel channel =
                        event.channelID == kEnetReliableChannel ? Channel::Reliable : Channel::Unreliable;
                    m_relay.OnPacket(id, data, channel, Now());
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                Forget(event.peer);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        if (!m_oversized.empty()) DropOversized();
        // Under load the socket never runs dry: stop for the tick when it is due.
        if (handled % kEventsBetweenClockReads == 0 && Now() >= m_nextTick) {
            m_backlog = true;
            break;
        }
        result = enet_host_check_events(host, &event);
        // Reading again walks every peer; only worth it when a datagram is waiting.
        if (result == 0 && DatagramWaiting(host->socket)) result = enet_host_service(host, &event, 0);
    }
    if (!m_oversized.empty()) DropOversized();
    t_draining = nullptr;
    if (result < 0) LogWarning("The relay's socket reported an error");
    return handled;
}

int EnetRelayHost::InterceptReceived(ENetHost* host, ENetEvent*) {
    EnetRelayHost* relay = t_draining;
    if (!relay) return 0;
    if (auto connectId = FindConnectRequest(host->receivedData, host->receivedDataLength)) {
        relay->MakeRoomForConnect(*host, *connectId);
        return 0;  // ENet itself takes the connect
    }
    return relay->CutOffOversized(host);
}

int EnetRelayHost::CutOffOversized(ENetHost* host) {
    const std::size_t limit = m_options.limits.maxMessageBytes;
    auto found = FindOversizedMessage(host->receivedData, host->receivedDataLength, limit);
    if (!found || found->peerId >= host->peerCount) return 0;
    ENetPeer* peer = &host->peers[found->peerId];
    // Only a link of this sender: a forged peer id must not end someone else's.
    if (peer->state != ENET_PEER_STATE_CONNECTED || peer->address.host != host->receivedAddress.host ||
        peer->address.port != host->receivedAddress.port || IdOf(peer) == 0) {
        return 0;
    }
    if (std::find(m_oversized.begin(), m_oversized.end(), peer) == m_oversized.end()) {
        LogWarning("Relay cuts off connection {}: a message of {} bytes, over the limit of {}", IdOf(peer),
                   found->bytes, limit);
        m_oversized.push_back(peer);
    }
    return 1;  // the datagram is dropped whole; its sender is about to go
}

void EnetRelayHost::DropOversized() {
    std::vector<ENetPeer*> peers;
    peers.swap(m_oversized);
    for (ENetPeer* peer : peers) {
        const ConnectionId id = IdOf(peer);
        if (id == 0 || !m_links.contains(id)) continue;
        ++m_counters.oversizedMessages;
        Drop(id, EnetCloseCause::MessageTooLarge);
    }
}

void EnetRelayHost::Tick() {
    const double now = Now();
    // Each link has its phase of the tick: sending every peer's datagram at one instant would
    // keep the last of thousands waiting for all the others' system calls.
    const std::size_t phase = m_phase;
    m_phase = (m_phase + 1) % kTickPhases;
    std::erase_if(m_batched, [&](ConnectionId id) {
        if (id % kTickPhases != phase) return false;
        auto it = m_links.find(id);
        if (it != m_links.end()) FlushBatch(it->second, true);
        return true;
    });
    m_tickSender.Flush();
    m_counters.tickDatagrams = m_tickSender.Datagrams();
    m_counters.tickSendCalls = m_tickSender.SystemCalls();
    m_counters.tickDatagramsLost = m_tickSender.Refused();
    const double step = m_options.tickSeconds / kTickPhases;
    m_nextTick += step;
    // After a stall, start afresh rather than run a burst of ticks to catch up.
    if (m_nextTick < now) m_nextTick = now + step;
    if (phase != 0) return;

    m_relay.Update(now);
    DropSilentLinks();
    if (now >= m_nextSweep) {
        SweepHandshakes(now);
        m_nextSweep = now + kHandshakeSweepSeconds;
    }

    // Floods would flood the log: one line per tick says what the transport turned away.
    if (m_counters.helloTimeouts != m_logged.helloTimeouts ||
        m_counters.evictedWaiting != m_logged.evictedWaiting ||
        m_counters.refusedByAddress != m_logged.refusedByAddress ||
        m_counters.refusedFull != m_logged.refusedFull ||
        m_counters.handshakeTimeouts != m_logged.handshakeTimeouts ||
        m_counters.evictedHandshakes != m_logged.evictedHandshakes) {
        LogWarning(
            "Relay dropped links: {} without a hello within {} s, {} evicted waiting for one, {} over {} "
            "from one address, {} with every slot taken; handshakes never completed: {} past the hello "
            "time, {} ended for a new connect (in all since start)",
            m_counters.helloTimeouts, m_options.limits.helloTimeoutSeconds, m_counters.evictedWaiting,
            m_counters.refusedByAddress, m_options.limits.maxConnectionsPerAddress, m_counters.refusedFull,
            m_counters.handshakeTimeouts, m_counters.evictedHandshakes);
        m_logged = m_counters;
    }
}

void EnetRelayHost::Accept(ENetPeer* peer) {
    const std::uint32_t address = peer->address.host;
    if (m_linksPerAddress[address] >= m_options.limits.maxConnectionsPerAddress) {
        ++m_counters.refusedByAddress;
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, static_cast<enet_uint32>(EnetCloseCause::TooManyFromAddress));
        return;
    }
    if (!MakeRoom()) {
        ++m_counters.refusedFull;
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, static_cast<enet_uint32>(EnetCloseCause::SlotsFull));
        return;
    }
    // Updates are already paced by the game and gathered per tick; ENet's throttle would drop
    // whole ticks of them for every peer as soon as the relay's own load raised round trips.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    m_enetQueued = true;  // the peer is told of it
    const ConnectionId id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;  // 0 is never a link
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    Link& link = m_links[id];
    link.peer = peer;
    link.address = address;
    ++m_linksPerAddress[address];
    const double now = Now();
    m_waiting.emplace_back(now, id);
    m_relay.OnConnect(id, now);
}

bool EnetRelayHost::MakeRoom() {
    const auto total = static_cast<double>(m_options.maxClients);
    const auto waitingCap =
        static_cast<std::size_t>(std::max(1.0, std::floor(total * (1.0 - m_options.limits.greetedShare))));
    const auto full = [&] {
        return m_waiting.size() >= waitingCap || m_links.size() >= m_options.maxClients;
    };
    if (!full()) return true;
    // Forget those that have said hello or gone, then evict the oldest still waiting.
    std::erase_if(m_waiting, [&](const auto& entry) {
        return !m_links.contains(entry.second) || m_relay.IsGreeted(entry.second);
    });
    if (!full()) return true;
    if (m_waiting.empty()) return false;  // every slot holds a player
    const ConnectionId oldest = m_waiting.front().second;
    m_waiting.pop_front();
    ++m_counters.evictedWaiting;
    Drop(oldest, EnetCloseCause::SlotsFull);
    return true;
}

double EnetRelayHost::HandshakeSince(std::size_t socket, const ENetPeer& peer, double now) const {
    const Handshake& seen = m_handshakes[socket][static_cast<std::size_t>(&peer - m_hosts[socket]->peers)];
    return seen.open && seen.connectId == peer.connectID ? seen.since : now;
}

void EnetRelayHost::SweepHandshakes(double now) {
    for (std::size_t s = 0; s < m_hosts.size(); ++s) {
        ENetHost* host = m_hosts[s];
        for (std::size_t p = 0; p < host->peerCount; ++p) {
            ENetPeer& peer = host->peers[p];
            Handshake& seen = m_handshakes[s][p];
            // The relay's side of a handshake waits here for the acknowledgement of its answer.
            if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
                seen.open = false;
            } else if (!seen.open || seen.connectId != peer.connectID) {
                seen = {peer.connectID, now, true};
            } else if (now - seen.since >= m_options.limits.helloTimeoutSeconds) {
                // What ENet does itself when the handshake times out: no event, the slot is free.
                enet_peer_reset(&peer);
                seen.open = false;
                ++m_counters.handshakeTimeouts;
            }
        }
    }
}

void EnetRelayHost::MakeRoomForConnect(ENetHost& host, std::uint32_t connectId) {
    const auto socket =
        static_cast<std::size_t>(std::find(m_hosts.begin(), m_hosts.end(), &host) - m_hosts.begin());
    if (socket >= m_hosts.size()) return;
    const double now = Now();
    ENetPeer* oldest = nullptr;
    double oldestSince = now;
    for (std::size_t p = 0; p < host.peerCount; ++p) {
        ENetPeer& peer = host.peers[p];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) return;  // ENet has a slot for it
        if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) continue;
        // A connect sent again for a handshake under way needs no new slot.
        if (peer.connectID == connectId && peer.address.host == host.receivedAddress.host &&
            peer.address.port == host.receivedAddress.port)
            return;
        const double since = HandshakeSince(socket, peer, now);
        if (!oldest || since < oldestSince) {
            oldest = &peer;
            oldestSince = since;
        }
    }
    if (!oldest) return;  // every slot holds a link
    enet_peer_reset(oldest);
    m_handshakes[socket][static_cast<std::size_t>(oldest - host.peers)].open = false;
    ++m_counters.evictedHandshakes;
}

void EnetRelayHost::DropSilentLinks() {
    const double cutoff = Now() - m_options.limits.helloTimeoutSeconds;
    while (!m_waiting.empty() && m_waiting.front().first <= cutoff) {
        const ConnectionId id = m_waiting.front().second;
        m_waiting.pop_front();
        if (!m_links.contains(id) || m_relay.IsGreeted(id)) continue;
        ++m_counters.helloTimeouts;
        Drop(id, EnetCloseCause::NoHello);
    }
}

void EnetRelayHost::Drop(ConnectionId id, EnetCloseCause cause) {
    auto it = m_links.find(id);
    if (it == m_links.end()) return;
    ENetPeer* peer = it->second.peer;
    Forget(peer);
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(cause));
}

void EnetRelayHost::Forget(ENetPeer* peer) {
    const ConnectionId id = IdOf(peer);
    peer->data = nullptr;
    if (id == 0) return;
    auto it = m_links.find(id);
    if (it == m_links.end()) return;
    if (auto count = m_linksPerAddress.find(it->second.address); count != m_linksPerAddress.end()) {
        if (--count->second == 0) m_linksPerAddress.erase(count);
    }
    m_links.erase(it);
    m_relay.OnDisconnect(id, Now());
}

void EnetRelayHost::SendTo(ConnectionId connection, const Bytes& packet, Channel channel) {
    auto it = m_links.find(connection);
    if (it == m_links.end()) return;
    Link& link = it->second;
    if (channel == Channel::Unreliable && DatagramBatch::Batchable(packet)) {
        if (link.batch.Empty()) m_batched.push_back(connection);
        if (!link.batch.Add(packet)) {
            FlushBatch(link);
            link.batch.Add(packet);
        }
        ++m_counters.messagesBatched;
        return;
    }
    SendThroughEnet(link.peer, packet, channel);
}

void EnetRelayHost::SendThroughEnet(ENetPeer* peer, const Bytes& packet, Channel channel) {
    ENetPacket* out = enet_packet_create(packet.data(), packet.size(), EnetFlagsOf(channel));
    if (!out) return;
    // A packet the peer does not take is still ours to free.
    if (enet_peer_send(peer, EnetChannelOf(channel), out) < 0) enet_packet_destroy(out);
    m_enetQueued = true;
}

void EnetRelayHost::FlushBatch(Link& link, bool inTick) {
    if (link.batch.Empty()) return;
    const Bytes datagram = link.batch.Take();
    ++m_counters.datagramsSent;
    if (inTick && m_tickSender.Queue(*link.peer, EnetChannelOf(Channel::Unreliable), datagram)) return;
    SendThroughEnet(link.peer, datagram, Channel::Unreliable);
}

void EnetRelayHost::Close(ConnectionId connection) {
    auto it = m_links.find(connection);
    if (it == m_links.end()) return;
    ENetPeer* peer = it->second.peer;
    // What it was due still leaves before the goodbye.
    FlushBatch(it->second);
    Forget(peer);  // its disconnect event, when it comes, is no news to the relay
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(EnetCloseCause::ClosedByRelay));
    m_enetQueued = true;
}

}  // namespace skirmish::platform
