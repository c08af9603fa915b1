// How a bot fights the target it knows: follow, look, cover, strafe, and patrol without one.
#include "bots/BotSenses.h"
#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "bots/kx_AIShooterAgent.h"
#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <glm/geometric.hpp>

namespace skirmish {
namespace {

// SetCrouch and Speed both use this for a crouched bot, in place of the speed that was asked for.
constexpr float kCrouchSpeed = 2.0f;
// Serves as the navigator's stopping distance and as the "close enough" test in Follow, so the two
// must stay equal or the bot could brake before the test passes.
constexpr float kFollowStop = 3.0f;
constexpr float kCoverStop = 0.1f;
// SwichCover moves the bot on the first four calls that find its path complete; the fifth sends it
// at the target and resets the count.
constexpr int kMaxCoverSwitches = 4;
constexpr float kStrafeAfter = 5.0f;
constexpr float kStrafeFor = 4.0f;
// Upper-body state of a bot that walks with its weapon lowered.
constexpr int kUpperRelaxed = 4;

// The result can be null, so callers test it before asking for a point.
kx_AICovertPointManager* Covers() {
    return kx_AICovertPointManager::Instance();
}

}  // namespace

// Picks the behaviour by distance, testing the outer limit first: from LosseRange on the target is
// lost, up to FollowRange it is chased, and between those LookRange decides whether
// OnTargetInSight may exchange the present cover.
void kx_AIShooterAgent::TargetControll() {
    platform::Transform* target = TargetTransform();
    if (!target) return;
    const float d = glm::distance(target->Position(), GetTransform().Position());
    if (d >= LosseRange) {
        // A bot already chasing or searching, or one with a personal target, keeps the target and
        // searches around it; otherwise the target is dropped.
        if (AgentState == AIAgentState::Following || AgentState == AIAgentState::Searching || personal) {
            RandomPatrol(true);
        } else {
            // Copies drop it with the master's word; only the master says so to the room.
            if (IsMaster()) SendResetTarget(platform::RpcTarget::All);
            // Reset comes before RandomPatrol, which reads Target and AimPoint and would otherwise
            // patrol around the target just lost.
            Target.Reset();
            RandomPatrol(false);
            AgentState = AIAgentState::Patroling;
        }
        Speed(defaultSpeed);
        if (!m_parts.IsFiring() && m_animator) m_animator->SetInteger("UpperState", kUpperRelaxed);
    } else if (d <= FollowRange) {
        Follow();
    } else if (d >= LookRange) {
        OnTargetInSight(true);
    } else {
        OnTargetInSight(false);
    }
}

// A bot with more than 50 health that is not Following holds its cover or looks; a weaker or
// Following bot goes for cover and strafes from it, and falls back to Follow when there is none.
void kx_AIShooterAgent::OnTargetInSight(bool overrideCover) {
    if (AgentState != AIAgentState::Following && m_parts.Health() > 50) {
        if (AgentState == AIAgentState::Covering) {
            // Either condition keeps the bot where it is: after 6 s in cover it stays with the
            // target at 6 m, but asks for another point with the target at 8 m.
            if (m_time - CoverTime < 5.0f || AimDistance() < 7.0f) return;
            Cover(true, false);
        } else {
            Look();
        }
        return;
    }
    // Cover runs even when AllOrNothing is set, because it stands first in the condition; the flag
    // then discards its success and the bot goes on to Follow.
    if (Cover(overrideCover, false) && !AllOrNothing) {
        if (Target) Fire(FireReason::OnMove);
        if (strafing) {
            // strafingTime is above zero only on the first pass of a strafe, so one side point is
            // picked and then kept until ResetStrafing.
            if (strafingTime > 0.0f) {
                const glm::vec3 point = StrafePoint();
                strafingPosition = {point.x, point.z};
                strafingTime = 0.0f;
            }
            // Must follow the Cover call above, which has just set the cover point as destination.
            m_nav.SetDestination(StrafeDestination());
            SetCrouch(false);
            return;
        }
        strafingTime += m_delta;
        // Time in cover adds up to 5 s, then strafing holds for 4 s until the timer calls
        // ResetStrafing. The Running test keeps a second timer from starting meanwhile.
        if (strafingTime >= kStrafeAfter && !m_strafeReset.Running()) {
            strafing = true;
            m_strafeReset = After(kStrafeFor, [this] { ResetStrafing(); });
        }
        SetCrouch(true);
        return;
    }
    Follow();
    AgentState = AIAgentState::Following;
}

void kx_AIShooterAgent::ResetStrafing() {
    strafing = false;
    strafingTime = 0.0f;
}

glm::vec3 kx_AIShooterAgent::StrafePoint() const {
    // A side step of a whole number of metres, -3 to 2, kept on the mesh near the bot.
    const int offset = GetRuntime().Rand().Range(-3, 3);
    const glm::vec3 wanted = GetTransform().Position() + GetTransform().Right() * static_cast<float>(offset);
    // With no mesh within 2 m of the wanted point, the bot's own position is used, so the strafe
    // becomes a stand.
    return BotNavigator::Sample(wanted, 2.0f).value_or(GetTransform().Position());
}

glm::vec3 kx_AIShooterAgent::StrafeDestination() const {
    // strafingPosition is flat: its y holds the world z, and the height is taken from where the
    // bot stands now.
    return {strafingPosition.x, GetTransform().Position().y, strafingPosition.y};
}

// Returns true only when the bot has an ordinary cover point to go to. With overridePoint the held
// point is exchanged only once the path is complete, so a bot still on its way keeps its goal.
// toTarget searches around the target instead of around the bot.
bool kx_AIShooterAgent::Cover(bool overridePoint, bool toTarget) {
    platform::Transform* target = TargetTransform();
    const glm::vec3 reference = (toTarget && target ? *target : GetTransform()).Position();
    kx_AICovertPointManager* covers = Covers();
    kx_AICoverPoint* cover = CoverPoint.Get();
    if (overridePoint) {
        if (m_nav.PathComplete()) cover = covers ? covers->GetCloseCover(reference, this, cover) : nullptr;
    } else {
        cover = covers ? covers->GetCloseCover(reference, this) : nullptr;
    }
    // Called with null too, which gives up the old point when no new one was found.
    HoldCover(cover);
    if (cover) {
        // The bot must reach the point itself, so this replaces the 3 m that Follow may have left.
        m_nav.SetStoppingDistance(kCoverStop);
        Speed(playerInFront ? defaultSpeed : 6.0f);
        m_nav.SetDestination(cover->Position());
        AgentState = AIAgentState::Covering;
        // Restarts the cover clock that OnTargetInSight and OnCovering measure their waits from.
        CoverTime = m_time;
        Fire(FireReason::OnMove);
        return true;
    }
    if (target) {
        m_nav.SetDestination(target->Position());
        Speed(playerInFront ? defaultSpeed : 7.0f);
        AgentState = AIAgentState::Searching;
        // Makes TargetControll keep this target beyond LosseRange instead of dropping it.
        personal = true;
        return false;
    }
    // With neither cover nor target, a forced point is taken and walked to, but the result stays
    // false and AgentState is left alone, so callers do not treat the bot as covering.
    kx_AICoverPoint* forced = covers ? covers->GetCloseCoverForced(GetTransform().Position(), this) : nullptr;
    HoldCover(forced);
    if (!forced) {
        // A map without a free cover: keep moving rather than wait for one.
        PatrolInstead();
        return false;
    }
    m_nav.SetDestination(forced->Position());
    Speed(defaultSpeed);
    return false;
}

// Keeps Take and Release paired: the bot holds at most the one point in CoverPoint. Asking again
// for the same point does nothing, which matters because Cover may be called on many frames in a
// row.
void kx_AIShooterAgent::HoldCover(kx_AICoverPoint* cover) {
    if (CoverPoint.Get() == cover) return;
    if (CoverPoint) CoverPoint->Release(*this);
    CoverPoint.Reset(cover);
    if (cover) cover->Take(*this);
}

void kx_AIShooterAgent::PatrolInstead() {
    RandomPatrol(false);
}

// Chooses fire and movement for a bot in cover from the target's distance, whether it is in front,
// and the time since CoverTime. Posture and facing are settled at the end, after the branches have
// had their say.
void kx_AIShooterAgent::OnCovering() {
    const float d = AimDistance();
    const float inCover = m_time - CoverTime;
    if (d > LookRange || !playerInFront) {
        if (d <= LosseRange || inCover < 7.0f) {
            if (!ForceCoverFire || ObstacleBetweenTarget) {
                // For a target within LosseRange but behind the bot, at 9 m: after 8 s in cover
                // the bot stands, turns and fires; after 12 s both tests fail and it switches
                // cover.
                if (d < 7.0f || inCover < 10.0f) {
                    if (!playerInFront) {
                        Fire(FireReason::Forced);
                        Look();
                        SetCrouch(false);
                    } else {
                        Fire(FireReason::Normal);
                    }
                } else {
                    SwichCover();
                    Fire(FireReason::OnMove);
                }
            } else {
                Fire(FireReason::Forced);
                if (inCover >= 10.0f) SwichCover();
            }
        } else {
            // Reached when the target is beyond LosseRange and the bot has spent at least 7 s in
            // cover.
            AgentState = AIAgentState::Searching;
            SetCrouch(false);
            Fire(FireReason::OnMove);
        }
    } else {
        if (!strafing) {
            AgentState = AIAgentState::Following;
            if (Target) m_nav.SetDestination(TargetTransform()->Position());
        } else {
            m_nav.SetDestination(StrafeDestination());
        }
        Fire(FireReason::Normal);
    }
    // Comes after the branches so that a low cover point overrides their SetCrouch(false), but
    // only once the bot has arrived.
    if (m_nav.PathComplete() && CoverPoint && CoverPoint->Crouch) SetCrouch(true);
    if (!lookToDirection) {
        if (Target) TurnToTarget(TargetTransform()->Position());
    } else {
        LookToHitDirection();
    }
}

void kx_AIShooterAgent::SwichCover() {
    // A switch begun while still walking would change the goal before the bot had used the last
    // one, and would use up the count.
    if (!m_nav.PathComplete()) return;
    if (SwitchCoverTimes < kMaxCoverSwitches) {
        Cover(true, true);
        ++SwitchCoverTimes;
        return;
    }
    AgentState = AIAgentState::Following;
    m_nav.SetDestination(AimPoint());
    SwitchCoverTimes = 0;
    // From here OnTargetInSight ignores a cover it finds and follows the target.
    AllOrNothing = true;
}

// Walks towards AimPoint and, within 3 m of the path's end, tries for cover near the target, or
// looks at it if there is none. The navigator reports 0 remaining without an agent, which also
// takes the near branch.
void kx_AIShooterAgent::Follow() {
    m_nav.SetStoppingDistance(kFollowStop);
    lookToDirection = false;
    SetCrouch(false);
    Speed(defaultSpeed);
    m_nav.SetDestination(AimPoint());
    if (m_nav.RemainingDistance() <= kFollowStop) {
        if (Cover(false, true))
            AgentState = AIAgentState::Covering;
        else
            Look();
        Fire(FireReason::Forced);
    } else {
        AgentState = AIAgentState::Following;
        Fire(FireReason::Normal);
    }
}

void kx_AIShooterAgent::Look() {
    if (AgentState != AIAgentState::Covering) {
        // lookTime adds up over calls, so after 5 s of looking outside cover the bot turns to
        // Following. A covering bot skips this clock.
        if (lookTime >= 5.0f) {
            lookTime = 0.0f;
            AgentState = AIAgentState::Following;
            return;
        }
        AgentState = AIAgentState::Looking;
        lookTime += m_delta;
    }
    TurnToTarget(AimPoint());
    Fire(FireReason::Normal);
    SetCrouch(playerInFront);
    // Must come after SetCrouch, which sets a speed of its own. With the target in front the bot
    // crouches and moves at 2; otherwise it stands and moves at 5.5.
    Speed(playerInFront ? defaultSpeed : 5.5f);
    lookToDirection = false;
}

void kx_AIShooterAgent::LookToHitDirection() {
    // A zero vector gives no direction to turn to.
    if (LastHitDirection == glm::vec3(0.0f)) return;
    platform::Transform& self = GetTransform();
    const glm::vec3 direction = HitFacingDirection(self.Position(), self.Forward(), LastHitDirection);
    TurnTowards(self, direction, m_delta * RotationLerp);
    m_facedThisFrame = true;
    SetCrouch(playerInFront);
    Speed(playerInFront ? defaultSpeed : 8.0f);
}

void kx_AIShooterAgent::TurnToTarget(const glm::vec3& point) {
    TurnTowards(GetTransform(), point - GetTransform().Position(), m_delta * RotationLerp);
    m_facedThisFrame = true;
}

// With precision the bot searches within 8 m of AimPoint; without it, it wanders within
// PatrolRadius and forgets ForceCoverFire.
void kx_AIShooterAgent::RandomPatrol(bool precision) {
    if (death) return;
    float radius = PatrolRadius;
    if (precision) {
        if (AimDistance() < LookRange) {
            if (!Target) SetTargetTransform(GetNearestPlayer());
            AgentState = AIAgentState::Looking;
        } else {
            AgentState = AIAgentState::Searching;
        }
        radius = 8.0f;
    } else {
        AgentState = AIAgentState::Patroling;
        ForceCoverFire = false;
    }
    lookToDirection = false;
    m_parts.ClearFiring();
    // Keeps the current walk until it is old, or until the bot is within 5.2 m of AimPoint.
    if (m_nav.HasPath() && AimDistance() > 5.2f && m_time - lastPathTime <= 7.0f) {
        m_nav.SetDestination(finalPosition);
        return;
    }
    auto& random = GetRuntime().Rand();
    const int roll = random.Range(0, 20);
    glm::vec3 point = AimPoint() + random.InsideUnitSphere() * radius;
    // In FFA without a target AimPoint is the world origin, so adding the bot's position centres
    // the random offset on the bot.
    if (!Target && isOneTeamMode()) point += GetTransform().Position();
    // The roll runs from 0 to 19, so 18 and 19 give one patrol in ten a cover point within 20 m,
    // if one is found.
    if (roll >= 18) {
        if (kx_AICovertPointManager* covers = Covers()) {
            if (kx_AICoverPoint* cover = covers->GetCoverOnRadius(GetTransform().Position(), 20.0f, this))
                point = cover->Position();
        }
    }
    // A point with no mesh near it keeps the last good patrol destination.
    if (auto onMesh = BotNavigator::Sample(point, radius)) finalPosition = *onMesh;
    // Dating the path 0 to 4 s ahead makes it last 7 to 11 s under the age test above, which keeps
    // bots from choosing new points in step.
    lastPathTime = m_time + static_cast<float>(random.Range(0, 5));
    Speed(random.Range(0, 5) == 3 ? 4.0f : 6.0f);
    SetCrouch(false);
    m_nav.SetDestination(finalPosition);
}

// In cover, a hit with the target out of view turns the bot and asks for another point; with the
// target in view it makes OnCovering force its fire. A Following bot in range only turns, and
// other states seek cover.
void kx_AIShooterAgent::OnGetHit(const glm::vec3& from) {
    LastHitDirection = from;
    if (AgentState == AIAgentState::Covering) {
        if (!playerInFront) {
            lookToDirection = true;
            Cover(true, false);
        } else {
            lookToDirection = false;
            ForceCoverFire = true;
        }
        if (m_parts.Health() <= 50 && m_nav.PathComplete()) Cover(true, false);
    } else if (AgentState == AIAgentState::Following && AimDistance() <= LookRange) {
        lookToDirection = true;
    } else {
        Cover(false, false);
    }
}

bool kx_AIShooterAgent::CrouchNow() const {
    return m_animator ? m_animator->GetBool("Crouch") : m_crouching;
}

// Also sets the speed, to 2 or defaultSpeed, so a caller wanting another speed must call Speed
// afterwards.
void kx_AIShooterAgent::SetCrouch(bool crouch) {
    m_crouching = crouch;
    if (m_animator) m_animator->SetBool("Crouch", crouch);
    m_nav.SetSpeed(CrouchNow() ? kCrouchSpeed : defaultSpeed);
}

void kx_AIShooterAgent::Speed(float speed) {
    m_nav.SetSpeed(CrouchNow() ? kCrouchSpeed : speed);
}

}  // namespace skirmish
