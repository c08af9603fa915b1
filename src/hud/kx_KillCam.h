#pragma once
// The camera a dead player looks through until the respawn: it pulls back from the body for
// a second, then orbits the killer when the killer's character is found (not for a suicide,
// nor when the game data keeps the camera on the body).
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"
#include "platform/net/NetTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_GameManager;

// What the panel over the kill cam shows.
struct KillCamPanel {
    std::string KillerName;
    std::string Weapon;
    float KillerHealth = 0.0f;  // 0 when the killer's character is not watched
    bool WatchingKiller = false;
};

class kx_KillCam : public kx_Tickable {
public:
    platform::Handle<platform::SceneObject> target;
    float distance = 10.0f;
    float distanceMax = 15.0f;
    float distanceMin = 0.5f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float x = 0.0f;
    float y = 0.0f;
    int CurrentTarget = 0;
    bool canManipulate = false;
    // This frame's look and scroll input, written by the touch controls.
    glm::vec2 LookInput{0.0f};
    float ScrollInput = 0.0f;

    void SetTarget(platform::ActorNumber view, DamageCause cause, const std::string& killer,
                   platform::Transform* secureTarget, std::string weapon = {});
    void ChangeTarget(bool next);
    void SpectPlayer(platform::Transform& player);
    platform::Transform* Target() const { return target ? &target->GetTransform() : nullptr; }
    KillCamPanel Panel() const;

    void Start() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void PullBack();
    void Orbit();

    kx_GameManager* Manager = nullptr;
    std::string m_killerName;
    std::string m_weapon;
    bool m_pullingBack = false;
    float m_pullTime = 0.0f;
    glm::vec3 m_pullFrom{0.0f};
    glm::vec3 m_pullTo{0.0f};
};

}  // namespace skirmish
