// How a bot chooses, shares and drops what it fights.
#include "bots/BotSenses.h"
#include "bots/kx_AIShooterAgent.h"
#include "match/MatchRoom.h"
#include "match/kx_GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkView.h"

#include <glm/geometric.hpp>

#include <limits>

namespace skirmish {
namespace {

// A bot switches to a nearer enemy only when it is this much nearer than the current target.
constexpr float kSwitchMargin = 5.0f;
// Seconds without another scan after a switch, which keeps a bot from flicking between enemies.
constexpr float kSwitchPause = 3.0f;
// GetNearestPlayer ignores anything this far away or farther and may then return null.
constexpr float kNearestLimit = 1000.0f;

// Goes to the root first because the death marker is part of the root's name, while a target may
// be a child transform.
bool IsDead(platform::Transform& target) {
    return BotAgent::TargetIsDead(target.Root().Object());
}

}  // namespace

// Rebuilds the list from scratch. Its entries are links that can become empty later, so the loops
// over it test Get() before use.
void kx_AIShooterAgent::UpdateList() {
    PlayersInRoom.clear();
    for (platform::Transform* actor : AllPlayers()) PlayersInRoom.emplace_back(actor);
    if (AimTarget) AimTarget->SetName(AIName);
}

// Lists the possible opponents: players with a character in the room, then other bots. Without a
// game manager or outside a room only the bots remain.
std::vector<platform::Transform*> kx_AIShooterAgent::AllPlayers() {
    std::vector<platform::Transform*> players;
    const kx_GameManager* manager = kx_GameManager::Instance();
    const bool teams = !isOneTeamMode();
    if (manager && MatchRoom::InRoom()) {
        for (const platform::NetPlayer* player : MatchRoom::Players()) {
            if (teams) {
                const Team team = MatchRoom::PlayerTeam(*player);
                // In team modes a player without a team is no enemy yet and is left out along with
                // the bot's own side.
                if (team == Team::None || team == AITeam) continue;
            }
            if (platform::Transform* actor = manager->FindActor(*player)) players.push_back(actor);
        }
    }
    for (platform::Transform* bot : m_parts.OtherBots(Object(), AITeam)) players.push_back(bot);
    return players;
}

void kx_AIShooterAgent::SearchPlayers() {
    const glm::vec3 self = GetTransform().Position();
    const bool freeForAll = isOneTeamMode();
    for (const TransformLink& entry : PlayersInRoom) {
        platform::Transform* e = entry.Get();
        if (!e || IsDead(*e) || glm::distance(e->Position(), self) >= LookRange) continue;
        if (!freeForAll) {
            // In team modes a bot picks only enemy bots here; players come through hits and patrols.
            const auto* bot = e->Root().Object().GetComponent<kx_AIShooterAgent>();
            if (!bot || bot->AITeam == AITeam) continue;
        }
        GetTarget(e);
    }
    // Runs at most once per bot, since randomOnStartTake stays set, and only on the master, so
    // that clients do not each draw a different target.
    if (IsMaster() && !randomOnStartTake && GetRandomTargetOnStart && !PlayersInRoom.empty()) {
        const int pick = GetRuntime().Rand().Range(0, static_cast<int>(PlayersInRoom.size()));
        SetTargetTransform(PlayersInRoom[static_cast<std::size_t>(pick)].Get());
        randomOnStartTake = true;
    }
}

// Sets the target here first, then sends its view id so that the other clients can find the same
// object. A null target, or one without a network view, is not sent.
void kx_AIShooterAgent::GetTarget(platform::Transform* target) {
    SetTargetTransform(target);
    if (!target) return;
    const platform::NetworkView* view = GetTovoView(target->Root().Object());
    if (!view) {
        platform::LogInfo("Bot {} targets {}, which has no network view", AIName,
                          target->Root().Object().Name());
        return;
    }
    if (platform::NetworkView* own = photonView())
        own->Rpc("SyncTargetAI", platform::RpcTarget::Others, {view->ViewID()});
}

// Changes to an enemy that is clearly nearer, within LosseRange and in front. With the target at
// 20 m, an enemy at 14 m qualifies by 6 m, while one at 16 m gains only 4 m and is passed over.
void kx_AIShooterAgent::CheckEnemysDistances() {
    if (PlayersInRoom.empty() || m_time < nextEnemysCheck) return;
    const platform::Transform& self = GetTransform();
    const float toTarget = AimDistance();
    for (const TransformLink& entry : PlayersInRoom) {
        platform::Transform* e = entry.Get();
        if (!e || TargetTransform() == e) continue;
        const float toEnemy = glm::distance(self.Position(), e->Position());
        if (toTarget - toEnemy > kSwitchMargin && toEnemy <= LosseRange &&
            FacingAngle(self.Position(), self.Forward(), e->Position()) < kFrontAngle) {
            SetTargetTransform(e);
            nextEnemysCheck = m_time + kSwitchPause;
        }
    }
}

// Refreshes the sight flags that the tactics read. Without a target, or away from the master, the
// obstacle flag is cleared and playerInFront keeps its last value.
void kx_AIShooterAgent::CalculateAngle() {
    platform::Transform* target = TargetTransform();
    if (!IsMaster() || !target) {
        ObstacleBetweenTarget = false;
        return;
    }
    const platform::Transform& self = GetTransform();
    playerInFront = IsInFront(self.Position(), self.Forward(), target->Position());
    ObstacleBetweenTarget = ObstacleBetween(m_parts.FirePoint(self), AimPoint(), ObstaclesLayer);
}

void kx_AIShooterAgent::CheckTargets() {
    // An empty Target leaves at once, so a reset is sent only when a dead target is really
    // dropped.
    if (!Target || !TargetIsDead(*Target)) return;
    Target.Reset();
    // Others is enough, as this client has just cleared its own target.
    SendResetTarget(platform::RpcTarget::Others);
}

void kx_AIShooterAgent::KillTheTarget() {
    Target.Reset();
    SendResetTarget(platform::RpcTarget::All);
}

// Strict comparison keeps the earlier entry on a tie. The result is null when the list is empty or
// holds only empty links and distant entries.
platform::Transform* kx_AIShooterAgent::GetNearestPlayer() const {
    platform::Transform* nearest = nullptr;
    float best = kNearestLimit;
    const glm::vec3 self = GetTransform().Position();
    for (const TransformLink& entry : PlayersInRoom) {
        platform::Transform* e = entry.Get();
        if (!e) continue;
        const float d = glm::distance(self, e->Position());
        if (d < best) {
            best = d;
            nearest = e;
        }
    }
    return nearest;
}

// Always gives a point, even without a target: the world origin in FFA or with an empty list, else
// the nearest listed character. Callers that need a real target must test Target themselves.
glm::vec3 kx_AIShooterAgent::AimPoint() const {
    if (platform::Transform* target = TargetTransform()) return target->Position();
    if (MatchRoom::RoomMode() == GameMode::FFA || PlayersInRoom.empty()) return glm::vec3(0.0f);
    if (platform::Transform* nearest = GetNearestPlayer()) return nearest->Position();
    // Reached when GetNearestPlayer finds nobody. AimDistance is then about 3 m, below the 5.2 m
    // in RandomPatrol, so a patrol picks a new point instead of keeping its path.
    return GetTransform().Position() + GetTransform().Forward() * 3.0f;
}

float kx_AIShooterAgent::AimDistance() const {
    return glm::distance(GetTransform().Position(), AimPoint());
}

}  // namespace skirmish
