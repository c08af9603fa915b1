#include "match/kx_GameData.h"

#include "match/GameDataStaff.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"

#include <memory>

namespace skirmish {
namespace {

// What the class keeps "statically": once per runtime, so clients sharing a process stay apart.
struct GameDataState {
    std::unique_ptr<kx_GameData> m_Data;
    bool isCaching = false;
    bool isDataCached = false;
    // A load that failed is not retried in this runtime, so its error is logged once.
    bool loadFailed = false;
    std::optional<platform::AssetError> lastError;
};

const platform::RuntimeLocal<GameDataState> g_state;

platform::Status LoadInto(GameDataState& state) {
    auto loaded = kx_GameData::LoadFromContent();
    if (!loaded) {
        state.loadFailed = true;
        state.lastError = loaded.Error();
        platform::LogError("Game data could not be loaded: {}", loaded.Error().ToString());
        return loaded.Error();
    }
    state.m_Data = std::make_unique<kx_GameData>(std::move(loaded.Value()));
    return platform::StatusOk();
}

}  // namespace

platform::Expected<kx_GameData> kx_GameData::LoadFromContent(std::string_view name) {
    platform::Runtime& runtime = platform::Runtime::Current();
    const std::string fileName = std::string(name) + ".json";
    auto document = runtime.Content().LoadJson(fileName);
    if (!document) return document.Error();
    auto data = FromJson(*document.Value(), runtime.Content().AssetPath(fileName).string());
    if (!data) return data;
    if (auto status = ApplyStaffHashOverrides(data.Value().GameTeam, runtime.DataDir()); !status) {
        return status.Error();
    }
    return data;
}

kx_GameData* kx_GameData::Instance() {
    GameDataState& state = g_state.Get();
    if (!state.m_Data && !state.isCaching && !state.loadFailed) (void)LoadInto(state);
    // While a background load runs the asset is not there yet, as for any reader.
    if (state.isCaching) return nullptr;
    return state.m_Data.get();
}

platform::Status kx_GameData::EnsureLoaded() {
    GameDataState& state = g_state.Get();
    if (state.m_Data) return platform::StatusOk();
    if (state.loadFailed && state.lastError) return *state.lastError;
    return LoadInto(state);
}

platform::Sequence kx_GameData::AsyncLoadData() {
    GameDataState& state = g_state.Get();
    if (!state.m_Data) {
        // Cleared however the sequence ends: a cancelled load must not hide the asset for good.
        struct CachingFlag {
            bool& flag;
            explicit CachingFlag(bool& f) : flag(f) { flag = true; }
            ~CachingFlag() { flag = false; }
        } caching(state.isCaching);
        // The request completes on a later frame, so readers see the asset appear between frames.
        co_await platform::WaitFrame{};
        state.loadFailed = false;
        (void)LoadInto(state);
    }
    // Only a loaded asset counts as cached: a failed load must not let the lobby go on.
    state.isDataCached = state.m_Data != nullptr;
}

void kx_GameData::Unload() {
    GameDataState& state = g_state.Get();
    state.m_Data.reset();
    state.isDataCached = false;
    state.loadFailed = false;
    state.lastError.reset();
}

bool kx_GameData::isCaching() {
    return g_state.Get().isCaching;
}
bool kx_GameData::isDataCached() {
    return g_state.Get().isDataCached;
}

const kx_GunInfo* kx_GameData::GetWeapon(int id) const {
    if (AllWeapons.empty()) {
        platform::LogError("GetWeapon({}): the weapon catalogue is empty", id);
        return nullptr;
    }
    if (id < 0 || id >= static_cast<int>(AllWeapons.size())) return &AllWeapons.front();
    return &AllWeapons[static_cast<std::size_t>(id)];
}

const kx_GunInfo* kx_GameData::FindWeapon(int id) {
    const kx_GameData* data = Instance();
    if (!data || id < 0 || id >= static_cast<int>(data->AllWeapons.size())) return nullptr;
    return &data->AllWeapons[static_cast<std::size_t>(id)];
}

int kx_GameData::GetWeaponID(std::string_view name) const {
    for (std::size_t i = 0; i < AllWeapons.size(); ++i) {
        if (AllWeapons[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> kx_GameData::AllWeaponStringList() const {
    std::vector<std::string> names;
    names.reserve(AllWeapons.size());
    for (const kx_GunInfo& gun : AllWeapons) names.push_back(gun.Name);
    return names;
}

}  // namespace skirmish
