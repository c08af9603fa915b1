#pragma once
// The decode paths a peer's bytes reach, driven from one byte string: the relay taking
// packets from two clients in a room, and a client in a room taking packets from the relay.
// The fuzzer and the corpus replay test both call these, so what one finds the other keeps.
//
// Input: records of [selector][length, 2 bytes little-endian][that many bytes]; bytes that do
// not form a whole record are one last packet. Selector bit 0: unreliable channel; bit 1: the
// second client; bits 4-7: tenths of a second that pass before the packet.
#include "platform/core/Runtime.h"
#include "platform/net/CompactState.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/RelayCore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skirmish::fuzz {

struct Record {
    std::uint8_t selector = 0;
    platform::Bytes packet;
};

inline std::vector<Record> SplitRecords(const std::uint8_t* data, std::size_t size) {
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < size) {
        if (size - at >= 3) {
            const std::size_t length = data[at + 1] | (static_cast<std::size_t>(data[at + 2]) << 8);
            if (size - at - 3 >= length) {
                records.push_back({data[at], platform::Bytes(data + at + 3, data + at + 3 + length)});
                at += 3 + length;
                continue;
            }
        }
        records.push_back({0, platform::Bytes(data + at, data + size)});
        break;
    }
    return records;
}

inline platform::Bytes JoinRecords(const std::vector<Record>& records) {
    platform::Bytes out;
    for (const Record& r : records) {
        out.push_back(r.selector);
        out.push_back(static_cast<std::uint8_t>(r.packet.size() & 0xff));
        out.push_back(static_cast<std::uint8_t>(r.packet.size() >> 8));
        out.insert(out.end(), r.packet.begin(), r.packet.end());
    }
    return out;
}

struct DiscardingSink : platform::RelaySink {
    // Whatever the relay sends must decode on a client.
    void SendTo(platform::ConnectionId, const platform::Bytes& packet, platform::Channel) override {
        if (!platform::wire::Decode(packet, platform::ClientDecoderLimits())) __builtin_trap();
    }
    void Close(platform::ConnectionId) override {}
};

inline void FeedRelay(const std::uint8_t* data, std::size_t size) {
    using platform::wire::Encode;
    using platform::wire::Msg;
    DiscardingSink sink;
    platform::RelayCore relay(sink);
    double now = 0.0;
    const auto send = [&](platform::ConnectionId id, Msg type, const platform::VariantArray& args) {
        relay.OnPacket(id, Encode(type, args), platform::Channel::Reliable, now);
    };
    for (platform::ConnectionId id : {1u, 2u}) {
        relay.OnConnect(id, now);
        send(id, Msg::Hello, {"1.0", "eu", "P" + std::to_string(id), "U" + std::to_string(id)});
    }
    send(1, Msg::CreateRoom, {"Arena", platform::VariantMap{{"EmptyRoomTtl", 500}}});
    send(1, Msg::Instantiate,
         {1001, "Box", glm::vec3(0), glm::quat(1, 0, 0, 0), 0, platform::VariantArray{}, false});
    send(2, Msg::JoinRoom, {"Arena", ""});
    for (const Record& record : SplitRecords(data, size)) {
        now += (record.selector >> 4) * 0.1;
        const platform::ConnectionId id = record.selector & 2 ? 2 : 1;
        relay.OnPacket(id, record.packet,
                       record.selector & 1 ? platform::Channel::Unreliable : platform::Channel::Reliable,
                       now);
        relay.Update(now);
    }
    relay.OnDisconnect(1, now);
    relay.OnDisconnect(2, now);
    relay.Update(now + 10.0);
}

// A link whose incoming packets come from the input.
class ScriptedLink : public platform::ClientTransport {
public:
    explicit ScriptedLink(std::vector<platform::Bytes>& inbox) : m_inbox(inbox) {}
    void Send(platform::Bytes, platform::Channel) override {}
    void Receive(double, std::vector<platform::Bytes>& out) override {
        for (platform::Bytes& packet : m_inbox) out.push_back(std::move(packet));
        m_inbox.clear();
    }
    bool IsOpen() const override { return true; }
    void Close() override {}

private:
    std::vector<platform::Bytes>& m_inbox;
};

// `runtime` is current and lives across calls; each call starts a fresh connection.
inline void FeedClient(platform::Runtime& runtime, const std::uint8_t* data, std::size_t size) {
    using platform::wire::Encode;
    using platform::wire::Msg;
    platform::NetworkClient& net = runtime.System<platform::NetworkClient>();
    std::vector<platform::Bytes> inbox;
    net.Connect(std::make_unique<ScriptedLink>(inbox), {});
    inbox.push_back(Encode(Msg::Welcome, {}));
    inbox.push_back(
        Encode(Msg::Joined,
               {platform::VariantMap{{"Name", "Arena"}}, 2, false,
                platform::VariantArray{platform::VariantArray{1, "P1", "U1", false, platform::VariantMap{}},
                                       platform::VariantArray{2, "P2", "U2", false, platform::VariantMap{}}},
                1}));
    runtime.Tick(1.0f / 60.0f);
    for (const Record& record : SplitRecords(data, size)) {
        // The compact player state rides inside stream values: its decoder takes raw bytes too.
        if (auto state = platform::DecodePlayerState(record.packet)) {
            if (!platform::EncodePlayerState(*state)) __builtin_trap();
        }
        inbox.push_back(record.packet);
        if (record.selector & 1) runtime.Tick(1.0f / 60.0f);
    }
    runtime.Tick(1.0f / 60.0f);
    net.Disconnect();
    runtime.Tick(1.0f / 60.0f);
}

}  // namespace skirmish::fuzz
