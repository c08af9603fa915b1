#include "modes/FlagObjective.h"

#include "match/MatchRoom.h"
#include "match/kx_GameManager.h"
#include "modes/kx_FlagInfo.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"

namespace skirmish {

namespace {
// Where the character heads: home with the other side's flag; to its own flag when that is
// away and nobody carries it; after the carrier while the other side carries it (the flag
// drops where the carrier falls); else to the other side's flag.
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
    if (const kx_PlayerSettings* carrier = ours->Carrier()) {
        to = carrier->GetTransform().Position();
        return ours;
    }
    to = theirs->GetTransform().Position();
    return theirs;
}
}  // namespace

std::optional<glm::vec3> FlagObjective() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    if (!manager || !MatchRoom::InRoom() || MatchRoom::RoomMode() != GameMode::CTF) return std::nullopt;
    platform::SceneObject* avatar = manager->OurPlayer.Get();
    const kx_PlayerSettings* self = avatar ? avatar->GetComponent<kx_PlayerSettings>() : nullptr;
    const auto* health = avatar ? avatar->GetComponent<kx_PlayerDamageManager>() : nullptr;
    if (!self || !health || health->dead) return std::nullopt;
    glm::vec3 to{0.0f};
    if (!Goal(*self, to)) return std::nullopt;
    return to;
}

}  // namespace skirmish
