/*
 * Gives a bot its name and team and keeps the state of what it is fighting. Identity comes from
 * the stat record whose view id matches the bot's own: OnEnable subscribes to arriving records,
 * Start reads the table already held, and both go through TakeNameFromRecords until a name is set.
 * The target lives in a handle that is cleared when it dies, is killed or the bot itself dies.
 * Derived behaviours build on these hooks.
 */
#include "bots/BotAgent.h"

#include "bots/kx_AIMananger.h"
#include "bots/kx_AIShooterHealth.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"
#include "player/kx_PlayerDamageManager.h"

namespace skirmish {

void BotAgent::Awake() {
    kx_Tickable::Awake();
    if (!AimTarget) {
        if (platform::Transform* aim = GetTransform().Find("AimTarget")) AimTarget = aim->Object();
    }
}

void BotAgent::OnEnable() {
    kx_Tickable::OnEnable();
    m_tableReceived = {kx_AIMananger::OnMaterStatsReceived(),
                       [this](const std::vector<BotsStats>& table) { TakeNameFromRecords(table); }};
    m_statUpdated = {kx_AIMananger::OnBotStatUpdate(),
                     [this](const BotsStats& stat) { TakeNameFromRecords({stat}); }};
}

void BotAgent::OnDisable() {
    m_tableReceived = {};
    m_statUpdated = {};
    kx_Tickable::OnDisable();
}

void BotAgent::Start() {
    if (!AIName.empty()) return;
    if (const kx_AIMananger* manager = kx_AIMananger::Instance())
        TakeNameFromRecords(manager->BotsStatistics);
}

void BotAgent::TakeNameFromRecords(const std::vector<BotsStats>& table) {
    const platform::NetworkView* view = photonView();
    if (!view || !AIName.empty()) return;
    for (const BotsStats& stat : table) {
        if (stat.ViewID != view->ViewID()) continue;
        AIName = stat.Name;
        AITeam = stat.Team;
        // A bot that has already died keeps its marked name, because TargetIsDead reads death from
        // it.
        if (!kx_AIShooterHealth::HasDeathMarker(Object().Name())) Object().SetName(AIName);
        OnIdentityKnown();
        return;
    }
}

platform::Transform& BotAgent::AimTransform() const {
    return AimTarget ? AimTarget->GetTransform() : GetTransform();
}

void BotAgent::Init() {
    Object().SetName(AIName);
}

const platform::SceneObject& BotAgent::RootObject(const platform::SceneObject& object) {
    const platform::Transform* at = &object.GetTransform();
    while (at->Parent()) at = at->Parent();
    return at->Object();
}

bool BotAgent::TargetIsDead(const platform::SceneObject& object) {
    // The name is tested first; only without the marker are the components under the root asked.
    // An object with neither health nor damage manager counts as alive.
    if (kx_AIShooterHealth::HasDeathMarker(object.Name())) return true;
    const platform::SceneObject& root = RootObject(object);
    if (const auto* health = root.GetComponentInChildren<kx_AIShooterHealth>()) return health->IsDead();
    if (const auto* player = root.GetComponentInChildren<kx_PlayerDamageManager>()) return player->dead;
    return false;
}

void BotAgent::CheckTargets() {
    // An empty Target also passes on to the reset, so personal never outlasts the target it
    // described.
    if (Target && !TargetIsDead(*Target)) return;
    Target.Reset();
    personal = false;
}

void BotAgent::KillTheTarget() {
    Target.Reset();
    personal = false;
}

void BotAgent::SetTarget(platform::SceneObject& target, bool isPersonal) {
    Target = target;
    personal = isPersonal;
}

void BotAgent::OnDeath() {
    death = true;
    Target.Reset();
}

}  // namespace skirmish
