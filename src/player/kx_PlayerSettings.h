#pragma once
// Splits a player character into what its owner sees (first-person camera and arms) and what
// everyone else sees (the third-person body), when the character starts; remote copies are
// tagged "Remote" and leave the raycast layers to their hit zones.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace skirmish {

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

class kx_PlayerSettings : public platform::Component {
public:
    static constexpr const char* LocalTag = "Player";
    static constexpr const char* RemoteTag = "Remote";

    // Shown only on the owner's client, and only on the other clients.
    std::vector<platform::Handle<platform::SceneObject>> LocalObjects;
    std::vector<platform::Handle<platform::SceneObject>> RemoteObjects;
    // Where a carried flag sits on the body; the root when the body has no such point.
    platform::Handle<platform::SceneObject> FlagPosition;

    // The character belongs to this client (always so outside a room).
    bool isLocal() const;
    // The team of the player this character belongs to, read from its "Team" property now.
    Team m_Team() const;
    // The carried flag's point on this character.
    platform::Transform& FlagPoint() const;

    void ReadFields(platform::FieldReader& fields) override;
    void Start() override;
};

}  // namespace skirmish
