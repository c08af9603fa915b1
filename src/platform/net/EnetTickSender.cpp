#include "platform/net/EnetTickSender.h"

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace skirmish::platform {
namespace {

// Datagrams handed to the kernel per system call; it takes at most UIO_MAXIOV (1024).
constexpr std::size_t kDatagramsPerCall = 256;

// The unreliable header and command in front of the payload.
constexpr std::size_t kOverheadBytes =
    offsetof(ENetProtocolHeader, sentTime) + sizeof(ENetProtocolSendUnreliable);

void Put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

bool OnlyEnetCanSend(const ENetPeer& peer, std::uint8_t channel, std::size_t payload) {
    const ENetHost& host = *peer.host;
    // A host that adds checksums or compresses builds datagrams we do not.
    if (host.checksum || host.compressor.context) return true;
    if (peer.state != ENET_PEER_STATE_CONNECTED || channel >= peer.channelCount) return true;
    if (!enet_list_empty(&peer.outgoingCommands) || !enet_list_empty(&peer.acknowledgements)) return true;
    if (peer.channels[channel].outgoingUnreliableSequenceNumber >= 0xFFFF) return true;
    return kOverheadBytes + payload > peer.mtu;
}

}  // namespace

void AppendUnreliableDatagram(ENetPeer& peer, std::uint8_t channel, const Bytes& payload, Bytes& out) {
    ENetChannel& state = peer.channels[channel];
    ++state.outgoingUnreliableSequenceNumber;
    auto peerField = static_cast<std::uint16_t>(peer.outgoingPeerID);
    // The session tells this link's datagrams from those of an earlier link in the same slot.
    if (peer.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID)
        peerField |= static_cast<std::uint16_t>(peer.outgoingSessionID << ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    Put16(out, peerField);
    out.push_back(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE);
    out.push_back(channel);
    // Unreliable packets are ordered after the reliable one they follow on their channel.
    Put16(out, state.outgoingReliableSequenceNumber);
    Put16(out, state.outgoingUnreliableSequenceNumber);
    Put16(out, static_cast<std::uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

bool EnetTickSender::Queue(ENetPeer& peer, std::uint8_t channel, const Bytes& payload) {
    if (OnlyEnetCanSend(peer, channel, payload.size())) return false;
    const std::size_t offset = m_data.size();
    AppendUnreliableDatagram(peer, channel, payload, m_data);
    m_pending.push_back({&peer, offset, m_data.size() - offset});
    return true;
}

void EnetTickSender::Flush() {
    // Each socket's datagrams leave together; a peer belongs to its host's socket.
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        return a.peer->host->socket < b.peer->host->socket;
    });
    for (std::size_t first = 0; first < m_pending.size();) {
        std::size_t last = first;
        const int socket = m_pending[first].peer->host->socket;
        while (last < m_pending.size() && m_pending[last].peer->host->socket == socket) ++last;
        FlushSocket(socket, std::span<const Pending>(m_pending).subspan(first, last - first));
        first = last;
    }
    m_pending.clear();
    m_data.clear();
}

void EnetTickSender::FlushSocket(int socket, std::span<const Pending> datagrams) {
    const std::size_t count = datagrams.size();
    std::vector<sockaddr_in> to(count);
    std::vector<iovec> parts(count);
    std::vector<mmsghdr> messages(count);
    for (std::size_t i = 0; i < count; ++i) {
        ENetPeer& peer = *datagrams[i].peer;
        to[i].sin_family = AF_INET;
        to[i].sin_addr.s_addr = peer.address.host;  // ENet keeps it in network order
        to[i].sin_port = htons(peer.address.port);
        parts[i].iov_base = m_data.data() + datagrams[i].offset;
        parts[i].iov_len = datagrams[i].size;
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &to[i];
        messages[i].msg_hdr.msg_namelen = sizeof to[i];
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        // What ENet would note for a datagram it sent itself.
        peer.lastSendTime = peer.host->serviceTime;
        peer.host->totalSentData += static_cast<enet_uint32>(datagrams[i].size);
        ++peer.host->totalSentPackets;
    }
    std::size_t sent = 0;
    while (sent < count) {
        const auto batch = static_cast<unsigned>(std::min(kDatagramsPerCall, count - sent));
        const int result = sendmmsg(socket, messages.data() + sent, batch, 0);
        ++m_calls;
        if (result > 0) {
            sent += static_cast<std::size_t>(result);
            m_datagrams += static_cast<std::uint64_t>(result);
        } else if (result < 0 && errno == EINTR) {
            continue;
        } else if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            ++m_refused;  // one destination refused: the others still get theirs
            ++sent;
        } else {
            m_refused += count - sent;  // the socket's buffer is full: the rest of this tick is lost
            break;
        }
    }
}

}  // namespace skirmish::platform
