/*
 * Connects a scene object to its slot in the Detour crowd. Enabling asks Navigation for a slot,
 * which arrives through SetCrowdIndex; from then on the crowd steers and the object's transform
 * follows. Around a crowd step, BeforeCrowdUpdate must run first to catch outside moves, and
 * AfterCrowdUpdate then copies the new position back and detects arrival. The destination lives
 * here and not in the crowd, so it outlasts stopping, warping and leaving the crowd, and is
 * requested again when needed. A negative m_crowdIndex means there is no slot, and crowd access is
 * guarded by it.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <limits>

namespace skirmish::platform {
namespace {

glm::vec3 FromDt(const float* v) {
    return glm::vec3(v[0], v[1], v[2]);
}

// Past this the object was moved by someone else and the agent follows it there.
constexpr float kTeleportDistance = 0.05f;

}  // namespace

void NavMeshAgent::SetSpeed(float speed) {
    m_speed = speed < 0.0f ? 0.0f : speed;
    ApplyParameters();
}

// Outside the crowd this returns false but still remembers the target, and SetCrowdIndex requests
// it once the agent joins.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    m_destination = target;
    m_hasDestination = true;
    m_arrived = false;
    RequestTarget();
    return m_status != NavPathStatus::Invalid;
}

void NavMeshAgent::RequestTarget() {
    // Starts from Invalid, so each early return below leaves the request marked as failed.
    m_status = NavPathStatus::Invalid;
    if (m_crowdIndex < 0 || !m_hasDestination) return;
    auto& nav = GetRuntime().System<Navigation>();
    const glm::vec3 extents = nav.SearchExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    nav.Query()->findNearestPoly(&m_destination.x, &extents.x, &nav.Filter(), &ref, nearest);
    if (!ref) return;
    m_target = FromDt(nearest);
    // A stopped agent must not get a crowd target, or it would walk off. SetStopped(false) calls
    // this again to make the real request.
    if (m_stopped) {
        m_status = NavPathStatus::Complete;  // known again once resumed
        return;
    }
    if (nav.Crowd()->requestMoveTarget(m_crowdIndex, ref, nearest)) m_status = NavPathStatus::Complete;
}

bool NavMeshAgent::PathPending() const {
    if (m_crowdIndex < 0 || !m_hasDestination || m_stopped || m_arrived) return false;
    const dtCrowdAgent* agent = GetRuntime().System<Navigation>().Crowd()->getAgent(m_crowdIndex);
    return agent->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           agent->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavPathStatus NavMeshAgent::PathStatus() const {
    // Once stopped or arrived, the crowd's target has been reset and can't be asked, so the stored
    // status is the answer.
    if (m_status == NavPathStatus::Invalid || m_crowdIndex < 0 || m_stopped || m_arrived) return m_status;
    const dtCrowdAgent* agent = GetRuntime().System<Navigation>().Crowd()->getAgent(m_crowdIndex);
    if (agent->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
    return agent->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavMeshAgent::RemainingDistance() const {
    if (!m_hasDestination || m_crowdIndex < 0) return 0.0f;
    if (PathPending()) return std::numeric_limits<float>::infinity();
    auto& nav = GetRuntime().System<Navigation>();
    const dtCrowdAgent* agent = nav.Crowd()->getAgent(m_crowdIndex);
    // No usable corridor in these states, so this is the straight line to the mesh point and may
    // be shorter than the walk.
    if (m_arrived || m_stopped || agent->targetState != DT_CROWDAGENT_TARGET_VALID) {
        return glm::length(m_target - FromDt(agent->npos));
    }
    const dtPathCorridor& corridor = agent->corridor;
    constexpr int kMaxCorners = 256;
    float corners[kMaxCorners * 3];
    int count = 0;
    // The corridor's own target is used, so a partial path is measured to where it ends. The first
    // corner is the start itself and adds nothing: from (0, 0, 0) over (3, 0, 0) to (3, 0, 4) the
    // total is 0 + 3 + 4 = 7.
    nav.Query()->findStraightPath(agent->npos, corridor.getTarget(), corridor.getPath(),
                                  corridor.getPathCount(), corners, nullptr, nullptr, &count, kMaxCorners);
    float total = 0.0f;
    glm::vec3 previous = FromDt(agent->npos);
    for (int i = 0; i < count; ++i) {
        const glm::vec3 corner = FromDt(&corners[i * 3]);
        total += glm::length(corner - previous);
        previous = corner;
    }
    return total;
}

glm::vec3 NavMeshAgent::Velocity() const {
    if (m_crowdIndex < 0) return glm::vec3(0.0f);
    return FromDt(GetRuntime().System<Navigation>().Crowd()->getAgent(m_crowdIndex)->vel);
}

void NavMeshAgent::SetStopped(bool stopped) {
    if (m_stopped == stopped) return;
    m_stopped = stopped;
    if (m_crowdIndex < 0) return;
    if (stopped)
        GetRuntime().System<Navigation>().Crowd()->resetMoveTarget(m_crowdIndex);
    else if (m_hasDestination && !m_arrived)
        RequestTarget();
}

void NavMeshAgent::ResetPath() {
    m_hasDestination = false;
    m_arrived = false;
    m_status = NavPathStatus::Invalid;
    if (m_crowdIndex >= 0) GetRuntime().System<Navigation>().Crowd()->resetMoveTarget(m_crowdIndex);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    auto& nav = GetRuntime().System<Navigation>();
    if (!nav.Ready() || !IsActiveAndEnabled()) return false;
    // The search reach grows with the agent but is at least 2: radius 0.5 gives 2, radius 0.75
    // gives 3.
    const auto onMesh = nav.SamplePosition(position, std::max(m_radius * 4.0f, 2.0f));
    if (!onMesh) return false;
    GetTransform().SetPosition(*onMesh);
    // Leaving and rejoining drops the old corridor. The transform has to be set before this,
    // because SetCrowdIndex reads it into m_written and then requests a kept destination again.
    nav.RemoveAgent(*this);
    nav.AddAgent(*this);
    return m_crowdIndex >= 0;
}

// Values go straight into the members without touching the crowd; SetCrowdIndex hands them over
// when the agent joins.
void NavMeshAgent::ReadFields(FieldReader& fields) {
    fields.Read("speed", m_speed);
    fields.Read("acceleration", m_acceleration);
    fields.Read("radius", m_radius);
    fields.Read("height", m_height);
    fields.Read("stoppingDistance", m_stoppingDistance);
    if (m_speed < 0.0f) fields.Fail("speed", "the speed may not be negative");
    if (m_acceleration <= 0.0f) fields.Fail("acceleration", "the acceleration must be positive");
    if (m_radius <= 0.0f) fields.Fail("radius", "the radius must be positive");
    if (m_height <= 0.0f) fields.Fail("height", "the height must be positive");
    if (m_stoppingDistance < 0.0f) fields.Fail("stoppingDistance", "the distance may not be negative");
}

void NavMeshAgent::OnEnable() {
    GetRuntime().System<Navigation>().AddAgent(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* nav = GetRuntime().FindSystem<Navigation>()) nav->RemoveAgent(*this);
}

void NavMeshAgent::SetCrowdIndex(int index) {
    m_crowdIndex = index;
    if (index < 0) return;
    m_written = GetTransform().Position();
    ApplyParameters();
    if (m_hasDestination && !m_arrived) RequestTarget();
}

void NavMeshAgent::ApplyParameters() {
    if (m_crowdIndex < 0) return;
    dtCrowd* crowd = GetRuntime().System<Navigation>().Crowd();
    // Starts from a copy of the current parameters, so the fields not set here keep their values.
    dtCrowdAgentParams params = crowd->getAgent(m_crowdIndex)->params;
    params.radius = m_radius;
    params.height = m_height;
    params.maxAcceleration = m_acceleration;
    params.maxSpeed = m_speed;
    crowd->updateAgentParameters(m_crowdIndex, &params);
}

// If Warp finds no mesh nearby, the agent keeps its place and AfterCrowdUpdate puts the object
// back there. Moves of up to kTeleportDistance are overwritten in the same way.
void NavMeshAgent::BeforeCrowdUpdate() {
    // Someone moved the object (a respawn, a push): the agent goes with it.
    if (glm::length(GetTransform().Position() - m_written) > kTeleportDistance)
        Warp(GetTransform().Position());
}

void NavMeshAgent::AfterCrowdUpdate() {
    if (m_crowdIndex < 0) return;
    auto& nav = GetRuntime().System<Navigation>();
    const dtCrowdAgent* agent = nav.Crowd()->getAgent(m_crowdIndex);
    // Remembered so that the next BeforeCrowdUpdate can tell the crowd's own movement from someone
    // else's.
    m_written = FromDt(agent->npos);
    GetTransform().SetPosition(m_written);
    if (!m_hasDestination || m_arrived || m_stopped || agent->targetState != DT_CROWDAGENT_TARGET_VALID)
        return;
    // Arrived: near enough by the path, and not waiting for the rest of a long path.
    const float remaining = RemainingDistance();
    // The floor lets an agent with stopping distance 0 arrive, as it need not land exactly on the
    // target.
    const float reach = std::max(m_stoppingDistance, 0.05f);
    if (remaining <= reach && agent->ncorners > 0 &&
        (agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        m_arrived = true;
        // Taken from the crowd agent before the reset, since PathStatus answers from m_status
        // after arrival.
        m_status = agent->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        nav.Crowd()->resetMoveTarget(m_crowdIndex);
        // Brake at once: coasting at full speed would carry it well past the stopping distance.
        dtCrowdAgent* editable = nav.Crowd()->getEditableAgent(m_crowdIndex);
        for (float* v : {editable->vel, editable->nvel, editable->dvel}) v[0] = v[1] = v[2] = 0.0f;
    }
}

}  // namespace skirmish::platform
