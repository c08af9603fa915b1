#include "bots/BotNavigator.h"

#include "platform/core/Runtime.h"
#include "platform/nav/Navigation.h"

#include <glm/geometric.hpp>

namespace skirmish {
namespace {

// Arrival slack on top of the stopping distance: the crowd brakes a little late.
constexpr float kArrivalSlack = 0.3f;
constexpr float kReplanDistance = 0.5f;

}  // namespace

bool BotNavigator::SetDestination(const glm::vec3& point) {
    platform::NavMeshAgent* agent = Agent();
    if (!agent || !agent->IsOnNavMesh()) return false;
    // Asked every frame to chase a moving target: re-plan only when the goal really moved, or
    // the path would be pending (and its length unknown) all the time.
    if (m_lastGood && agent->HasPath() && glm::distance(*m_lastGood, point) < kReplanDistance) return true;
    if (agent->SetDestination(point)) {
        m_lastGood = point;
        return true;
    }
    if (m_lastGood) agent->SetDestination(*m_lastGood);
    return false;
}

bool BotNavigator::PathComplete() const {
    const platform::NavMeshAgent* agent = Agent();
    if (!agent || !agent->HasPath() || agent->Arrived()) return true;
    if (agent->PathPending()) return false;
    return agent->RemainingDistance() <= agent->StoppingDistance() + kArrivalSlack;
}

bool BotNavigator::HasPath() const {
    const platform::NavMeshAgent* agent = Agent();
    return agent && agent->HasPath();
}

float BotNavigator::RemainingDistance() const {
    const platform::NavMeshAgent* agent = Agent();
    // At the end of a partial path nothing is left to walk, however far the goal itself is.
    if (!agent || agent->Arrived()) return 0.0f;
    return agent->RemainingDistance();
}

glm::vec3 BotNavigator::Velocity() const {
    const platform::NavMeshAgent* agent = Agent();
    return agent ? agent->Velocity() : glm::vec3(0.0f);
}

void BotNavigator::SetSpeed(float speed) {
    if (platform::NavMeshAgent* agent = Agent()) agent->SetSpeed(speed);
}

float BotNavigator::Speed() const {
    const platform::NavMeshAgent* agent = Agent();
    return agent ? agent->Speed() : 0.0f;
}

void BotNavigator::SetStoppingDistance(float distance) {
    if (platform::NavMeshAgent* agent = Agent()) agent->SetStoppingDistance(distance);
}

void BotNavigator::Stop() {
    if (platform::NavMeshAgent* agent = Agent()) agent->SetStopped(true);
}

std::optional<glm::vec3> BotNavigator::Sample(const glm::vec3& point, float radius) {
    auto* nav = platform::Runtime::Current().FindSystem<platform::Navigation>();
    if (!nav || !nav->Ready()) return std::nullopt;
    return nav->SamplePosition(point, radius);
}

}  // namespace skirmish
