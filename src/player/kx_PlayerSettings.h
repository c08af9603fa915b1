#pragma once
// Splits a player character into what its owner sees (first-person camera and arms) and what
// everyone else sees (the third-person body), when the character starts; remote copies are
// tagged "Remote" and leave the raycast layers to their hit zones. The game manager's actor
// registry hears of every copy that comes and goes.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class SceneObject;
class Transform;
}  // namespace platform

class kx_PlayerSettings : public kx_TovoHelper {
public:
    static constexpr const char* LocalTag = "Player";
    static constexpr const char* RemoteTag = "Remote";

    Team m_Team = Team::All;
    // Component types on the character that work only on the owner's client, and only on the
    // other clients (the movement controller and the first-person weapons are local only).
    std::vector<std::string> LocalOnlyScripts;
    std::vector<std::string> RemoteOnlyScripts;
    // Shown only on the owner's client, and only on the other clients.
    std::vector<platform::Handle<platform::SceneObject>> LocalObjects;
    std::vector<platform::Handle<platform::SceneObject>> RemoteObjects;
    platform::Handle<platform::SceneObject> PlayerCamera;
    // Where a carried flag sits on the body; the root when the body has no such point.
    platform::Handle<platform::SceneObject> FlagPosition;

    // The character belongs to this client (always so outside a room).
    bool isLocal() const;
    // The carried flag's point on this character.
    platform::Transform& FlagPoint() const;

    void ReadFields(platform::FieldReader& fields) override;
    void Start() override;
    void OnDestroy() override;

private:
    void DisableScripts(const std::vector<std::string>& typeNames);
    bool m_announced = false;
};

}  // namespace skirmish
