#pragma once
// One running client: its scene, clock, timed sequences, random numbers and services.
// Nothing is process-wide: the current runtime is set by a scope around each use.
#include "platform/core/AppInfo.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Random.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Sequence.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace skirmish::platform {

class ContentLoader;

struct RuntimeOptions {
    std::string name = "client";
    std::uint64_t seed = 1;
    std::filesystem::path assetsDir;  // empty: the built-in assets folder
    std::filesystem::path dataDir;    // empty: $XDG_DATA_HOME/skirmish (or ~/.local/share/skirmish)
    // Built navigation meshes; clients of one process can share the folder. Empty: DataDir()/navmesh.
    std::filesystem::path navMeshCacheDir;
    // Component types the content files may name.
    std::vector<ComponentRegistrar> registrars;
};

class Runtime {
public:
    static constexpr float kFixedStep = 0.02f;
    // Longest frame the fixed steps catch up on, so a stall cannot spiral.
    static constexpr float kMaxCatchUp = 1.0f / 3.0f;

    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of the code running now; there is always one inside a tick or a scope.
    static Runtime& Current();
    static Runtime* CurrentOrNull();

    // Advances the clock by dt and runs one frame in the fixed order.
    void Tick(float dt);

    const RuntimeOptions& Options() const { return m_options; }
    const std::string& Name() const { return m_options.name; }
    const AppInfo& App() const { return m_app; }
    const std::filesystem::path& AssetsDir() const { return m_assetsDir; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }
    std::filesystem::path NavMeshCacheDir() const {
        return m_options.navMeshCacheDir.empty() ? m_dataDir / "navmesh" : m_options.navMeshCacheDir;
    }

    // Clock: engine time advances by every tick; during a fixed step DeltaTime() is the step.
    double Time() const { return m_inFixedStep ? m_fixedTime : m_time; }
    float DeltaTime() const { return m_inFixedStep ? kFixedStep : m_deltaTime; }
    double FrameTime() const { return m_time; }
    double FixedTime() const { return m_fixedTime; }
    float FixedDeltaTime() const { return kFixedStep; }
    float SmoothDeltaTime() const { return m_smoothDeltaTime; }
    std::uint64_t FrameCount() const { return m_frameCount; }
    bool InFixedStep() const { return m_inFixedStep; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale < 0.0f ? 0.0f : scale; }

    Random& Rand() { return m_random; }
    Scene& GetScene() { return *m_scene; }
    SequenceRunner& Sequences() { return m_sequences; }
    ComponentRegistry& Components() { return *m_registry; }
    ContentLoader& Content() { return *m_content; }

    // Services, one per type, created by whoever needs them first.
    template <typename T>
    T* FindSystem() const {
        auto it = m_systemIndex.find(std::type_index(typeid(T)));
        return it == m_systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        if (T* existing = FindSystem<T>()) return *existing;
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        m_systemIndex[std::type_index(typeid(T))] = &ref;
        m_systems.push_back(std::move(system));
        return ref;
    }
    template <typename T>
    T& System() {
        if (T* existing = FindSystem<T>()) return *existing;
        return AddSystem<T>(*this);
    }

    // Per-runtime statics (see RuntimeLocal).
    static std::size_t AllocateLocalSlot();
    template <typename T>
    T& LocalSlot(std::size_t slot) {
        if (slot >= m_locals.size()) m_locals.resize(slot + 1);
        if (!m_locals[slot]) m_locals[slot] = std::make_unique<LocalHolder<T>>();
        return static_cast<LocalHolder<T>*>(m_locals[slot].get())->value;
    }

    // Scene changes take effect at the end of the current frame.
    void RequestSceneLoad(std::string sceneName);
    const std::string& PendingSceneLoad() const { return m_pendingScene; }

private:
    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    template <typename T>
    struct LocalHolder : LocalBase {
        T value{};
    };

    void RunStage(TickStage stage, float dt);
    void RunFixedSteps(float dt);

    RuntimeOptions m_options;
    AppInfo m_app;
    std::filesystem::path m_assetsDir;
    std::filesystem::path m_dataDir;
    double m_time = 0.0;
    double m_fixedTime = 0.0;
    double m_fixedAccumulator = 0.0;
    float m_deltaTime = 0.0f;
    float m_smoothDeltaTime = 0.0f;
    float m_timeScale = 1.0f;
    std::uint64_t m_frameCount = 0;
    bool m_inFixedStep = false;
    std::string m_pendingScene;
    Random m_random;
    SequenceRunner m_sequences;
    std::unique_ptr<ComponentRegistry> m_registry;
    std::unique_ptr<ContentLoader> m_content;
    std::vector<std::unique_ptr<RuntimeSystem>> m_systems;
    std::unordered_map<std::type_index, RuntimeSystem*> m_systemIndex;
    std::vector<std::unique_ptr<LocalBase>> m_locals;
    std::unique_ptr<Scene> m_scene;
};

// Makes a runtime current for the code inside; scopes nest.
class RuntimeScope {
public:
    explicit RuntimeScope(Runtime& runtime);
    ~RuntimeScope();
    RuntimeScope(const RuntimeScope&) = delete;
    RuntimeScope& operator=(const RuntimeScope&) = delete;

private:
    Runtime* m_previous;
};

}  // namespace skirmish::platform
