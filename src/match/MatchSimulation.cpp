/*
 * Runs several client runtimes in one process and moves them forward together, frame by frame.
 * Connect, CreateRoom and JoinRoom issue a request inside the client's runtime scope, then call
 * StepUntil so that the traffic and the map load can progress. Joining a room sets `entering`
 * through the OnJoinedRoom handler, and FollowMapEntry clears it once the load is done. Nothing
 * advances unless Step runs.
 */
#include "match/MatchSimulation.h"

#include "match/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetSupport.h"

#include <unistd.h>
#include <atomic>
#include <random>
#include <thread>

namespace skirmish {

using platform::ClientState;

// m_options is declared before m_network, so it is already filled when the relay takes its seed
// and link conditions from it.
MatchSimulation::MatchSimulation(Options options)
    : m_options(std::move(options)), m_network(m_options.seed, m_options.conditions) {
    // Process id, counter and a random number together keep the scratch directories of parallel
    // processes and of several simulations in one process apart.
    static std::atomic<int> counter{0};
    m_root = std::filesystem::temp_directory_path() /
             ("skirmish-match-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_root);
    // Everything a map or a character may name; without a window the render and audio
    // components are state only.
    if (m_options.registrars.empty()) m_options.registrars = AllComponentRegistrars();
}

MatchSimulation::~MatchSimulation() {
    // Clients go before the relay so their links close while it still listens.
    while (!m_clients.empty()) RemoveClient(m_clients.size() - 1);
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::size_t MatchSimulation::AddClient(const std::string& nickName) {
    auto client = std::make_unique<Client>();
    client->nickName = nickName;
    platform::RuntimeOptions runtime;
    runtime.name = nickName;
    // Clients get different but repeatable seeds: with seed 1, the first two clients added get 1
    // and 2.
    runtime.seed = m_options.seed + m_clients.size();
    runtime.assetsDir = m_options.assetsDir;
    runtime.dataDir = m_root / ("data" + std::to_string(m_clients.size()));
    if (m_options.shareNavMeshes) runtime.navMeshCacheDir = m_root / "navmesh";
    runtime.registrars = m_options.registrars;
    client->runtime = std::make_unique<platform::Runtime>(runtime);
    // A late joiner starts on the others' clock.
    if (m_now > 0.0) client->runtime->Tick(static_cast<float>(m_now));
    // The handler below keeps this pointer. It stays valid when m_clients grows, because the
    // Client itself lives on the heap.
    Client* raw = client.get();
    if (m_options.enterRoomMaps) {
        platform::RuntimeScope scope(*raw->runtime);
        platform::NetworkClient& net = raw->runtime->System<platform::NetworkClient>();
        raw->joined = {net.OnJoinedRoom,
                       [raw, &net] { raw->entering = BeginRoomMapLoad(*raw->runtime, net); }};
    }
    m_clients.push_back(std::move(client));
    return m_clients.size() - 1;
}

// Indexes above the removed one shift down by one, so callers must not keep them.
void MatchSimulation::RemoveClient(std::size_t index) {
    Client& client = *m_clients.at(index);
    {
        platform::RuntimeScope scope(*client.runtime);
        // Dropped before the disconnect, while the client that the handler points to still exists.
        // The scope closes before erase destroys the runtime.
        client.joined.Reset();
        client.runtime->System<platform::NetworkClient>().Disconnect();
    }
    m_clients.erase(m_clients.begin() + static_cast<long>(index));
}

platform::NetworkClient& MatchSimulation::Net(std::size_t i) {
    return Runtime(i).System<platform::NetworkClient>();
}

bool MatchSimulation::Connect(std::size_t i, const std::string& nickName, const std::string& appVersion) {
    if (!nickName.empty()) m_clients.at(i)->nickName = nickName;
    platform::ConnectSettings settings;
    settings.NickName = NickName(i);
    settings.UserId = NickName(i);
    if (!appVersion.empty()) settings.AppVersion = appVersion;
    // The result is not used: a bad endpoint or a failed link shows up as the state wait below
    // running out.
    With(i, [&] {
        if (m_options.relay.empty()) return Net(i).Connect(m_network.Connect(), settings);
        const auto endpoint = platform::ParseEnetEndpoint(m_options.relay);
        auto link = endpoint ? platform::ConnectEnet(*endpoint) : nullptr;
        return link ? Net(i).Connect(std::move(link), settings) : false;
    });
    return StepUntil([&] { return Net(i).State() == ClientState::ConnectedToMaster; }, 5.0f);
}

bool MatchSimulation::CreateRoom(std::size_t i, const std::string& room, const RoomSettings& settings) {
    return CreateRoom(i, room, BuildRoomOptions(settings));
}

bool MatchSimulation::CreateRoom(std::size_t i, const std::string& room,
                                 const platform::RoomOptions& options) {
    With(i, [&] { Net(i).CreateRoom(room, options); });
    return StepUntil([&] { return InRoomWithMap(i); }, 5.0f);
}

bool MatchSimulation::JoinRoom(std::size_t i, const std::string& room, const std::string& password) {
    With(i, [&] { Net(i).JoinRoom(room, password); });
    return StepUntil([&] { return InRoomWithMap(i); }, 5.0f);
}

bool MatchSimulation::InRoomWithMap(std::size_t i) {
    // With enterRoomMaps off, `entering` is never set and being in the room is enough.
    return Net(i).InRoom() && !m_clients.at(i)->entering;
}

void MatchSimulation::FollowMapEntry(Client& client) {
    if (!client.entering || !client.entering->load.Done()) return;
    // Taken out of the client first, so the entry is handled once. On success nothing more happens
    // here, as the map's game manager resumes delivery.
    const RoomMapLoad entry = *std::exchange(client.entering, std::nullopt);
    platform::RuntimeScope scope(*client.runtime);
    platform::NetworkClient& net = client.runtime->System<platform::NetworkClient>();
    if (entry.load.Error()) {
        AbandonRoomMap(entry, net);
        m_mapFailed = true;
    } else if (!IsPlayableMap(client.runtime->GetScene())) {
        // The lobby would sit in such a map with delivery paused for ever.
        AbandonRoomMap(entry, net, "has no game manager");
        m_mapFailed = true;
    }
}

void MatchSimulation::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        m_now += m_options.frame;
        if (!m_options.relay.empty()) {
            // The deadline is counted from the start, not from the last frame, so delays do not
            // add up: a late frame returns at once and the loop catches up.
            std::this_thread::sleep_until(m_wallStart +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(m_now)));
        }
        for (auto& client : m_clients) {
            client->runtime->Tick(m_options.frame);
            FollowMapEntry(*client);
        }
    }
}

// The condition is tested before each step, so one that already holds costs no frame.
bool MatchSimulation::StepUntil(const std::function<bool()>& done, float seconds) {
    // At 1/60 s per frame, 5 seconds come to about 300 frames; the added one makes up for the
    // truncation.
    const int frames = static_cast<int>(seconds / m_options.frame) + 1;
    for (int f = 0; f < frames; ++f) {
        if (done()) return true;
        Step();
    }
    return done();
}

}  // namespace skirmish
