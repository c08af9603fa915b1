#pragma once
// Splits a player character into what its owner sees (first-person camera and arms) and what
// everyone else sees (the third-person body), when the character starts; remote copies are
// tagged "Remote" and leave the raycast layers to their hit zones. The game manager's actor
// registry hears of every copy that comes and goes.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class MeshRenderer;
class SceneObject;
class Transform;
}  // namespace platform

// The first-person arms' look: on spawn the owner's sleeves and hands blink so the player
// sees at once that the new body is theirs and still protected.
struct PlayerHands {
    bool useEffect = true;
    glm::vec4 HandsInitColor{1.0f};
    glm::vec4 mBettewColor{2.0f, 2.0f, 2.0f, 1.0f};  // washes the arms out
};

class kx_PlayerSettings : public kx_TovoHelper {
public:
    static constexpr int kSpawnBlinks = 8;
    static constexpr float kSpawnBlinkHalfPeriod = 0.25f;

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
    PlayerHands m_hands;

    // The character belongs to this client (always so outside a room).
    bool isLocal() const;
    // The carried flag's point on this character.
    platform::Transform& FlagPoint() const;

    void ReadFields(platform::FieldReader& fields) override;
    void Start() override;
    void OnDestroy() override;

private:
    void DisableScripts(const std::vector<std::string>& typeNames);
    // Colours every first-person hand and sleeve: the blink colour, or back to its own.
    void TintHands(bool blink);
    platform::Sequence SpawnBlink();

    struct HandPart {
        platform::Handle<platform::MeshRenderer> renderer;
        glm::vec4 color{1.0f};
    };
    std::vector<HandPart> m_handParts;
    bool m_announced = false;
};

}  // namespace skirmish
