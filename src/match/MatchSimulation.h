#pragma once
// Several client runtimes on one in-process relay, stepped together on a virtual clock, each
// entering a match the way the lobby does: join a room, pause delivery, load the room's map,
// and let the match scene resume delivery. Used by the headless match and the match tests.
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkClient.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skirmish {

class MatchSimulation {
public:
    struct Options {
        std::uint64_t seed = 1;
        platform::LinkConditions conditions;
        std::filesystem::path assetsDir;  // empty: the built-in assets
        float frame = 1.0f / 60.0f;
        // "host:port" of a skirmish-relay to join over UDP instead of the in-process relay; the
        // clients then step in real time, since that relay keeps the real clock.
        std::string relay;
    };

    explicit MatchSimulation(Options options);
    ~MatchSimulation();
    MatchSimulation(const MatchSimulation&) = delete;
    MatchSimulation& operator=(const MatchSimulation&) = delete;

    // A new client runtime on the others' clock; returns its index.
    std::size_t AddClient(const std::string& nickName);
    void RemoveClient(std::size_t index);
    std::size_t Count() const { return m_clients.size(); }
    platform::Runtime& Runtime(std::size_t i) { return *m_clients.at(i)->runtime; }
    platform::NetworkClient& Net(std::size_t i);
    const std::string& NickName(std::size_t i) const { return m_clients.at(i)->nickName; }
    platform::LoopbackNetwork& Network() { return m_network; }
    double Now() const { return m_now; }
    // Some client could not load the room's map.
    bool MapFailed() const { return m_mapFailed; }

    template <typename F>
    decltype(auto) With(std::size_t i, F&& action) {
        platform::RuntimeScope scope(Runtime(i));
        return action();
    }

    bool Connect(std::size_t i);
    // Client i creates the room with these custom properties (the map is "LevelName").
    bool CreateRoom(std::size_t i, const std::string& room, const platform::PropertyMap& properties,
                    int maxPlayers = 0);
    bool JoinRoom(std::size_t i, const std::string& room, const std::string& password = "");

    void Step(int frames = 1);
    // Steps until `done` holds or `seconds` of virtual time pass; tells which.
    bool StepUntil(const std::function<bool()>& done, float seconds);

private:
    struct Client {
        std::string nickName;
        std::filesystem::path dataDir;
        std::unique_ptr<platform::Runtime> runtime;
        platform::Subscription<> joined;
        std::string pendingMap;
    };

    // After the map has loaded: a map that lacks the match systems gets them.
    void EnsureMatchSystems(Client& client);

    Options m_options;
    std::filesystem::path m_root;
    platform::LoopbackNetwork m_network;
    std::vector<std::unique_ptr<Client>> m_clients;
    double m_now = 0.0;
    bool m_mapFailed = false;
    std::chrono::steady_clock::time_point m_wallStart = std::chrono::steady_clock::now();
};

}  // namespace skirmish
