#include "modes/FlagRunner.h"

#include "match/MatchRoom.h"
#include "match/kx_GameManager.h"
#include "modes/kx_FlagInfo.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"

#include <glm/geometric.hpp>

namespace skirmish {

namespace {
// Where the character heads: home with the other side's flag; to its own flag when that is
// away and nobody carries it; home while the other side carries it (a runner would only end
// up holding the second flag, and neither could score); else to the other side's flag.
const kx_FlagInfo* Goal(const kx_PlayerSettings& self, glm::vec3& to) {
    const Team team = self.m_Team;
    const kx_FlagInfo* theirs = kx_FlagInfo::GetFlag(team);
    const kx_FlagInfo* ours = kx_FlagInfo::GetFlag(team == Team::Delta ? Team::Recon : Team::Delta);
    if (!theirs || !ours) return nullptr;
    if (theirs->Carrier() == &self) {
        to = ours->m_HomePosition;
        return ours;
    }
    if (!ours->IsHome() && !ours->Carrier()) {
        to = ours->GetTransform().Position();
        return ours;
    }
    if (ours->Carrier()) {
        to = ours->m_HomePosition;
        return ours;
    }
    to = theirs->GetTransform().Position();
    return theirs;
}
}  // namespace

void RunForTheFlag(float dt, float speed) {
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (!manager || !MatchRoom::InRoom() || MatchRoom::RoomMode() != GameMode::CTF) return;
    platform::SceneObject* avatar = manager->OurPlayer.Get();
    kx_PlayerSettings* self = avatar ? avatar->GetComponent<kx_PlayerSettings>() : nullptr;
    const auto* health = avatar ? avatar->GetComponent<kx_PlayerDamageManager>() : nullptr;
    if (!self || !health || health->dead) return;
    glm::vec3 to{0.0f};
    if (!Goal(*self, to)) return;
    platform::Transform& body = self->GetTransform();
    glm::vec3 step = to - body.Position();
    step.y = 0.0f;
    const float left = glm::length(step);
    if (left < 1e-3f) return;
    body.SetPosition(body.Position() + step * std::min(1.0f, speed * dt / left));
}

}  // namespace skirmish
