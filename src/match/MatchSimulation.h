#pragma once
// Several client runtimes on one in-process relay (or a skirmish-relay over UDP), stepped
// together on a virtual clock. Each client enters a room's map the way the lobby does (see
// MatchEntry.h). Used by the headless match, the match tests and the multi-client tests.
#include "match/MatchEntry.h"
#include "match/RoomCreation.h"
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkClient.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
        // Component types the content may name; empty: every type of the game.
        std::vector<platform::ComponentRegistrar> registrars;
        // Off for tests of the network alone: joining a room then loads nothing.
        bool enterRoomMaps = true;
        // The first client to load a map builds its navigation mesh and the others read it;
        // off, each builds its own, as players on separate machines do.
        bool shareNavMeshes = true;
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
    // Some client could not enter the room's map, or the map lacks the match systems.
    bool MapFailed() const { return m_mapFailed; }

    template <typename F>
    decltype(auto) With(std::size_t i, F&& action) {
        platform::RuntimeScope scope(Runtime(i));
        return action();
    }

    // Connects under the client's nickname, or the one given here.
    bool Connect(std::size_t i, const std::string& nickName = "", const std::string& appVersion = "");
    // Client i creates the room and, when maps are entered, waits until its map is up.
    bool CreateRoom(std::size_t i, const std::string& room, const RoomSettings& settings);
    bool CreateRoom(std::size_t i, const std::string& room, const platform::RoomOptions& options);
    bool JoinRoom(std::size_t i, const std::string& room, const std::string& password = "");

    void Step(int frames = 1);
    // Steps until `done` holds or `seconds` of virtual time pass; tells which.
    bool StepUntil(const std::function<bool()>& done, float seconds = 5.0f);

private:
    struct Client {
        std::string nickName;
        std::unique_ptr<platform::Runtime> runtime;
        platform::Subscription<> joined;
        std::optional<RoomMapLoad> entering;
    };

    // Watches a client's map load; a failed or unplayable map is reported and left.
    void FollowMapEntry(Client& client);
    bool InRoomWithMap(std::size_t i);

    Options m_options;
    std::filesystem::path m_root;
    platform::LoopbackNetwork m_network;
    std::vector<std::unique_ptr<Client>> m_clients;
    double m_now = 0.0;
    bool m_mapFailed = false;
    std::chrono::steady_clock::time_point m_wallStart = std::chrono::steady_clock::now();
};

}  // namespace skirmish
