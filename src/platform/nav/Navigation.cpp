/*
 * Owns one navigation mesh with its query and crowd, and answers path, sample and ray questions
 * against it. A build first tries the cache under a key made from its inputs, and builds afresh if
 * that fails. Either way Install swaps mesh, query and crowd together, then lets the listed agents
 * join the new crowd. Agents stay listed while there is no mesh, with a crowd index of -1. On each
 * physics step the crowd advances between two passes over the agents.
 */
#include "platform/nav/Navigation.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshCache.h"

#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>

namespace skirmish::platform {
namespace {

// Bounds both the polygon corridor and the corner list of one search. A longer corridor is cut off
// at its far end, which FindPath reports as Partial.
constexpr int kMaxPathPolys = 512;
// Size of the query's search node pool; a search that runs out of nodes may stop short of the
// goal.
constexpr int kQueryNodes = 4096;
// Bumped whenever the build changes in a way the settings do not show.
constexpr std::uint64_t kBuildVersion = 1;

glm::vec3 FromDt(const float* v) {
    return glm::vec3(v[0], v[1], v[2]);
}

}  // namespace

// Sums the straight legs, so no corner or a single one gives 0. Corners (0,0,0), (3,0,0), (3,0,4)
// give 3 + 4 = 7.
float NavPath::Length() const {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

Navigation::Navigation(Runtime& runtime)
    : m_runtime(runtime),
      m_mesh(nullptr, dtFreeNavMesh),
      m_query(nullptr, dtFreeNavMeshQuery),
      m_crowd(nullptr, dtFreeCrowd),
      m_filter(std::make_unique<dtQueryFilter>()) {
    // Only polygons carrying the walkable flag take part in searches; no flag rules a polygon out
    // again.
    m_filter->setIncludeFlags(kWalkableFlag);
    m_filter->setExcludeFlags(0);
}

Navigation::~Navigation() {
    // Agents still listed lose their index, because the crowd it points into is about to go.
    for (NavMeshAgent* agent : m_agents) agent->SetCrowdIndex(-1);
}

Navigation& Navigation::Current() {
    return Runtime::Current().System<Navigation>();
}

void Navigation::OnStage(TickStage stage, float dt) {
    if (stage == TickStage::PhysicsStep) UpdateCrowd(dt);
}

const dtQueryFilter& Navigation::Filter() const {
    return *m_filter;
}

// The 2 m floor keeps the sideways search useful for thin agents: a radius of 0.4 gives 2 rather
// than 1.6, a radius of 0.6 gives 2.4.
glm::vec3 Navigation::SearchExtents() const {
    return glm::vec3(std::max(m_settings.agentRadius * 4.0f, 2.0f), m_settings.agentHeight * 2.0f,
                     std::max(m_settings.agentRadius * 4.0f, 2.0f));
}

Status Navigation::BuildFromScene(const NavMeshSettings& settings, const std::string& cacheName) {
    return BuildFromGeometry(GatherStaticGeometry(m_runtime.GetScene()), settings, cacheName);
}

Status Navigation::BuildFromGeometry(const NavGeometry& geometry, const NavMeshSettings& settings,
                                     const std::string& cacheName) {
    // Set before Install, which sizes the crowd from these settings.
    m_settings = settings;
    // A change in geometry, settings or build version gives another key, so an older cache entry
    // no longer matches. The factor 31 keeps two equal hashes from cancelling out in the XOR.
    const std::uint64_t key = geometry.Hash() ^ (settings.Hash() * 31) ^ (kBuildVersion << 56);
    const NavMeshCache cache(m_runtime.NavMeshCacheDir());
    if (auto cached = cache.Load(cacheName, key)) {
        Status installed = Install(std::move(*cached));
        if (installed) {
            m_fromCache = true;
            return installed;
        }
        LogWarning("Navigation mesh cache for \"{}\" is unusable; building again", cacheName);
    }
    auto built = BuildNavMeshData(geometry, settings);
    if (!built) {
        // A failed build leaves no mesh at all rather than the one of the previous geometry.
        Clear();
        LogError("Navigation mesh for \"{}\" could not be built: {}", cacheName, built.Error().message);
        return built.Error();
    }
    // Install consumes its argument, so a copy is kept for the cache. It is stored only after
    // Install has accepted the mesh.
    const std::vector<unsigned char> data = built->data;
    Status installed = Install(std::move(built->data));
    if (!installed) return installed;
    m_fromCache = false;
    cache.Store(cacheName, key, data);
    return installed;
}

Status Navigation::Install(std::vector<unsigned char> data) {
    // Agents leave the old crowd first; they join the new one at their current places.
    for (NavMeshAgent* agent : m_agents) agent->SetCrowdIndex(-1);
    // Crowd and query hold pointers to the mesh, so they go before it. From here a failure leaves
    // Ready() false; the old mesh does not come back.
    m_crowd.reset();
    m_query.reset();
    m_mesh.reset();
    // Must come from dtAlloc: DT_TILE_FREE_DATA makes the mesh release this block itself with
    // Detour's allocator.
    auto* raw = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.size()), DT_ALLOC_PERM));
    if (!raw) return AssetError{"", "", "navigation mesh: out of memory"};
    std::memcpy(raw, data.data(), data.size());
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh(dtAllocNavMesh(), dtFreeNavMesh);
    // The mesh owns `raw` only once init succeeds.
    if (!mesh || dtStatusFailed(mesh->init(raw, static_cast<int>(data.size()), DT_TILE_FREE_DATA))) {
        dtFree(raw);
        return AssetError{"", "", "navigation mesh: the data is not a valid mesh"};
    }
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery);
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    // Detour derives the crowd's neighbour grid and placement search from this largest radius; an
    // agent radius of 0.4 gives max(0.4, 1) * 2 = 2.
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes)) || !crowd ||
        !crowd->init(kMaxAgents, std::max(m_settings.agentRadius, 1.0f) * 2.0f, mesh.get())) {
        return AssetError{"", "", "navigation mesh: queries could not be set up"};
    }
    // Members are filled only once all three parts work, so Ready() also implies a query and a
    // crowd.
    m_mesh = std::move(mesh);
    m_query = std::move(query);
    m_crowd = std::move(crowd);
    for (NavMeshAgent* agent : m_agents) AttachAgent(*agent);
    return StatusOk();
}

void Navigation::Clear() {
    for (NavMeshAgent* agent : m_agents) agent->SetCrowdIndex(-1);
    m_crowd.reset();
    m_query.reset();
    m_mesh.reset();
    m_fromCache = false;
}

std::optional<glm::vec3> Navigation::SamplePosition(const glm::vec3& position, float maxDistance) const {
    // Written as a negated comparison so that a NaN distance is turned away too.
    if (!Ready() || !(maxDistance > 0.0f)) return std::nullopt;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour can succeed without finding a polygon; a zero ref is what tells.
    if (dtStatusFailed(m_query->findNearestPoly(&position.x, extents, m_filter.get(), &ref, nearest)) ||
        !ref) {
        return std::nullopt;
    }
    const glm::vec3 point = FromDt(nearest);
    // The search covers a box, the promise is a sphere. With maxDistance 2, a point 1.5 off on
    // each axis lies in the box but about 2.6 away, so it is refused.
    if (glm::length(point - position) > maxDistance) return std::nullopt;
    return point;
}

// Snaps both ends to the mesh, finds a corridor of polygons, then pulls it tight into corners.
// Without a mesh, or with an end too far from it, the result stays Invalid and has no corners.
NavPath Navigation::FindPath(const glm::vec3& from, const glm::vec3& to) const {
    NavPath path;
    if (!Ready()) return path;
    const glm::vec3 extents = SearchExtents();
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    m_query->findNearestPoly(&from.x, &extents.x, m_filter.get(), &startRef, start);
    m_query->findNearestPoly(&to.x, &extents.x, m_filter.get(), &endRef, end);
    if (!startRef || !endRef) return path;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const dtStatus status =
        m_query->findPath(startRef, endRef, start, end, m_filter.get(), polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // A partial path ends at the polygon nearest the goal; walk to its closest point.
    float goal[3] = {end[0], end[1], end[2]};
    // The last polygon differs from the goal's when the goal cannot be reached or the corridor was
    // cut at kMaxPathPolys.
    const bool partial = polys[count - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    if (polys[count - 1] != endRef) m_query->closestPointOnPoly(polys[count - 1], end, goal, nullptr);
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    m_query->findStraightPath(start, goal, polys, count, corners, nullptr, nullptr, &cornerCount,
                              kMaxPathPolys);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(FromDt(&corners[i * 3]));
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

std::optional<NavRaycastHit> Navigation::Raycast(const glm::vec3& from, const glm::vec3& to) const {
    if (!Ready()) return std::nullopt;
    const glm::vec3 extents = SearchExtents();
    dtPolyRef startRef = 0;
    float start[3];
    m_query->findNearestPoly(&from.x, &extents.x, m_filter.get(), &startRef, start);
    // A start off the mesh counts as blocked on the spot: distance 0 and no normal. Returning none
    // would read as a free way.
    if (!startRef) return NavRaycastHit{from, glm::vec3(0.0f), 0.0f};
    float t = 0.0f, normal[3] = {0, 0, 0};
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    m_query->raycast(startRef, start, &to.x, m_filter.get(), &t, normal, polys, &count, kMaxPathPolys);
    // Detour leaves t at a huge value when no edge is hit; otherwise it is the fraction of the way
    // covered.
    if (t > 1.0f) return std::nullopt;  // reached the end unhindered
    NavRaycastHit hit;
    const glm::vec3 s = FromDt(start);
    // With 10 m to go and t = 0.4 the hit lies 4 m from the snapped start. Detour casts in the
    // horizontal plane, so the height here comes from the line, not from the mesh surface.
    hit.position = s + (to - s) * t;
    hit.normal = FromDt(normal);
    hit.distance = glm::length(hit.position - s);
    return hit;
}

void Navigation::AddAgent(NavMeshAgent& agent) {
    // A second entry would put the same agent into the crowd twice.
    if (std::find(m_agents.begin(), m_agents.end(), &agent) != m_agents.end()) return;
    m_agents.push_back(&agent);
    // Without a mesh the agent is only listed; Install attaches it later.
    if (Ready()) AttachAgent(agent);
}

void Navigation::AttachAgent(NavMeshAgent& agent) {
    const auto onMesh =
        SamplePosition(agent.GetTransform().Position(), std::max(agent.Radius() * 4.0f, 2.0f));
    // The agent stays listed without a crowd place, and the next Install tries it again.
    if (!onMesh) {
        LogWarning("Agent \"{}\" is not near the navigation mesh", agent.Object().Name());
        return;
    }
    // Detour copies these values when the agent joins, so later changes on the agent do not reach
    // the crowd through this struct.
    dtCrowdAgentParams params{};
    params.radius = agent.Radius();
    params.height = agent.Height();
    params.maxAcceleration = agent.Acceleration();
    params.maxSpeed = agent.Speed();
    params.collisionQueryRange = agent.Radius() * 12.0f;
    params.pathOptimizationRange = agent.Radius() * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 3;
    params.separationWeight = 2.0f;
    const int index = m_crowd->addAgent(&onMesh->x, &params);
    if (index < 0) {
        LogWarning("Agent \"{}\" could not join the crowd (it is full)", agent.Object().Name());
        return;
    }
    // The object moves to the sampled point so that it and its crowd agent start from the same
    // place.
    agent.GetTransform().SetPosition(*onMesh);
    agent.SetCrowdIndex(index);
}

void Navigation::RemoveAgent(NavMeshAgent& agent) {
    if (m_crowd && agent.CrowdIndex() >= 0) m_crowd->removeAgent(agent.CrowdIndex());
    agent.SetCrowdIndex(-1);
    std::erase(m_agents, &agent);
}

void Navigation::UpdateCrowd(float dt) {
    if (!m_crowd || m_agents.empty() || dt <= 0.0f) return;
    // Walks a copy, because a callback that adds or removes agents changes m_agents. The second
    // pass copies again and so sees such changes.
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(m_agents)) agent->BeforeCrowdUpdate();
    m_crowd->update(dt, nullptr);
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(m_agents)) agent->AfterCrowdUpdate();
}

}  // namespace skirmish::platform
