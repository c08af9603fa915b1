#pragma once
// A client's UDP link to a relay. The link comes up in the background; packets sent before
// that wait, and go out in order once it is up.
#include "platform/net/EnetSupport.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/Transport.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace skirmish::platform {

class EnetClientTransport final : public ClientTransport {
public:
    // None (logged) when the host does not resolve or no socket can be had.
    static std::unique_ptr<EnetClientTransport> Connect(const EnetEndpoint& endpoint);
    ~EnetClientTransport() override;
    EnetClientTransport(const EnetClientTransport&) = delete;
    EnetClientTransport& operator=(const EnetClientTransport&) = delete;

    void Send(Bytes packet, Channel channel) override;
    void Receive(double now, std::vector<Bytes>& out) override;
    bool IsOpen() const override { return m_peer != nullptr; }
    void Close() override;

    // True once the relay has answered the connection request.
    bool IsLinked() const { return m_linked; }
    // Why the relay ended the link (its disconnect's data word); none while it is up.
    std::uint32_t CloseCause() const { return m_closeCause; }

private:
    EnetClientTransport(_ENetHost* host, _ENetPeer* peer) : m_host(host), m_peer(peer) {}
    void SendNow(const Bytes& packet, Channel channel);
    void Pump(std::vector<Bytes>* out);

    _ENetHost* m_host = nullptr;
    _ENetPeer* m_peer = nullptr;
    bool m_linked = false;
    std::uint32_t m_closeCause = 0;
    std::vector<std::pair<Bytes, Channel>> m_waiting;
};

// A link to the relay at `endpoint`, or none (logged).
std::unique_ptr<ClientTransport> ConnectEnet(const EnetEndpoint& endpoint);
// A factory for NetworkClient::SetTransportFactory that links every connect to one relay.
TransportFactory EnetTransportFactory(EnetEndpoint endpoint);

}  // namespace skirmish::platform
