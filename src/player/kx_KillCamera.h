#pragma once
// The camera a dead player looks through until the respawn: it keeps the killer in view, or
// the own fallen body when the killer has no avatar (a bot, a fall, a suicide).
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"
#include "platform/net/NetTypes.h"

#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_KillCamera : public platform::Component {
public:
    float Distance = 4.0f;
    float Height = 1.5f;
    float Follow = 5.0f;  // how fast the camera closes in, per second

    void SetTarget(platform::ActorNumber killer, DamageCause cause, const std::string& killerName,
                   platform::Transform* fallback);
    // What the camera looks at now: the killer's avatar, else the fallback.
    platform::Transform* Target() const;
    const std::string& KillerName() const { return m_killerName; }

    void LateUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    platform::Handle<platform::SceneObject> m_killer;
    platform::Handle<platform::SceneObject> m_fallback;
    std::string m_killerName;
};

}  // namespace skirmish
