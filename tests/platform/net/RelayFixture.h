#pragma once
// The relay core fed raw packets, with a sink that keeps what it sends decoded.
#include "platform/core/Log.h"
#include "platform/net/RelayCore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace skirmish::platform {

using wire::Msg;

struct DecodingSink : RelaySink {
    std::map<ConnectionId, std::vector<wire::Packet>> sent;
    std::set<ConnectionId> closed;
    void SendTo(ConnectionId connection, const Bytes& packet, Channel) override {
        sent[connection].push_back(*wire::Decode(packet, ClientDecoderLimits()));
    }
    void Close(ConnectionId connection) override { closed.insert(connection); }
    int Count(ConnectionId connection, Msg type) {
        int n = 0;
        for (const auto& p : sent[connection]) n += p.type == type;
        return n;
    }
    // The last message of that type to the connection, or none.
    const wire::Packet* Last(ConnectionId connection, Msg type) {
        const auto& packets = sent[connection];
        for (auto it = packets.rbegin(); it != packets.rend(); ++it) {
            if (it->type == type) return &*it;
        }
        return nullptr;
    }
};

class RelayFixture : public ::testing::Test {
protected:
    RelayFixture() { SetConsoleLogEnabled(false); }
    ~RelayFixture() override { SetConsoleLogEnabled(true); }

    void Hello(ConnectionId id, const std::string& nick, const std::string& region = "eu") {
        relay.OnConnect(id, now);
        Send(id, Msg::Hello, {"1.0", region, nick, nick});
    }
    void Send(ConnectionId id, Msg type, const VariantArray& args) {
        relay.OnPacket(id, wire::Encode(type, args), Channel::Reliable, now);
    }
    // Two players in room "Arena": 1 the master, 2 the other.
    void TwoInRoom() {
        Hello(1, "Ann");
        Hello(2, "Bob");
        Send(1, Msg::CreateRoom, {"Arena", VariantMap{}});
        Send(2, Msg::JoinRoom, {"Arena", ""});
        sink.sent.clear();
    }

    NetLimits limits;
    DecodingSink sink;
    RelayCore relay{sink, limits};
    double now = 1.0;
};

}  // namespace skirmish::platform
