/*
 * Registers a cover spot in the shared cover list for as long as it lives and records which bot
 * component holds it. Bots are expected to ask IsTakenByOther before Take, because Take replaces
 * the holder without checking.
 */
#include "bots/kx_AICoverPoint.h"

#include "bots/kx_AICovertPointManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace skirmish {

glm::vec3 kx_AICoverPoint::Position() const {
    return GetTransform().Position();
}

// Holders are compared by address, so a bot must pass the same component each time. A null
// `holder` sees every held cover as taken.
bool kx_AICoverPoint::IsTakenByOther(const platform::Component* holder) const {
    const platform::Component* current = m_holder.Get();
    return current && current != holder;
}

void kx_AICoverPoint::Take(const platform::Component& holder) {
    m_holder.Reset(&holder);
}

void kx_AICoverPoint::Release(const platform::Component& holder) {
    // A late release from a former holder must not free a cover that another bot has since taken.
    if (m_holder.Get() == &holder) m_holder.Reset();
}

void kx_AICoverPoint::ReadFields(platform::FieldReader& fields) {
    fields.Read("Crouch", Crouch);
}

void kx_AICoverPoint::Awake() {
    kx_AICovertPointManager::AllCovers->emplace_back(*this);
}

void kx_AICoverPoint::OnDestroy() {
    auto& covers = *kx_AICovertPointManager::AllCovers;
    // Handles that have gone empty are swept out along with this point.
    std::erase_if(covers,
                  [this](const platform::Handle<kx_AICoverPoint>& c) { return !c || c.Get() == this; });
}

}  // namespace skirmish
