#pragma once
// The two seams between the realtime service and whatever carries its packets. The relay
// core talks to a RelaySink; a client talks to a ClientTransport. The in-process loopback
// and the UDP transport both implement these, so neither the relay nor the client changes.
#include "platform/core/Variant.h"
#include "platform/net/NetTypes.h"

#include <vector>

namespace skirmish::platform {

// What the relay core needs from its transport: send to one connection, or end it.
class RelaySink {
public:
    virtual ~RelaySink() = default;
    virtual void SendTo(ConnectionId connection, const Bytes& packet, Channel channel) = 0;
    virtual void Close(ConnectionId connection) = 0;
};

// One client's link to a relay. Reliable packets arrive once and in order; unreliable ones
// may be lost, repeated or overtaken.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // May be called before the link is up (the client greets at once); the transport keeps
    // such packets until it can send them.
    virtual void Send(Bytes packet, Channel channel) = 0;
    // Appends the packets that have arrived by the client's clock `now` (seconds).
    virtual void Receive(double now, std::vector<Bytes>& out) = 0;
    // False once the link is gone (closed by either side or lost).
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

}  // namespace skirmish::platform
