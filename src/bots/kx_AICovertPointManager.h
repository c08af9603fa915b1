#pragma once
// The map's cover points and the searches bots run over them. Covers held by another bot
// are passed over, so two bots never crouch behind the same crate.
#include "bots/kx_AICoverPoint.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/RuntimeLocal.h"

#include <glm/vec3.hpp>

#include <vector>

namespace skirmish {

class kx_AICovertPointManager : public platform::Component {
public:
    using CoverList = std::vector<platform::Handle<kx_AICoverPoint>>;

    // Covers farther than this are not searched, except by the forced search.
    float MaxDistance = 50.0f;

    // Every cover point of the current runtime's scene, in creation order.
    static const platform::RuntimeLocal<CoverList> AllCovers;

    // The manager of the current scene, found on first use.
    static kx_AICovertPointManager* Instance();

    // The nearest free cover strictly nearer than MaxDistance; ties keep the earlier point.
    // `asker` is the bot searching (its own cover counts as free).
    kx_AICoverPoint* GetCloseCover(const glm::vec3& reference, const platform::Component* asker,
                                   const kx_AICoverPoint* overridePoint = nullptr) const;
    // The nearest free cover at any distance; none when the map has none or all are taken.
    kx_AICoverPoint* GetCloseCoverForced(const glm::vec3& reference, const platform::Component* asker) const;
    // A random free cover at most `radius` away, else a random free one of all.
    kx_AICoverPoint* GetCoverOnRadius(const glm::vec3& reference, float radius,
                                      const platform::Component* asker) const;

    void ReadFields(platform::FieldReader& fields) override;
    void OnDestroy() override;

private:
    kx_AICoverPoint* Nearest(const glm::vec3& reference, float limit, const platform::Component* asker,
                             const kx_AICoverPoint* skip) const;
};

}  // namespace skirmish
