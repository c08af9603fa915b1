#pragma once
// The camera of a player who watches instead of playing: it flies freely through the map, or
// follows one of the characters in the match. A followed character that goes (its player
// left, or it was removed) hands over to the next one still there, else to free flight.
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"

#include <glm/vec2.hpp>

namespace skirmish::platform {
class Transform;
}

namespace skirmish {

class kx_SpectatorCamera : public kx_Tickable {
public:
    float cameraSensitivity = 90.0f;
    float climbSpeed = 4.0f;
    float normalMoveSpeed = 10.0f;
    float slowMoveFactor = 0.25f;
    float fastMoveFactor = 3.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    // How far behind and above a followed character the camera stays.
    float FollowDistance = 4.0f;
    float FollowHeight = 1.8f;
    // This frame's look and movement input, written by the touch controls.
    glm::vec2 LookInput{0.0f};
    glm::vec2 MoveInput{0.0f};

    // Follows the next (or previous) character still in the match; with none, flies freely.
    void CycleTarget(bool next);
    void FreeCamera();
    platform::Transform* Following() const;

    void OnEnable() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Fly(float dt);
    void Follow(const platform::Transform& target);
    // A followed character that has gone is replaced by the one after its old place.
    void RecheckTarget();

    platform::Handle<platform::SceneObject> m_target;
    int m_index = -1;
};

}  // namespace skirmish
