#pragma once
// A bot's hold on its navigation agent. A destination off the mesh (a target on a roof, a
// patrol point in the water) is refused and the bot keeps walking to its last good one
// instead of standing still. A partial path (the goal cannot be reached) is walked to its
// end, and that end counts as the path's completion.
#include "platform/core/Handle.h"
#include "platform/nav/NavMeshAgent.h"

#include <glm/vec3.hpp>

#include <optional>

namespace skirmish {

class BotNavigator {
public:
    void Attach(platform::NavMeshAgent* agent) { m_agent.Reset(agent); }
    platform::NavMeshAgent* Agent() const { return m_agent.Get(); }

    // Sends the agent towards `point`; false (keeping the last good destination) when it has no
    // place on the mesh.
    bool SetDestination(const glm::vec3& point);
    std::optional<glm::vec3> LastGoodDestination() const { return m_lastGood; }
    // The agent has walked its path to the end (or to the end of the reachable part of it), or
    // has nowhere to go.
    bool PathComplete() const;
    bool HasPath() const;
    float RemainingDistance() const;
    glm::vec3 Velocity() const;
    void SetSpeed(float speed);
    float Speed() const;
    void SetStoppingDistance(float distance);
    void Stop();

    // The nearest mesh point to `point` within `radius`, or none.
    static std::optional<glm::vec3> Sample(const glm::vec3& point, float radius);

private:
    platform::Handle<platform::NavMeshAgent> m_agent;
    std::optional<glm::vec3> m_lastGood;
};

}  // namespace skirmish
