/*
 * Drives a shooting bot on two clocks: OnUpdate handles movement, targets and turning, while
 * OnSlowUpdate looks for targets, patrols and plays footsteps. The client that owns the network
 * view steers on the nav mesh and streams position, rotation and velocity; the others pull their
 * copy towards that stream. Target is the state both clocks branch on, and the owner's
 * SyncTargetAI and ResetTarget calls change it on the copies. RefreshAim renews the aim position
 * and distance before either clock decides anything.
 */
#include "bots/kx_AIShooterAgent.h"

#include "bots/BotSenses.h"
#include "bots/kx_AIAnimation.h"
#include "bots/kx_AICoverPoint.h"
#include "match/MatchRoom.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoundTime.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <tuple>

namespace skirmish {
namespace {

// How fast copies close on the streamed pose, per second.
constexpr float kStreamPull = 7.0f;

std::uint32_t MaskOf(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const std::string& name : names) {
        // A name that matches no layer adds no bit and raises no error; an empty list gives 0.
        if (auto layer = platform::LayerFromName(name)) mask |= platform::LayerBit(*layer);
    }
    return mask;
}

}  // namespace

void kx_AIShooterAgent::ReadFields(platform::FieldReader& fields) {
    fields.Read("GetRandomTargetOnStart", GetRandomTargetOnStart);
    fields.Read("FollowRange", FollowRange);
    fields.Read("LookRange", LookRange);
    fields.Read("PatrolRadius", PatrolRadius);
    fields.Read("LosseRange", LosseRange);
    fields.Read("RotationLerp", RotationLerp);
    fields.Read("UpdatePlayerEach", UpdatePlayerEach);
    // Without the field the mask keeps its default instead of becoming 0.
    if (fields.Has("ObstaclesLayer")) {
        std::vector<std::string> names;
        fields.Read("ObstaclesLayer", names);
        ObstaclesLayer = MaskOf(names);
    }
    fields.Read("AimTarget", AimTarget);
    fields.Read("FootStepSource", FootStepSource);
    fields.Read("FootSteps", FootSteps);
    if (UpdatePlayerEach <= 0.0f) fields.Fail("UpdatePlayerEach", "the period must be positive");
    // Equal ranges pass: 10, 30, 30 is accepted, while 10, 5, 30 fails because look is shorter
    // than follow.
    if (FollowRange < 0.0f || LookRange < FollowRange || LosseRange < LookRange)
        fields.Fail("LosseRange", "the ranges must grow: follow, look, lose");
}

void kx_AIShooterAgent::Awake() {
    BotAgent::Awake();
    m_nav.Attach(Object().GetComponent<platform::NavMeshAgent>());
    m_animator.Reset(Object().GetComponentInChildren<platform::Animator>(true));
    m_animation.Reset(Object().GetComponentInChildren<kx_AIAnimation>(true));
    m_parts.Find(Object());
    defaultSpeed = m_nav.Speed();
    ObstacleBetweenTarget = false;
    // Starting from the bot's own pose keeps PullTowardsStream from dragging a copy elsewhere
    // before the first streamed pose arrives.
    correctPlayerPos = GetTransform().LocalPosition();
    correctPlayerRot = GetTransform().LocalRotation();
}

void kx_AIShooterAgent::Start() {
    BotAgent::Start();
    RegisterNetwork();
    // Copies mirror the master's stream; only the master's agent walks the mesh.
    if (!IsMaster()) {
        if (platform::NavMeshAgent* agent = m_nav.Agent()) agent->SetEnabled(false);
    }
}

void kx_AIShooterAgent::OnDisable() {
    // OnDeath releases the cover too, but a bot can be disabled without dying and would then keep
    // the point occupied.
    if (CoverPoint) CoverPoint->Release(*this);
    BotAgent::OnDisable();
}

void kx_AIShooterAgent::OnDestroy() {
    kx_EventHandler::OnRemoteActorChange(&GetTransform(), false, false);
    kx_Tickable::OnDestroy();
}

bool kx_AIShooterAgent::IsMaster() const {
    const platform::NetworkView* view = photonView();
    // A bot without a network view counts as owned, so it runs its own movement.
    return view ? view->IsMine() : true;
}

bool kx_AIShooterAgent::RoundFinished() const {
    const kx_RoundTime* timer = kx_RoundTime::Instance();
    return timer && timer->isFinish;
}

void kx_AIShooterAgent::RegisterNetwork() {
    platform::NetworkView* view = photonView();
    // Guards against registering the calls and the stream twice.
    if (!view || m_networkReady) return;
    m_networkReady = true;
    view->RegisterRpc(*this, "SyncTargetAI", platform::RpcSender::Owner, [this](int viewId) {
        platform::NetworkClient* client = Client();
        platform::NetworkView* target = client ? client->FindView(viewId) : nullptr;
        // The view may be unknown on this client; the previous Target then stays.
        if (!target) {
            platform::LogWarning("SyncTargetAI: bot {} knows no view {}", AIName, viewId);
            return;
        }
        Target = target->GetTransform().Root().Object();
    });
    view->RegisterRpc(*this, "ResetTarget", platform::RpcSender::Owner, [this] { Target.Reset(); });
    view->Observe(
        *this,
        [this] {
            // The order and types of this tuple must match the parameters of the receiving
            // function below.
            return std::make_tuple(GetTransform().LocalPosition(), GetTransform().LocalRotation(),
                                   m_nav.Velocity());
        },
        [this](const glm::vec3& position, const glm::quat& rotation, const glm::vec3& velocity) {
            correctPlayerPos = position;
            correctPlayerRot = rotation;
            vel = velocity;
        });
}

void kx_AIShooterAgent::SendResetTarget(platform::RpcTarget target) {
    if (platform::NetworkView* view = photonView()) view->Rpc("ResetTarget", target);
}

void kx_AIShooterAgent::Init() {
    BotAgent::Init();
    UpdateList();
    // Cancelling first keeps a repeated Init from leaving two timers running. UpdateList is called
    // directly above because the timer first fires after a full period.
    m_refresh.Cancel();
    m_refresh = Every(UpdatePlayerEach, UpdatePlayerEach, [this] { UpdateList(); });
}

void kx_AIShooterAgent::RefreshAim() {
    TargetPosition = AimPoint();
    TargetDistance = AimDistance();
}

void kx_AIShooterAgent::Fire(FireReason reason) {
    // The slow clock and callers in between may hold an older aim point; the shot should use the
    // present one.
    RefreshAim();
    m_parts.Fire(reason);
}

void kx_AIShooterAgent::SetTargetTransform(platform::Transform* target) {
    if (target)
        Target = target->Object();
    else
        Target.Reset();
}

void kx_AIShooterAgent::OnDeath() {
    BotAgent::OnDeath();
    StopMoving();
    m_refresh.Cancel();
    if (CoverPoint) CoverPoint->Release(*this);
}

void kx_AIShooterAgent::OnIdentityKnown() {
    // Copies announce themselves here; on the master SpawnBot raises the same event after Init.
    if (!IsMaster()) kx_EventHandler::OnRemoteActorChange(&GetTransform(), true, false);
}

void kx_AIShooterAgent::PlayHitReaction() {
    if (kx_AIAnimation* body = m_animation.Get()) body->OnGetHit();
}

void kx_AIShooterAgent::StopMoving() {
    if (platform::NavMeshAgent* agent = m_nav.Agent()) {
        // On copies Start has disabled the agent, so it must not be told to stop.
        if (agent->IsActiveAndEnabled()) agent->SetStopped(true);
    }
}

void kx_AIShooterAgent::PullTowardsStream(float delta) {
    platform::Transform& self = GetTransform();
    // The clamp prevents overshoot after a long frame. At 0.02 s, t is 0.14 and a 1 m gap shrinks
    // to 0.86 m; at 0.2 s the product 1.4 becomes 1 and the copy lands on the pose.
    const float t = std::clamp(delta * kStreamPull, 0.0f, 1.0f);
    self.SetLocalPosition(self.LocalPosition() + (correctPlayerPos - self.LocalPosition()) * t);
    self.SetLocalRotation(glm::slerp(self.LocalRotation(), correctPlayerRot, t));
}

void kx_AIShooterAgent::OnUpdate() {
    m_time = static_cast<float>(GetRuntime().Time());
    m_delta = GetRuntime().DeltaTime();
    if (death) return;
    RefreshAim();
    if (!IsMaster()) {
        PullTowardsStream(m_delta);
    } else {
        // On copies vel comes from the stream instead, so turning and footsteps work from the same
        // field on both sides.
        vel = m_nav.Velocity();
        if (RoundFinished()) {
            StopMoving();
            return;
        }
    }
    // Reset before the target code, which may turn the bot; FaceWhereItWalks reads it afterwards.
    m_facedThisFrame = false;
    if (Target) {
        if (AgentState == AIAgentState::Covering)
            OnCovering();
        else
            TargetControll();
    }
    if (IsMaster()) FaceWhereItWalks();
}

void kx_AIShooterAgent::FaceWhereItWalks() {
    // Turning towards a target wins; otherwise the bot looks where it goes.
    if (m_facedThisFrame || glm::length(glm::vec2(vel.x, vel.z)) < 0.5f) return;
    TurnTowards(GetTransform(), vel, m_delta * RotationLerp);
}

void kx_AIShooterAgent::OnSlowUpdate() {
    if (death || RoundFinished()) return;
    RefreshAim();
    if (!Target) {
        SearchPlayers();
        RandomPatrol(GetGameMode() == GameMode::TDM);
    } else {
        CheckEnemysDistances();
        CalculateAngle();
    }
    FootStep();
}

void kx_AIShooterAgent::FootStep() {
    const float speed = glm::length(vel);
    if (speed < 1.0f || FootSteps.empty() || !FootStepSource) return;
    // Faster movement shortens the gap: speed 6 allows a step after 0.45 s, speed 3 after 0.6 s,
    // and below 1 there is no sound.
    const float gap = speed > 5.0f ? 0.45f : 0.6f;
    if (m_time - stepTime <= gap) return;
    stepTime = m_time;
    const auto& clip =
        FootSteps[static_cast<std::size_t>(GetRuntime().Rand().Range(0, static_cast<int>(FootSteps.size())))];
    FootStepSource->PlayOneShot(clip);
}

}  // namespace skirmish
