#pragma once
// One spot of the map a bot can take cover at. It joins the map's cover list while it lives.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

namespace skirmish {

class kx_AICoverPoint : public platform::Component {
public:
    // Crouch while holding this cover (it stands behind something low).
    bool Crouch = false;

    glm::vec3 Position() const;
    // A cover is held by one bot at a time; `holder` is any component of that bot.
    bool IsTakenByOther(const platform::Component* holder) const;
    void Take(const platform::Component& holder);
    void Release(const platform::Component& holder);

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Handle<const platform::Component> m_holder;
};

}  // namespace skirmish
