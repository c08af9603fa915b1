/*
 * Offers a placed point to the game manager for spawning whenever it is enabled, and hides its
 * mesh at start.
 */
#include "match/kx_SpawnPoint.h"

#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/render/MeshRenderer.h"

namespace skirmish {

void kx_SpawnPoint::Start() {
    // The marker's look is for level design only.
    if (auto* look = Object().GetComponent<platform::MeshRenderer>()) look->SetEnabled(false);
}

void kx_SpawnPoint::OnEnable() {
    // Without a manager the point stays unregistered, and nothing here tries again before the next
    // enable.
    if (kx_GameManager* manager = kx_GameManager::Instance()) manager->RegisterSpawnPoint(*this);
}

void kx_SpawnPoint::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum(
        "m_Team", m_Team,
        {{"None", Team::None}, {"Delta", Team::Delta}, {"Recon", Team::Recon}, {"All", Team::All}});
    fields.Read("SpawnSpace", SpawnSpace);
}

}  // namespace skirmish
