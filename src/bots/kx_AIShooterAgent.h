#pragma once
// A bot's behaviour: it picks a target, patrols, follows, takes cover, strafes and crouches,
// turns towards what it fights and tells its weapon when to shoot. The master client's copy
// decides the pose and streams it; the other copies are pulled towards the streamed pose and
// run the same decisions on the targets they know.
#include "bots/BotAgent.h"
#include "bots/BotNavigator.h"
#include "bots/BotParts.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Layers.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/net/NetTypes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skirmish::platform {
class Animator;
class AudioClip;
class AudioSource;
class NavMeshAgent;
}  // namespace skirmish::platform

namespace skirmish {

class kx_AICoverPoint;
class kx_AICovertPointManager;
class kx_AIAnimation;

enum class AIAgentState { Idle = 0, Patroling = 1, Following = 2, Covering = 3, Looking = 4, Searching = 5 };

// A weak link to a transform: it reads as none once its object is destroyed.
class TransformLink {
public:
    TransformLink() = default;
    TransformLink(platform::Transform* transform) { Reset(transform); }
    void Reset(platform::Transform* transform = nullptr) {
        m_object.Reset(transform ? &transform->Object() : nullptr);
    }
    platform::Transform* Get() const { return m_object ? &m_object->GetTransform() : nullptr; }
    platform::Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const TransformLink& a, const platform::Transform* b) { return a.Get() == b; }

private:
    platform::Handle<platform::SceneObject> m_object;
};

class kx_AIShooterAgent : public BotAgent {
public:
    AIAgentState AgentState = AIAgentState::Idle;
    bool GetRandomTargetOnStart = true;
    float FollowRange = 10.0f;
    float LookRange = 25.0f;
    float PatrolRadius = 20.0f;
    float LosseRange = 50.0f;
    float RotationLerp = 6.0f;
    std::uint32_t ObstaclesLayer =
        platform::LayerBit(platform::layers::Default) | platform::LayerBit(platform::layers::Terrain);
    float UpdatePlayerEach = 5.0f;
    std::vector<TransformLink> PlayersInRoom;
    platform::Handle<platform::AudioSource> FootStepSource;
    std::vector<std::string> FootSteps;
    glm::vec3 correctPlayerPos{0.0f};
    glm::quat correctPlayerRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 vel{0.0f};
    platform::Handle<kx_AICoverPoint> CoverPoint;
    bool ForceCoverFire = false;
    float CoverTime = 0.0f;
    int SwitchCoverTimes = 0;
    bool AllOrNothing = false;
    bool lookToDirection = false;
    glm::vec3 LastHitDirection{0.0f};
    float lookTime = 0.0f;
    bool strafing = false;
    float strafingTime = 0.0f;
    glm::vec2 strafingPosition{0.0f};
    bool randomOnStartTake = false;
    glm::vec3 finalPosition{0.0f};
    float lastPathTime = 0.0f;
    float nextEnemysCheck = 0.0f;
    float stepTime = 0.0f;
    float defaultSpeed = 0.0f;

    // Master client, once named: target refresh.
    void Init() override;
    void CheckTargets() override;
    void OnGetHit(const glm::vec3& from) override;
    void KillTheTarget() override;
    void OnDeath() override;
    void PlayHitReaction() override;
    // A copy joins the registry of characters once it knows whose it is.
    void OnIdentityKnown() override;
    // Where to shoot: the target, or with none in team modes the nearest enemy (or 3 m ahead);
    // zero otherwise. The weapon reads it from TargetPosition, refreshed before each shot.
    glm::vec3 AimPoint() const;
    float AimDistance() const;
    platform::Transform* GetNearestPlayer() const;
    platform::Transform* TargetTransform() const { return Target ? &Target->GetTransform() : nullptr; }
    void SetTargetTransform(platform::Transform* target);
    // Round end, death: the bot stands where it is and decides nothing more.
    void StopMoving();

    BotNavigator& Navigator() { return m_nav; }
    const BotNavigator& Navigator() const { return m_nav; }
    BotParts& Parts() { return m_parts; }

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnSlowUpdate() override;

    // The behaviour's decisions (AgentTargets.cpp, AgentTactics.cpp).
    void UpdateList();
    std::vector<platform::Transform*> AllPlayers();
    void SearchPlayers();
    void GetTarget(platform::Transform* target);
    void CheckEnemysDistances();
    void TargetControll();
    void OnTargetInSight(bool overrideCover);
    bool Cover(bool overridePoint, bool toTarget);
    void OnCovering();
    void SwichCover();
    void Follow();
    void Look();
    void LookToHitDirection();
    void RandomPatrol(bool precision);
    void CalculateAngle();
    void SetCrouch(bool crouch);
    void Speed(float speed);
    void FootStep();
    void ResetStrafing();

private:
    bool IsMaster() const;
    bool RoundFinished() const;
    void RegisterNetwork();
    void PullTowardsStream(float delta);
    void TurnToTarget(const glm::vec3& point);
    void HoldCover(kx_AICoverPoint* cover);
    void PatrolInstead();
    glm::vec3 StrafePoint() const;
    glm::vec3 StrafeDestination() const;
    void FaceWhereItWalks();
    void SendResetTarget(platform::RpcTarget target);
    void RefreshAim();
    void Fire(FireReason reason);
    bool CrouchNow() const;

    BotNavigator m_nav;
    BotParts m_parts;
    platform::Handle<platform::Animator> m_animator;
    platform::Handle<kx_AIAnimation> m_animation;
    platform::SequenceHandle m_refresh;
    platform::SequenceHandle m_strafeReset;
    float m_time = 0.0f;
    float m_delta = 0.0f;
    bool m_networkReady = false;
    bool m_crouching = false;
    bool m_facedThisFrame = false;
};

}  // namespace skirmish
