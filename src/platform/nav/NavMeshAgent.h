#pragma once
// Walks its object over the navigation mesh as a member of the runtime's crowd. Turned off,
// it leaves the crowd and no longer moves the object (for copies that mirror a streamed pose).
#include "platform/core/Component.h"
#include "platform/nav/Navigation.h"

#include <glm/vec3.hpp>

namespace skirmish::platform {

class NavMeshAgent : public Component {
public:
    float Speed() const { return m_speed; }
    void SetSpeed(float speed);
    float Acceleration() const { return m_acceleration; }
    float Radius() const { return m_radius; }
    float Height() const { return m_height; }
    float StoppingDistance() const { return m_stoppingDistance; }
    void SetStoppingDistance(float distance) { m_stoppingDistance = distance < 0.0f ? 0.0f : distance; }

    // Plans a path to the nearest mesh point of `target`; false when there is none.
    bool SetDestination(const glm::vec3& target);
    const glm::vec3& Destination() const { return m_destination; }
    // A destination is set and reachable (at least partly), planned or not yet.
    bool HasPath() const { return m_hasDestination && m_status != NavPathStatus::Invalid; }
    bool PathPending() const;
    // Reached the end of its path: the destination, or where a partial path ends.
    bool Arrived() const { return m_hasDestination && m_arrived; }
    NavPathStatus PathStatus() const;
    // Along the path to the destination; infinity while the path is being planned, 0 without one.
    float RemainingDistance() const;
    glm::vec3 Velocity() const;
    bool IsStopped() const { return m_stopped; }
    // A stopped agent keeps its destination and goes on when resumed.
    void SetStopped(bool stopped);
    void ResetPath();
    // Moves the agent (and its object) to the mesh point nearest `position` at once.
    bool Warp(const glm::vec3& position);
    bool IsOnNavMesh() const { return m_crowdIndex >= 0; }

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // Used by Navigation.
    int CrowdIndex() const { return m_crowdIndex; }
    void SetCrowdIndex(int index);
    void AfterCrowdUpdate();
    void BeforeCrowdUpdate();

private:
    void ApplyParameters();
    void RequestTarget();

    float m_speed = 3.5f;
    float m_acceleration = 8.0f;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    float m_stoppingDistance = 0.0f;
    int m_crowdIndex = -1;
    bool m_hasDestination = false;
    bool m_stopped = false;
    bool m_arrived = false;
    NavPathStatus m_status = NavPathStatus::Invalid;
    glm::vec3 m_destination{0.0f};
    glm::vec3 m_target{0.0f};   // the destination's point on the mesh
    glm::vec3 m_written{0.0f};  // where we last put the object
};

}  // namespace skirmish::platform
