#pragma once
// The relay core served over UDP: one socket, one ENet peer per client, each peer a
// connection of the relay. Service() is the whole loop body of the relay program.
#include "platform/net/NetLimits.h"
#include "platform/net/RelayCore.h"
#include "platform/net/Transport.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct _ENetHost;
struct _ENetPeer;

namespace skirmish::platform {

struct EnetRelayOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 5055;      // 0: any free port, see Port()
    std::size_t maxClients = 4095;  // the most peers one ENet host can have
    NetLimits limits;
};

class EnetRelayHost final : public RelaySink {
public:
    // None (logged) when the address does not resolve or the port cannot be bound.
    static std::unique_ptr<EnetRelayHost> Open(const EnetRelayOptions& options);
    ~EnetRelayHost() override;
    EnetRelayHost(const EnetRelayHost&) = delete;
    EnetRelayHost& operator=(const EnetRelayHost&) = delete;

    std::uint16_t Port() const { return m_port; }
    RelayCore& Relay() { return m_relay; }
    // Seconds since the host opened: the relay's clock.
    double Now() const;

    // Waits up to `timeoutMs` for traffic, hands everything that arrived to the relay, runs
    // its room upkeep and sends what it queued. Returns the number of events handled.
    int Service(std::uint32_t timeoutMs);

    void SendTo(ConnectionId connection, const Bytes& packet, Channel channel) override;
    void Close(ConnectionId connection) override;

private:
    EnetRelayHost(_ENetHost* host, const NetLimits& limits);
    void Accept(_ENetPeer* peer);
    void Forget(_ENetPeer* peer);

    _ENetHost* m_host = nullptr;
    RelayCore m_relay;
    std::uint16_t m_port = 0;
    std::chrono::steady_clock::time_point m_start;
    std::map<ConnectionId, _ENetPeer*> m_peers;
    ConnectionId m_nextId = 1;
};

}  // namespace skirmish::platform
