#pragma once
// Several client runtimes on one in-process relay, stepped together on a virtual clock.
// Used by the multi-client tests and the network benchmarks.
#include "platform/core/Runtime.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetComponents.h"
#include "platform/net/NetworkClient.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace skirmish::sim {

class SimHarness {
public:
    struct Options {
        int clients = 3;
        platform::LinkConditions conditions;
        std::uint64_t seed = 1;
        std::vector<platform::ComponentRegistrar> registrars;
        float frame = 1.0f / 60.0f;
    };

    explicit SimHarness(Options options)
        : m_options(std::move(options)), m_network(m_options.seed, m_options.conditions) {
        static std::atomic<int> counter{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("skirmish-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_root / "assets" / "templates");
        m_options.registrars.push_back(&platform::RegisterNetComponents);
        for (int i = 0; i < m_options.clients; ++i) AddClient();
    }
    ~SimHarness() {
        // Clients go before the relay so their links close while it still listens.
        while (!m_clients.empty()) m_clients.pop_back();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    SimHarness(const SimHarness&) = delete;
    SimHarness& operator=(const SimHarness&) = delete;

    // An object template every client can instantiate; `json` is the template body.
    void WriteTemplate(const std::string& name, const std::string& json) {
        std::ofstream(m_root / "assets" / "templates" / (name + ".json")) << json;
    }

    std::size_t AddClient() {
        platform::RuntimeOptions runtime;
        runtime.name = "client" + std::to_string(m_clients.size());
        runtime.seed = m_options.seed + m_clients.size();
        runtime.assetsDir = m_root / "assets";
        runtime.dataDir = m_root / ("data" + std::to_string(m_clients.size()));
        runtime.registrars = m_options.registrars;
        auto rt = std::make_unique<platform::Runtime>(runtime);
        // Late joiners start on the others' clock.
        if (!m_clients.empty()) rt->Tick(static_cast<float>(m_clients.front()->FrameTime()));
        m_clients.push_back(std::move(rt));
        return m_clients.size() - 1;
    }
    void RemoveClient(std::size_t index) { m_clients.erase(m_clients.begin() + static_cast<long>(index)); }

    std::size_t Count() const { return m_clients.size(); }
    platform::Runtime& Runtime(std::size_t i) { return *m_clients.at(i); }
    platform::NetworkClient& Net(std::size_t i) { return m_clients.at(i)->System<platform::NetworkClient>(); }
    platform::LoopbackNetwork& Network() { return m_network; }

    // Runs `action` with client i current, as its own frame code would.
    template <typename F>
    decltype(auto) With(std::size_t i, F&& action) {
        platform::RuntimeScope scope(Runtime(i));
        return action();
    }

    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            for (auto& client : m_clients) client->Tick(m_options.frame);
        }
    }
    // Steps until `done` holds or `seconds` of virtual time pass; tells which.
    bool StepUntil(const std::function<bool()>& done, float seconds = 5.0f) {
        const int frames = static_cast<int>(seconds / m_options.frame) + 1;
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    bool Connect(std::size_t i, const std::string& nickName, const std::string& appVersion = "1.0") {
        platform::ConnectSettings settings;
        settings.AppVersion = appVersion;
        settings.NickName = nickName;
        settings.UserId = nickName;
        Net(i).Connect(m_network.Connect(), settings);
        return StepUntil([&] { return Net(i).State() == platform::ClientState::ConnectedToMaster; });
    }
    bool Create(std::size_t i, const std::string& room, platform::RoomOptions options = {}) {
        Net(i).CreateRoom(room, options);
        return StepUntil([&] { return Net(i).InRoom(); });
    }
    bool Join(std::size_t i, const std::string& room, const std::string& password = "") {
        Net(i).JoinRoom(room, password);
        return StepUntil([&] { return Net(i).InRoom(); });
    }
    // Every client connected (nicknames P0, P1, ...) and in one room created by client 0.
    bool AllInRoom(const std::string& room = "Arena", platform::RoomOptions options = {}) {
        for (std::size_t i = 0; i < Count(); ++i) {
            if (!Connect(i, "P" + std::to_string(i))) return false;
        }
        if (!Create(0, room, options)) return false;
        for (std::size_t i = 1; i < Count(); ++i) {
            if (!Join(i, room)) return false;
        }
        return StepUntil([&] {
            for (std::size_t i = 0; i < Count(); ++i) {
                if (Net(i).Room()->PlayerCount() != static_cast<int>(Count())) return false;
            }
            return true;
        });
    }

private:
    Options m_options;
    std::filesystem::path m_root;
    platform::LoopbackNetwork m_network;
    std::vector<std::unique_ptr<platform::Runtime>> m_clients;
};

}  // namespace skirmish::sim
