#include "platform/net/EnetRelayHost.h"

#include "platform/core/Log.h"
#include "platform/net/EnetSupport.h"

#include <enet/enet.h>

#include <algorithm>

namespace skirmish::platform {
namespace {

ConnectionId IdOf(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

// Why the relay ended a link, as the disconnect's data word.
constexpr enet_uint32 kClosedByRelay = 1;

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
    const std::size_t peers = std::clamp<std::size_t>(options.maxClients, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    ENetHost* host = enet_host_create(&address, peers, kEnetChannelCount, 0, 0);
    if (!host) {
        LogError("The relay cannot listen on {}:{}", options.bindAddress, options.port);
        return nullptr;
    }
    // ENet refuses larger packets before reassembling them, so a peer cannot make the relay
    // hold megabytes of fragments for a message it would drop anyway.
    host->maximumPacketSize = options.limits.maxMessageBytes;
    host->maximumWaitingData = 64 * options.limits.maxMessageBytes;
    std::unique_ptr<EnetRelayHost> relay(new EnetRelayHost(host, options.limits));
    ENetAddress bound{};
    relay->m_port = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : options.port;
    return relay;
}

EnetRelayHost::EnetRelayHost(ENetHost* host, const NetLimits& limits)
    : m_host(host), m_relay(*this, limits), m_start(std::chrono::steady_clock::now()) {}

EnetRelayHost::~EnetRelayHost() {
    // Tell every client at once; nobody is left to wait for their answers.
    for (auto& [id, peer] : m_peers) enet_peer_disconnect_now(peer, kClosedByRelay);
    m_peers.clear();
    enet_host_destroy(m_host);
}

double EnetRelayHost::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

int EnetRelayHost::Service(std::uint32_t timeoutMs) {
    int handled = 0;
    ENetEvent event;
    int result = enet_host_service(m_host, &event, timeoutMs);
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
        result = enet_host_check_events(m_host, &event);
        if (result == 0) result = enet_host_service(m_host, &event, 0);
    }
    if (result < 0) LogWarning("The relay's socket reported an error");
    m_relay.Update(Now());
    enet_host_flush(m_host);
    return handled;
}

void EnetRelayHost::Accept(ENetPeer* peer) {
    const ConnectionId id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;  // 0 is never a link
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    m_peers[id] = peer;
    m_relay.OnConnect(id, Now());
}

void EnetRelayHost::Forget(ENetPeer* peer) {
    const ConnectionId id = IdOf(peer);
    peer->data = nullptr;
    if (id == 0) return;
    m_peers.erase(id);
    m_relay.OnDisconnect(id, Now());
}

void EnetRelayHost::SendTo(ConnectionId connection, const Bytes& packet, Channel channel) {
    auto it = m_peers.find(connection);
    if (it == m_peers.end()) return;
    ENetPacket* out = enet_packet_create(packet.data(), packet.size(), EnetFlagsOf(channel));
    if (!out) return;
    // A packet the peer does not take is still ours to free.
    if (enet_peer_send(it->second, EnetChannelOf(channel), out) < 0) enet_packet_destroy(out);
}

void EnetRelayHost::Close(ConnectionId connection) {
    auto it = m_peers.find(connection);
    if (it == m_peers.end()) return;
    ENetPeer* peer = it->second;
    m_peers.erase(it);
    peer->data = nullptr;  // its disconnect event, when it comes, is no news to the relay
    enet_peer_disconnect_later(peer, kClosedByRelay);
    m_relay.OnDisconnect(connection, Now());
}

}  // namespace skirmish::platform
