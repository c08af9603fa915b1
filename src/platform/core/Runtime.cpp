/*
 * Drives one client frame by frame and owns what the frame needs. Tick makes the runtime current
 * on its thread, advances the clock, then alternates service stages with scene passes, running as
 * many fixed steps as the elapsed time allows. Destroyed objects are flushed after the late
 * updates, and a requested scene is loaded only after that. RuntimeScope keeps the thread's
 * current pointer as a stack, so scopes must end in reverse order.
 */
#include "platform/core/Runtime.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace skirmish::platform {
namespace {

thread_local Runtime* t_current = nullptr;

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "skirmish";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "skirmish";
    }
    return std::filesystem::temp_directory_path() / "skirmish";
}

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : m_options(std::move(options)),
      m_assetsDir(m_options.assetsDir.empty() ? std::filesystem::path(SKIRMISH_ASSETS_DIR)
                                              : m_options.assetsDir),
      m_dataDir(m_options.dataDir.empty() ? DefaultDataDir() : m_options.dataDir),
      m_random(m_options.seed),
      m_registry(std::make_unique<ComponentRegistry>()) {
    // Registrars and loading code can already call Runtime::Current() while the constructor runs.
    RuntimeScope scope(*this);
    m_app = AppInfo::Load(m_assetsDir);
    for (ComponentRegistrar registrar : m_options.registrars) registrar(*m_registry);
    m_content = std::make_unique<ContentLoader>(*this);
    m_scene = std::make_unique<Scene>(*this);
}

Runtime::~Runtime() {
    RuntimeScope scope(*this);
    // Components go first: their destruction hooks still reach the services.
    m_scene->DestroyAll();
    // DestroyAll had to come first: reset() clears the pointer before the Scene is destroyed, and
    // hooks may still call GetScene().
    m_scene.reset();
    // Services outlive the locals and are then freed newest first, so a service can use an older
    // one until its own end.
    m_locals.clear();
    while (!m_systems.empty()) m_systems.pop_back();
}

Runtime& Runtime::Current() {
    if (!t_current) throw std::logic_error("no runtime is current on this thread");
    return *t_current;
}

Runtime* Runtime::CurrentOrNull() {
    return t_current;
}

std::size_t Runtime::AllocateLocalSlot() {
    // Slot numbers are shared by all runtimes and not reused; each runtime keeps its own value
    // under the number.
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Runtime::RunStage(TickStage stage, float dt) {
    // Looped by index because a service may add another during its stage, which can reallocate the
    // vector; the new one then runs in the same stage.
    for (std::size_t i = 0; i < m_systems.size(); ++i) {
        try {
            m_systems[i]->OnStage(stage, dt);
        } catch (const std::exception& e) {
            LogError("A runtime service failed: {}", e.what());
        }
    }
}

void Runtime::RunFixedSteps(float dt) {
    m_fixedAccumulator += std::min(dt, kMaxCatchUp);
    // A frame of 0.05 runs two steps and carries about 0.01 over. The small tolerance keeps
    // rounding from delaying a step that is due.
    while (m_fixedAccumulator + 1e-9 >= kFixedStep) {
        m_fixedAccumulator -= kFixedStep;
        m_fixedTime += kFixedStep;
        // Until this is cleared, Time() and DeltaTime() report the fixed clock, also to Start
        // hooks run here.
        m_inFixedStep = true;
        m_scene->RunPendingStarts();
        RunStage(TickStage::PhysicsStep, kFixedStep);
        m_scene->RunFixedUpdate();
        m_inFixedStep = false;
    }
}

void Runtime::Tick(float dt) {
    RuntimeScope scope(*this);
    if (dt < 0.0f) dt = 0.0f;
    const float scaled = dt * m_timeScale;
    ++m_frameCount;
    m_time += scaled;
    m_deltaTime = scaled;
    // Moves a fifth of the way to the new value: 0.010 followed by a 0.020 frame gives 0.012. The
    // first frame sets the starting value.
    m_smoothDeltaTime = m_frameCount == 1 ? scaled : m_smoothDeltaTime + (scaled - m_smoothDeltaTime) * 0.2f;

    RunStage(TickStage::Input, scaled);
    RunStage(TickStage::NetworkDelivery, scaled);
    RunFixedSteps(scaled);
    m_scene->RunPendingStarts();
    m_scene->RunUpdate();
    RunStage(TickStage::AfterFrame, scaled);
    m_sequences.RunDue(m_time, m_frameCount);
    m_scene->RunLateUpdate();
    m_scene->FlushDestroyed();
    if (!m_pendingScene.empty()) {
        // Cleared before loading, so a request made during the load is kept for the next frame.
        const std::string scene = std::exchange(m_pendingScene, {});
        (void)m_content->LoadScene(scene);
    }
    m_content->AdvanceAsyncLoads();
    RunStage(TickStage::Render, scaled);
}

// A later request in the same frame replaces an earlier one, and an empty name leaves nothing to
// load.
void Runtime::RequestSceneLoad(std::string sceneName) {
    m_pendingScene = std::move(sceneName);
}

RuntimeScope::RuntimeScope(Runtime& runtime) : m_previous(t_current) {
    t_current = &runtime;
}
RuntimeScope::~RuntimeScope() {
    t_current = m_previous;
}

}  // namespace skirmish::platform
