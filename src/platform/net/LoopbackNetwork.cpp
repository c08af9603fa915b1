/*
 * Carries packets between in-process clients and one relay by queueing them with a due time on a
 * simulated clock. A client's Send and the relay's SendTo both go through Enqueue, which applies
 * loss, duplication and delay and files the packet in the lane for its direction. Packets move
 * when Advance runs, directly or from a client's Receive: it feeds the relay what is due, and
 * Receive then drains that client's own lane. The shared State owns the clock, links and relay;
 * transports hold it weakly and find their link by id.
 */
#include "platform/net/LoopbackNetwork.h"

#include <deque>
#include <map>
#include <random>

namespace skirmish::platform {

namespace {

struct InFlightPacket {
    double due = 0.0;
    std::uint64_t order = 0;  // keeps packets of equal due time in send order
    Bytes data;
    Channel channel = Channel::Reliable;
};

// Packets of one direction of one link, kept sorted by due time.
struct Lane {
    std::deque<InFlightPacket> packets;
    // Due time of the latest reliable packet put in this lane. It is kept after delivery and never
    // goes down.
    double lastReliableDue = 0.0;

    // Walks back from the end past the packets that must leave later. With 1.0 and 1.3 queued, a
    // packet due at 1.2 stops right behind the 1.0 one.
    void Insert(InFlightPacket packet) {
        auto it = packets.end();
        while (it != packets.begin()) {
            auto prev = std::prev(it);
            if (prev->due < packet.due || (prev->due == packet.due && prev->order < packet.order)) break;
            it = prev;
        }
        packets.insert(it, std::move(packet));
    }
};

}  // namespace

struct LoopbackNetwork::State : RelaySink {
    struct Link {
        Lane toRelay;
        Lane toClient;
        bool open = true;
    };

    explicit State(std::uint64_t seed, LinkConditions c) : conditions(c), random(seed), relay(*this) {}

    void SendTo(ConnectionId connection, const Bytes& packet, Channel channel) override {
        auto it = links.find(connection);
        if (it == links.end() || !it->second.open) return;
        Enqueue(it->second.toClient, packet, channel);
    }
    // The entry stays in the map, so the client can still collect what was on its way to it.
    // Clearing `open` before OnDisconnect makes a send or a second Close for this link from inside
    // that call do nothing.
    void Close(ConnectionId connection) override {
        auto it = links.find(connection);
        if (it == links.end() || !it->second.open) return;
        it->second.open = false;
        relay.OnDisconnect(connection, now);
    }

    double Chance() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }

    void Enqueue(Lane& lane, const Bytes& data, Channel channel) {
        const bool reliable = channel == Channel::Reliable;
        // A zero chance draws no number, so switching loss on or off shifts the random sequence
        // that later packets see under the same seed.
        if (!reliable && conditions.loss > 0.0 && Chance() < conditions.loss) return;
        const int copies = !reliable && conditions.duplicate > 0.0 && Chance() < conditions.duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            double due =
                now + conditions.latency + (conditions.jitter > 0.0 ? Chance() * conditions.jitter : 0.0);
            // The reliable channel is ordered: jitter never lets one overtake another.
            if (reliable) {
                // With latency 0.1, a packet sent at 0.00 with jitter 0.04 is due at 0.14. One
                // sent at 0.01 with jitter 0.01 would be due at 0.12, so it is raised to 0.14,
                // where its higher order number keeps it second.
                due = std::max(due, lane.lastReliableDue);
                lane.lastReliableDue = due;
            }
            lane.Insert({due, ++order, data, channel});
        }
    }

    void Advance(double time) {
        if (time > now) now = time;
        // A call made while the relay is handling a packet must not start a second loop over the
        // same lanes.
        if (pumping) return;
        const double target = now;
        pumping = true;
        // Across links too, the relay takes packets in the order they were sent.
        for (;;) {
            Link* next = nullptr;
            ConnectionId from = 0;
            for (auto& [id, link] : links) {
                if (!link.open || link.toRelay.packets.empty()) continue;
                const InFlightPacket& front = link.toRelay.packets.front();
                if (front.due > target) continue;
                // Lanes are sorted, so comparing their front packets finds the earliest one;
                // `order` is counted across all links and settles ties.
                if (!next || front.due < next->toRelay.packets.front().due ||
                    (front.due == next->toRelay.packets.front().due &&
                     front.order < next->toRelay.packets.front().order)) {
                    next = &link;
                    from = id;
                }
            }
            if (!next) break;
            InFlightPacket packet = std::move(next->toRelay.packets.front());
            next->toRelay.packets.pop_front();
            // The relay handles it when it arrived, not when someone polled, so replies
            // leave at the right time however coarse the polling is.
            now = packet.due;
            relay.OnPacket(from, packet.data, packet.channel, now);
        }
        // The loop set the clock back to each packet's due time. Polled at 1.0 with latency 0.1
        // and no jitter, a packet due at 0.3 gets its reply at 0.4, within the same poll.
        now = target;
        relay.Update(now);
        pumping = false;
    }

    LinkConditions conditions;
    std::mt19937_64 random;
    RelayCore relay;
    std::map<ConnectionId, Link> links;
    ConnectionId nextId = 1;
    std::uint64_t order = 0;
    double now = 0.0;
    bool pumping = false;
};

namespace {

class LoopbackTransport final : public ClientTransport {
public:
    LoopbackTransport(std::weak_ptr<LoopbackNetwork::State> state, ConnectionId id)
        : m_state(std::move(state)), m_id(id) {}
    ~LoopbackTransport() override { Close(); }

    void Send(Bytes packet, Channel channel) override {
        auto state = m_state.lock();
        if (!state) return;
        auto it = state->links.find(m_id);
        if (it == state->links.end() || !it->second.open) return;
        state->Enqueue(it->second.toRelay, packet, channel);
    }

    void Receive(double now, std::vector<Bytes>& out) override {
        auto state = m_state.lock();
        if (!state) return;
        state->Advance(now);
        auto it = state->links.find(m_id);
        if (it == state->links.end()) return;
        Lane& lane = it->second.toClient;
        // Compares with the shared clock, which another client may have moved past this caller's
        // `now`. A link the relay closed is still drained.
        while (!lane.packets.empty() && lane.packets.front().due <= state->now) {
            out.push_back(std::move(lane.packets.front().data));
            lane.packets.pop_front();
        }
    }

    bool IsOpen() const override {
        auto state = m_state.lock();
        if (!state) return false;
        auto it = state->links.find(m_id);
        return it != state->links.end() && it->second.open;
    }

    void Close() override {
        auto state = m_state.lock();
        if (!state) return;
        auto it = state->links.find(m_id);
        if (it == state->links.end()) return;
        if (it->second.open) {
            it->second.open = false;
            state->relay.OnDisconnect(m_id, state->now);
        }
        // Drops both lanes with the link, so packets still in flight either way are lost. A later
        // Close finds no entry and returns.
        state->links.erase(it);
    }

private:
    std::weak_ptr<LoopbackNetwork::State> m_state;
    ConnectionId m_id;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork(std::uint64_t seed, LinkConditions conditions)
    : m_state(std::make_shared<State>(seed, conditions)) {}

LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<ClientTransport> LoopbackNetwork::Connect() {
    const ConnectionId id = m_state->nextId++;
    // Creates the link before OnConnect, so the relay can already send to it from there.
    m_state->links[id];
    m_state->relay.OnConnect(id, m_state->now);
    return std::make_unique<LoopbackTransport>(m_state, id);
}

void LoopbackNetwork::Advance(double now) {
    m_state->Advance(now);
}

std::size_t LoopbackNetwork::InFlight() const {
    std::size_t count = 0;
    for (const auto& [id, link] : m_state->links)
        count += link.toRelay.packets.size() + link.toClient.packets.size();
    return count;
}

RelayCore& LoopbackNetwork::Relay() {
    return m_state->relay;
}

// Packets already queued keep their due times, and later reliable ones still wait behind them even
// when the latency is cut.
void LoopbackNetwork::SetConditions(LinkConditions conditions) {
    m_state->conditions = conditions;
}

}  // namespace skirmish::platform
