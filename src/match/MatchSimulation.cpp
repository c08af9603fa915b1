#include "match/MatchSimulation.h"

#include "match/GameComponents.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameManager.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetSupport.h"

#include <unistd.h>
#include <atomic>
#include <random>
#include <thread>

namespace skirmish {

using platform::ClientState;

MatchSimulation::MatchSimulation(Options options)
    : m_options(std::move(options)), m_network(m_options.seed, m_options.conditions) {
    static std::atomic<int> counter{0};
    m_root = std::filesystem::temp_directory_path() /
             ("skirmish-match-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_root);
}

MatchSimulation::~MatchSimulation() {
    // Clients go before the relay so their links close while it still listens.
    while (!m_clients.empty()) RemoveClient(m_clients.size() - 1);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::size_t MatchSimulation::AddClient(const std::string& nickName) {
    auto client = std::make_unique<Client>();
    client->nickName = nickName;
    client->dataDir = m_root / ("data" + std::to_string(m_clients.size()));
    platform::RuntimeOptions runtime;
    runtime.name = nickName;
    runtime.seed = m_options.seed + m_clients.size();
    runtime.assetsDir = m_options.assetsDir;
    runtime.dataDir = client->dataDir;
    // Everything a map or a character may name; without a window the render and audio
    // components are state only.
    runtime.registrars = AllComponentRegistrars();
    client->runtime = std::make_unique<platform::Runtime>(runtime);
    // A late joiner starts on the others' clock.
    if (m_now > 0.0) client->runtime->Tick(static_cast<float>(m_now));
    Client* raw = client.get();
    {
        platform::RuntimeScope scope(*raw->runtime);
        platform::NetworkClient& net = raw->runtime->System<platform::NetworkClient>();
        raw->joined = {net.OnJoinedRoom, [raw, &net] {
                           // As the lobby does: hold the room's traffic until the map is up.
                           net.SetQueuePaused(true);
                           const platform::Variant* map = net.Room()->Property(PropertiesKeys::SceneNameKey);
                           const std::string* name = map ? map->TryGet<std::string>() : nullptr;
                           raw->pendingMap = name ? *name : std::string("TestArena");
                           raw->runtime->RequestSceneLoad(raw->pendingMap);
                       }};
    }
    m_clients.push_back(std::move(client));
    return m_clients.size() - 1;
}

void MatchSimulation::RemoveClient(std::size_t index) {
    Client& client = *m_clients.at(index);
    {
        platform::RuntimeScope scope(*client.runtime);
        client.joined.Reset();
        client.runtime->System<platform::NetworkClient>().Disconnect();
    }
    m_clients.erase(m_clients.begin() + static_cast<long>(index));
}

platform::NetworkClient& MatchSimulation::Net(std::size_t i) {
    return Runtime(i).System<platform::NetworkClient>();
}

bool MatchSimulation::Connect(std::size_t i) {
    platform::ConnectSettings settings;
    settings.NickName = NickName(i);
    settings.UserId = NickName(i);
    With(i, [&] {
        if (m_options.relay.empty()) return Net(i).Connect(m_network.Connect(), settings);
        const auto endpoint = platform::ParseEnetEndpoint(m_options.relay);
        auto link = endpoint ? platform::ConnectEnet(*endpoint) : nullptr;
        return link ? Net(i).Connect(std::move(link), settings) : false;
    });
    return StepUntil([&] { return Net(i).State() == ClientState::ConnectedToMaster; }, 5.0f);
}

bool MatchSimulation::CreateRoom(std::size_t i, const std::string& room,
                                 const platform::PropertyMap& properties, int maxPlayers) {
    platform::RoomOptions options;
    options.MaxPlayers = maxPlayers;
    options.CustomRoomProperties = properties;
    With(i, [&] { Net(i).CreateRoom(room, options); });
    return StepUntil([&] { return Net(i).InRoom() && m_clients.at(i)->pendingMap.empty(); }, 5.0f);
}

bool MatchSimulation::JoinRoom(std::size_t i, const std::string& room, const std::string& password) {
    With(i, [&] { Net(i).JoinRoom(room, password); });
    return StepUntil([&] { return Net(i).InRoom() && m_clients.at(i)->pendingMap.empty(); }, 5.0f);
}

void MatchSimulation::EnsureMatchSystems(Client& client) {
    if (client.pendingMap.empty() || !client.runtime->PendingSceneLoad().empty()) return;
    platform::RuntimeScope scope(*client.runtime);
    if (client.runtime->GetScene().Name() != client.pendingMap) {
        platform::LogError("The map \"{}\" did not load", client.pendingMap);
        m_mapFailed = true;
    } else if (!client.runtime->GetScene().FindObjectOfType<kx_GameManager>(true)) {
        auto made = client.runtime->Content().Instantiate("MatchSystems");
        if (!made) platform::LogError("Could not add the match systems: {}", made.Error().ToString());
    }
    client.pendingMap.clear();
}

void MatchSimulation::Step(int frames) {
    for (int f = 0; f < frames; ++f) {
        m_now += m_options.frame;
        if (!m_options.relay.empty()) {
            std::this_thread::sleep_until(m_wallStart +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(m_now)));
        }
        for (auto& client : m_clients) {
            client->runtime->Tick(m_options.frame);
            EnsureMatchSystems(*client);
        }
    }
}

bool MatchSimulation::StepUntil(const std::function<bool()>& done, float seconds) {
    const int frames = static_cast<int>(seconds / m_options.frame) + 1;
    for (int f = 0; f < frames; ++f) {
        if (done()) return true;
        Step();
    }
    return done();
}

}  // namespace skirmish
