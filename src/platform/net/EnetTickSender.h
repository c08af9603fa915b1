#pragma once
// The datagrams of one relay tick, sent with one system call per socket and batch of them.
//
// Each datagram is the one ENet would build for a lone unreliable packet on the unreliable
// channel: the peer's header and one "send unreliable" command, numbered from the peer's own
// channel state, so ENet clients take it exactly as if ENet had sent it. The kernel's entry and
// exit per datagram and ENet's own bookkeeping per packet (allocations, queues, a walk over
// every peer) are what this saves; reliable traffic stays with ENet.
#include "platform/core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct _ENetPeer;

namespace skirmish::platform {

// ENet's datagram of one unreliable packet `payload` to `peer` on `channel`, numbered after
// the channel's last unreliable packet, which it counts. Appended to `out`.
void AppendUnreliableDatagram(_ENetPeer& peer, std::uint8_t channel, const Bytes& payload, Bytes& out);

class EnetTickSender {
public:
    // Takes the datagram for the next Flush; false, and nothing taken, when ENet must carry
    // it: the peer is not connected, ENet has commands queued for it (they share one datagram
    // and keep the numbering in order), or the channel's unreliable numbers are used up (ENet
    // then sends one packet reliably to start them again).
    bool Queue(_ENetPeer& peer, std::uint8_t channel, const Bytes& payload);
    // Sends everything queued. A datagram the kernel does not take (its buffer full) is lost,
    // as an unreliable one may be; counted.
    void Flush();

    std::uint64_t Datagrams() const { return m_datagrams; }
    std::uint64_t SystemCalls() const { return m_calls; }
    std::uint64_t Refused() const { return m_refused; }

private:
    struct Pending {
        _ENetPeer* peer = nullptr;
        std::size_t offset = 0;  // into m_data
        std::size_t size = 0;
    };
    void FlushSocket(int socket, std::span<const Pending> datagrams);

    std::vector<Pending> m_pending;
    Bytes m_data;
    std::uint64_t m_datagrams = 0;
    std::uint64_t m_calls = 0;
    std::uint64_t m_refused = 0;
};

}  // namespace skirmish::platform
