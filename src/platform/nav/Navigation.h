#pragma once
// The navigation mesh of one runtime and the crowd of agents walking it. The mesh comes
// from the scene's static geometry, through a per-map cache in the runtime's data folder.
#include "platform/core/AssetError.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshBuilder.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace skirmish::platform {

class Runtime;
class NavMeshAgent;

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<glm::vec3> corners;  // start to end, on the mesh
    float Length() const;
};

struct NavRaycastHit {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};  // of the mesh edge crossed, horizontal
    float distance = 0.0f;
};

class Navigation final : public RuntimeSystem {
public:
    static constexpr int kMaxAgents = 128;

    explicit Navigation(Runtime& runtime);
    ~Navigation() override;

    static Navigation& Current();

    void OnStage(TickStage stage, float dt) override;

    // Builds (or loads from the cache under `cacheName`) the mesh of the current scene.
    Status BuildFromScene(const NavMeshSettings& settings, const std::string& cacheName);
    Status BuildFromGeometry(const NavGeometry& geometry, const NavMeshSettings& settings,
                             const std::string& cacheName);
    void Clear();
    bool Ready() const { return m_mesh != nullptr; }
    // Whether the last mesh came from the cache rather than a build.
    bool LoadedFromCache() const { return m_fromCache; }
    const NavMeshSettings& Settings() const { return m_settings; }

    // The nearest point on the mesh within `maxDistance`.
    std::optional<glm::vec3> SamplePosition(const glm::vec3& position, float maxDistance) const;
    NavPath FindPath(const glm::vec3& from, const glm::vec3& to) const;
    // Walks the mesh surface from `from` towards `to`; a hit where an edge stops it.
    std::optional<NavRaycastHit> Raycast(const glm::vec3& from, const glm::vec3& to) const;

    // Used by agents.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    dtCrowd* Crowd() const { return m_crowd.get(); }
    dtNavMeshQuery* Query() const { return m_query.get(); }
    const dtQueryFilter& Filter() const;
    // Half extents of the box searched around a point for the nearest polygon.
    glm::vec3 SearchExtents() const;
    // Advances every agent by dt and moves their objects.
    void UpdateCrowd(float dt);

private:
    Status Install(std::vector<unsigned char> data);
    void AttachAgent(NavMeshAgent& agent);

    Runtime& m_runtime;
    NavMeshSettings m_settings;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> m_mesh;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> m_query;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> m_crowd;
    std::unique_ptr<dtQueryFilter> m_filter;
    std::vector<NavMeshAgent*> m_agents;
    bool m_fromCache = false;
};

}  // namespace skirmish::platform
