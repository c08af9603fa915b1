/*
 * Runs a stationary bot on the master client in two rhythms. A repeating search picks the nearest
 * visible enemy and stores it in Target, while every frame Update turns the bot to that target and
 * asks the weapon to fire. The two meet in Target and ObstacleBetweenTarget, which the search
 * writes and the frame code reads. Death and the end of a round cancel the search, and a new round
 * starts it again.
 */
#include "bots/BotStandAndFight.h"

#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterWeapon.h"
#include "match/kx_EventHandler.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/kx_PlayerDamageManager.h"

#include <glm/geometric.hpp>

#include <limits>

namespace skirmish {
namespace {

// A player's chest above the centre of its capsule.
constexpr glm::vec3 kPlayerAim{0.0f, 0.3f, 0.0f};

}  // namespace

void BotStandAndFight::ReadFields(platform::FieldReader& fields) {
    fields.Read("SightRange", SightRange);
    fields.Read("SearchPeriod", SearchPeriod);
}

void BotStandAndFight::OnEnable() {
    BotAgent::OnEnable();
    // Nobody fights once the round is over.
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [this] {
                      m_roundOver = true;
                      m_search.Cancel();
                      Target.Reset();
                  }};
}

void BotStandAndFight::OnDisable() {
    BotAgent::OnDisable();
    // Assigning an empty subscription lets go of the callback that captured `this`; OnEnable makes
    // a new one.
    m_roundEnd = {};
}

void BotStandAndFight::Start() {
    BotAgent::Start();
    m_weapon = Object().GetComponent<kx_AIShooterWeapon>();
    if (Client() && Client()->IsMasterClient())
        m_search = Every(SearchPeriod, SearchPeriod, [this] { Search(); });
}

void BotStandAndFight::OnNewRound() {
    m_roundOver = false;
    // The Running test keeps a search that is still going from being doubled when a new round
    // begins.
    if (!death && Client() && Client()->IsMasterClient() && !m_search.Running())
        m_search = Every(SearchPeriod, SearchPeriod, [this] { Search(); });
}

void BotStandAndFight::OnDeath() {
    BotAgent::OnDeath();
    m_search.Cancel();
}

bool BotStandAndFight::InSight(const glm::vec3& from, const platform::SceneObject& target) const {
    const glm::vec3 to = target.GetTransform().Position();
    const glm::vec3 way = to - from;
    const float distance = glm::length(way);
    // A distance of zero has to leave here, since the ray direction below divides by it. A target
    // at exactly SightRange still counts.
    if (distance <= 0.0f || distance > SightRange) return false;
    // The first thing along the line that is not this bot must be the target's body.
    for (const platform::RaycastHit& hit : platform::PhysicsWorld::Current().RaycastAll(
             from, way / distance, distance, platform::kAllLayers, platform::QueryTriggers::Ignore)) {
        // The bot's own colliders can lie on the line, so they are passed over instead of blocking
        // its view.
        if (BotAgent::SameCharacter(hit.Object(), Object())) continue;
        return BotAgent::SameCharacter(hit.Object(), target);
    }
    // Nothing but the bot itself was on the line, so a target without a collider counts as seen.
    return true;
}

platform::SceneObject* BotStandAndFight::FindTarget() const {
    const glm::vec3 eye = AimTransform().Position();
    platform::SceneObject* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    const auto consider = [&](platform::SceneObject& aim, const platform::SceneObject& body) {
        const float distance = glm::distance(eye, aim.GetTransform().Position());
        // The distance test comes first so that a ray is cast only for a candidate that could win.
        // `nearest` changes only after the sight test: with a hidden enemy at 10 and visible ones
        // at 20 and 30, the hidden one leaves it untouched, 20 is chosen and 30 is dropped without
        // a ray.
        if (distance >= nearest || !InSight(eye, body)) return;
        nearest = distance;
        best = &aim;
    };
    const bool teams = const_cast<BotStandAndFight*>(this)->GetGameMode() != GameMode::FFA;
    for (kx_PlayerDamageManager* player : GetScene().FindObjectsOfType<kx_PlayerDamageManager>()) {
        const platform::NetworkView* view = player->photonView();
        if (player->dead || !view || !view->Owner()) continue;
        // In free for all this test is skipped, so a player whose team equals AITeam is still an
        // enemy.
        if (teams && GetTeamEnum(view->Owner()) == AITeam) continue;
        consider(player->Object(), player->Object());
    }
    if (const kx_AIMananger* manager = kx_AIMananger::Instance()) {
        // Bots are not filtered by team here; the manager gets this bot's team and supplies the
        // list.
        for (platform::Transform* aim : manager->GetOtherBots(Object(), AITeam))
            consider(aim->Object(), aim->Object());
    }
    return best;
}

void BotStandAndFight::Search() {
    CheckTargets();
    if (death) return;
    platform::SceneObject* found = FindTarget();
    // A search that finds nobody keeps the held target but marks it as blocked. The bot goes on
    // facing it while Update holds fire, until a later search finds someone.
    ObstacleBetweenTarget = !found && Target;
    // A target marked `personal` is not swapped for a nearer enemy; an empty Target is filled
    // either way.
    if (found && (!Target || !personal)) Target = found;
}

void BotStandAndFight::Aim() {
    platform::SceneObject* target = Target.Get();
    if (!target) {
        playerInFront = false;
        return;
    }
    const bool player = target->GetComponent<kx_PlayerDamageManager>() != nullptr;
    TargetPosition = target->GetTransform().Position() + (player ? kPlayerAim : glm::vec3(0.0f));
    TargetDistance = glm::distance(GetTransform().Position(), TargetPosition);
    glm::vec3 facing = TargetPosition - GetTransform().Position();
    // With the height removed the body only yaws and stays upright, even when the target is above
    // or below. TargetPosition keeps its height.
    facing.y = 0.0f;
    if (glm::length(facing) > 0.0f)
        GetTransform().SetRotation(platform::LookRotation(glm::normalize(facing)));
    playerInFront = true;
}

void BotStandAndFight::Update() {
    if (death || m_roundOver || !Client() || !Client()->IsMasterClient()) return;
    // Aim goes before Fire so that the shot leaves with this frame's facing and target position.
    Aim();
    if (Target && !ObstacleBetweenTarget) {
        if (kx_AIShooterWeapon* weapon = m_weapon.Get()) weapon->Fire(kx_AIShooterWeapon::FireReason::Normal);
    }
}

}  // namespace skirmish
