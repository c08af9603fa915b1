#include "match/kx_SpawnPoint.h"

#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"

namespace skirmish {

void kx_SpawnPoint::Start() {
    // Markers are for level design; a visible child named "Marker" is hidden in play.
    for (platform::Transform* child : GetTransform().Children()) {
        if (child->Object().Name() == "Marker") child->Object().SetActive(false);
    }
}

void kx_SpawnPoint::OnEnable() {
    if (kx_GameManager* manager = kx_GameManager::Instance()) manager->RegisterSpawnPoint(*this);
}

void kx_SpawnPoint::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("m_Team", m_Team,
                    {{"None", Team::None}, {"Delta", Team::Delta}, {"Recon", Team::Recon}, {"All", Team::All}});
    fields.Read("SpawnSpace", SpawnSpace);
}

}  // namespace skirmish
