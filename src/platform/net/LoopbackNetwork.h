#pragma once
// An in-process network: one relay core and any number of client links, with optional
// latency, jitter, loss and duplication drawn from a seeded generator, so a run repeats.
// Its clock is the latest time any client has polled with; packets become due on it.
#include "platform/net/RelayCore.h"
#include "platform/net/Transport.h"

#include <cstdint>
#include <memory>

namespace skirmish::platform {

struct LinkConditions {
    double latency = 0.0;    // seconds, one way
    double jitter = 0.0;     // seconds, added at random in [0, jitter]
    double loss = 0.0;       // chance an unreliable packet is lost
    double duplicate = 0.0;  // chance an unreliable packet arrives twice
};

class LoopbackNetwork {
public:
    explicit LoopbackNetwork(std::uint64_t seed = 1, LinkConditions conditions = {});
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    // A new client link; it stays usable (closed) should the network go first.
    std::unique_ptr<ClientTransport> Connect();

    // Moves the clock to `now` (never back) and hands the relay what is due by then.
    void Advance(double now);
    // Packets in flight to the relay or to clients.
    std::size_t InFlight() const;

    RelayCore& Relay();
    void SetConditions(LinkConditions conditions);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace skirmish::platform
