#pragma once
// The match simulation for tests of the network alone: the clients join rooms but load no
// maps, and build only the component types a test names, from templates the test writes.
// Used by the multi-client tests and the network benchmarks.
#include "match/MatchSimulation.h"
#include "platform/net/NetComponents.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace skirmish::sim {

namespace detail {
// Made before the simulation, whose clients read their content from it.
struct PrivateAssets {
    std::filesystem::path root = [] {
        static int counter = 0;
        auto path = std::filesystem::temp_directory_path() /
                    ("skirmish-sim-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path / "templates");
        return path;
    }();
    ~PrivateAssets() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};
}  // namespace detail

class SimHarness : private detail::PrivateAssets, public MatchSimulation {
public:
    struct Options {
        int clients = 3;
        platform::LinkConditions conditions;
        std::uint64_t seed = 1;
        std::vector<platform::ComponentRegistrar> registrars;
        float frame = 1.0f / 60.0f;
    };

    explicit SimHarness(Options options) : MatchSimulation(SimulationOptions(options, root)) {
        for (int i = 0; i < options.clients; ++i) AddClient();
    }

    // An object template every client can instantiate; `json` is the template body.
    void WriteTemplate(const std::string& name, const std::string& json) {
        std::ofstream(root / "templates" / (name + ".json")) << json;
    }

    using MatchSimulation::AddClient;
    std::size_t AddClient() { return AddClient("client" + std::to_string(Count())); }

    bool Create(std::size_t i, const std::string& room, const platform::RoomOptions& options = {}) {
        return CreateRoom(i, room, options);
    }
    bool Join(std::size_t i, const std::string& room, const std::string& password = "") {
        return JoinRoom(i, room, password);
    }
    // Every client connected (nicknames P0, P1, ...) and in one room created by client 0.
    bool AllInRoom(const std::string& room = "Arena", const platform::RoomOptions& options = {}) {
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
    static MatchSimulation::Options SimulationOptions(const Options& o, const std::filesystem::path& assets) {
        MatchSimulation::Options options;
        options.seed = o.seed;
        options.conditions = o.conditions;
        options.assetsDir = assets;
        options.frame = o.frame;
        options.registrars = o.registrars;
        options.registrars.push_back(&platform::RegisterNetComponents);
        options.enterRoomMaps = false;
        return options;
    }
};

}  // namespace skirmish::sim
