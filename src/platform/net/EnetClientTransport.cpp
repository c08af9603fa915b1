/*
 * Runs one ENet host with a single peer, the relay. Connect only starts the handshake; packets
 * sent before it completes wait in m_waiting until Pump sees the connect event. Pump handles
 * network events without blocking, and Receive is how the caller drives it. A null m_peer marks a
 * finished link, after which Send, Receive and Close do nothing.
 */
#include "platform/net/EnetClientTransport.h"

#include "platform/core/Log.h"
#include "platform/net/NetLimits.h"

#include <enet/enet.h>

#include <chrono>

namespace skirmish::platform {
namespace {

// How long a closing client waits for the relay to confirm, so the relay hears of the
// leave at once instead of after its timeout.
constexpr auto kCloseGrace = std::chrono::milliseconds(250);

}  // namespace

// Gives null when ENet, the host name, the socket or the peer fails. A transport that is returned
// may still be refused later, which shows up as a disconnect event in Pump.
std::unique_ptr<EnetClientTransport> EnetClientTransport::Connect(const EnetEndpoint& endpoint) {
    if (!EnsureEnetStarted()) return nullptr;
    ENetAddress address{};
    address.port = endpoint.port;
    if (enet_address_set_host(&address, endpoint.host.c_str()) != 0) {
        LogError("Cannot resolve the relay host \"{}\"", endpoint.host);
        return nullptr;
    }
    ENetHost* host = enet_host_create(nullptr, 1, kEnetChannelCount, 0, 0);
    if (!host) {
        LogError("No UDP socket for a link to {}:{}", endpoint.host, endpoint.port);
        return nullptr;
    }
    // Set before connecting, so the limit holds from the first packet received.
    host->maximumPacketSize = ClientDecoderLimits().maxPacketBytes;
    ENetPeer* peer = enet_host_connect(host, &address, kEnetChannelCount, 0);
    if (!peer) {
        enet_host_destroy(host);
        LogError("Cannot start a link to {}:{}", endpoint.host, endpoint.port);
        return nullptr;
    }
    // Sends the connection request now instead of at the first poll.
    enet_host_flush(host);
    return std::unique_ptr<EnetClientTransport>(new EnetClientTransport(host, peer));
}

EnetClientTransport::~EnetClientTransport() {
    // Close needs the host to deliver the goodbye, so the host goes last.
    Close();
    enet_host_destroy(m_host);
}

void EnetClientTransport::Send(Bytes packet, Channel channel) {
    if (!m_peer) return;
    if (!m_linked) {
        m_waiting.emplace_back(std::move(packet), channel);
        return;
    }
    SendNow(packet, channel);
    // Out at once, so a reply never waits for the next frame's poll.
    enet_host_flush(m_host);
}

void EnetClientTransport::SendNow(const Bytes& packet, Channel channel) {
    ENetPacket* out = enet_packet_create(packet.data(), packet.size(), EnetFlagsOf(channel));
    if (!out) return;
    // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
    // free.
    if (enet_peer_send(m_peer, EnetChannelOf(channel), out) < 0) enet_packet_destroy(out);
}

void EnetClientTransport::Receive(double, std::vector<Bytes>& out) {
    Pump(&out);
}

void EnetClientTransport::Pump(std::vector<Bytes>* out) {
    if (!m_peer) return;
    ENetEvent event;
    // Each call yields at most one event and the zero timeout never waits. m_peer is tested again
    // because a disconnect event clears it inside the loop.
    while (m_peer && enet_host_service(m_host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                m_linked = true;
                // Packets go out in the order they were handed to Send.
                for (const auto& [packet, channel] : m_waiting) SendNow(packet, channel);
                m_waiting.clear();
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (out) out->emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // Refused, timed out or closed by the relay: the peer is gone either way.
                m_closeCause = event.data;
                // Read before m_linked is cleared below: it tells a link that never came up from
                // one that ended. A cause of 0, as after a timeout, is not logged for an
                // established link.
                if (!m_linked) {
                    LogWarning("The relay did not answer the connection request");
                } else if (event.data != 0) {
                    LogWarning("The relay ended the link: {}",
                               Describe(static_cast<EnetCloseCause>(event.data)));
                }
                m_peer = nullptr;
                m_linked = false;
                m_waiting.clear();
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    // Pushes out what the connect event has just queued.
    enet_host_flush(m_host);
}

// Blocks the caller for up to about a quarter of a second on an established link. A second call
// returns at once.
void EnetClientTransport::Close() {
    if (!m_peer) return;
    ENetPeer* peer = m_peer;
    if (!m_linked) {
        // No link exists yet, so there is nobody to wait for; the attempt is dropped without
        // notice to the relay.
        enet_peer_reset(peer);
        m_peer = nullptr;
        return;
    }
    // Later: what was already sent goes out first.
    enet_peer_disconnect_later(peer, 0);
    const auto deadline = std::chrono::steady_clock::now() + kCloseGrace;
    ENetEvent event;
    bool confirmed = false;
    while (!confirmed && std::chrono::steady_clock::now() < deadline) {
        // ENet makes progress only while it is serviced, so the goodbye and its confirmation
        // depend on this loop. Waiting in 10 ms slices lets the deadline be checked in between.
        const int result = enet_host_service(m_host, &event, 10);
        if (result < 0) break;
        if (result == 0) continue;
        // Data arriving during the close is discarded, but each packet still has to be freed.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) confirmed = true;
    }
    // After a confirmed disconnect ENet has already reset the peer itself.
    if (!confirmed) enet_peer_reset(peer);
    m_peer = nullptr;
    m_linked = false;
    m_waiting.clear();
}

std::unique_ptr<ClientTransport> ConnectEnet(const EnetEndpoint& endpoint) {
    return EnetClientTransport::Connect(endpoint);
}

TransportFactory EnetTransportFactory(EnetEndpoint endpoint) {
    // The endpoint is captured by value, so the factory can outlive its argument. Each call starts
    // a new link, and the connect settings have no influence on it.
    return [endpoint](const ConnectSettings&) { return ConnectEnet(endpoint); };
}

}  // namespace skirmish::platform
