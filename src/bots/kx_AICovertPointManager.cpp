/*
 * Searches the shared list of cover points for one that no other bot holds. Cover points add and
 * remove themselves, and the searches only read the list: they return a cover without reserving
 * it, so the bot still has to call Take. Two searches share Nearest and differ in their distance
 * limit, while the third picks at random.
 */
#include "bots/kx_AICovertPointManager.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <glm/geometric.hpp>

namespace skirmish {
namespace {

// Where the forced search starts: farther than any map.
constexpr float kForcedSearchLimit = 100000.0f;

const platform::RuntimeLocal<platform::Handle<kx_AICovertPointManager>> kInstance;

}  // namespace

const platform::RuntimeLocal<kx_AICovertPointManager::CoverList> kx_AICovertPointManager::AllCovers;

kx_AICovertPointManager* kx_AICovertPointManager::Instance() {
    auto& kept = kInstance.Get();
    // The handle is looked up again once it is empty, so a manager that has been destroyed is
    // replaced by the one in the present scene. The result is null when the scene has none.
    if (!kept)
        kept.Reset(platform::Runtime::Current().GetScene().FindObjectOfType<kx_AICovertPointManager>());
    return kept.Get();
}

void kx_AICovertPointManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("MaxDistance", MaxDistance);
    // Zero is accepted and makes GetCloseCover find nothing, since no distance is below it.
    if (MaxDistance < 0.0f) fields.Fail("MaxDistance", "the distance may not be negative");
}

void kx_AICovertPointManager::OnDestroy() {
    AllCovers->clear();
}

// `bestDistance` starts at the limit, so one strict comparison enforces both the range and the
// choice of the nearest. With a limit of 50 and covers at 50, 30 and 30, the first fails, the
// second wins and the third does not replace it.
kx_AICoverPoint* kx_AICovertPointManager::Nearest(const glm::vec3& reference, float limit,
                                                  const platform::Component* asker,
                                                  const kx_AICoverPoint* skip) const {
    kx_AICoverPoint* best = nullptr;
    float bestDistance = limit;
    for (const auto& held : *AllCovers) {
        kx_AICoverPoint* cover = held.Get();
        if (!cover || cover == skip || cover->IsTakenByOther(asker)) continue;
        const float distance = glm::distance(reference, cover->Position());
        if (distance < bestDistance) {
            best = cover;
            bestDistance = distance;
        }
    }
    return best;
}

kx_AICoverPoint* kx_AICovertPointManager::GetCloseCover(const glm::vec3& reference,
                                                        const platform::Component* asker,
                                                        const kx_AICoverPoint* overridePoint) const {
    // `overridePoint` is the cover to leave out, which lets a bot ask for a different one from the
    // spot it already has.
    return Nearest(reference, MaxDistance, asker, overridePoint);
}

kx_AICoverPoint* kx_AICovertPointManager::GetCloseCoverForced(const glm::vec3& reference,
                                                              const platform::Component* asker) const {
    return Nearest(reference, kForcedSearchLimit, asker, nullptr);
}

kx_AICoverPoint* kx_AICovertPointManager::GetCoverOnRadius(const glm::vec3& reference, float radius,
                                                           const platform::Component* asker) const {
    std::vector<kx_AICoverPoint*> near, all;
    for (const auto& held : *AllCovers) {
        kx_AICoverPoint* cover = held.Get();
        if (!cover || cover->IsTakenByOther(asker)) continue;
        all.push_back(cover);
        // The radius is inclusive here, unlike the limit in Nearest. With covers at 4, 9 and 25, a
        // radius of 10 draws from the first two, while a radius of 3 matches none and draws from
        // all three.
        if (glm::distance(reference, cover->Position()) <= radius) near.push_back(cover);
    }
    const auto& pool = near.empty() ? all : near;
    // An empty pool must leave before the draw, as there would be no valid index to pick.
    if (pool.empty()) return nullptr;
    auto& random = platform::Runtime::Current().Rand();
    return pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size())))];
}

}  // namespace skirmish
