#include "bots/BotNameTag.h"

#include "bots/BotAgent.h"
#include "bots/kx_AIShooterHealth.h"
#include "hud/kx_DrawName.h"
#include "match/MatchRoom.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/core/SceneObject.h"

namespace skirmish {

void BotNameTag::Awake() {
    m_tag.Reset(Object().GetComponentInChildren<kx_DrawName>(true));
    m_agent.Reset(Object().GetComponent<BotAgent>());
    m_health.Reset(Object().GetComponent<kx_AIShooterHealth>());
}

void BotNameTag::OnEnable() {
    m_refresh = Every(kRefreshEvery, 0.0f, [this] { Refresh(); });
    // A local player who spawns later learns at once which bots are on its side.
    m_spawn = {kx_EventHandler::OnLocalPlayerSpawn(), [this] { Refresh(); }};
}

void BotNameTag::OnDisable() {
    m_refresh.Cancel();
    m_spawn = {};
}

void BotNameTag::Refresh() {
    kx_DrawName* tag = m_tag.Get();
    const BotAgent* agent = m_agent.Get();
    if (!tag) return;
    const kx_AIShooterHealth* health = m_health.Get();
    if (!agent || agent->AIName.empty() || agent->death || (health && health->IsDead())) return tag->Hide();
    if (tag->m_PlayerName != agent->AIName) tag->SetName(agent->AIName);
    const kx_GameManager* manager = kx_GameManager::Instance();
    // The local player's team outlives its character, so a team mate stays one while it respawns.
    const bool teamMate = MatchRoom::RoomMode() != GameMode::FFA && manager &&
                          manager->LocalPlayerTeam != Team::None && agent->AITeam == manager->LocalPlayerTeam;
    const kx_RoomMenu* menu = kx_RoomMenu::Instance();
    tag->ShowFor(teamMate, menu && menu->SpectatorMode);
}

}  // namespace skirmish
