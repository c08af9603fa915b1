// Ladders and footsteps of the movement controller.
#include "match/kx_EventHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_FootStepsLibrary.h"
#include "player/kx_Ladder.h"
#include "player/kx_TouchHelper.h"

#include <glm/common.hpp>

namespace skirmish {
namespace {

// The scripted move along a ladder: its progress rate, where the landing bump falls and
// where the move ends.
constexpr float kMoveSeconds = 1.5f;
constexpr float kMoveBumpAt = 0.6f;
// Compared with m_moveT, which grows by FixedDeltaTime / kMoveSeconds per step, so a move lasts
// about 0.7 * 1.5 = 1.05 seconds.
constexpr float kMoveEndAt = 0.7f;
// Horizontal speed of a jump off a ladder, for its single step.
constexpr float kJumpOffPush = 30.0f;
constexpr float kFootRayLength = 5.0f;

}  // namespace

// The ladder is looked up on the trigger's parent only, so its end triggers must be direct
// children of the ladder object.
void kx_FirstPersonController::OnTriggerEnter(platform::Collider& other) {
    if (m_inert || !IsActiveAndEnabled()) return;
    platform::SceneObject& trigger = other.Object();
    platform::Transform* parent = trigger.GetTransform().Parent();
    if (!parent) return;
    kx_Ladder* ladder = parent->Object().GetComponent<kx_Ladder>();
    if (!ladder || !ladder->CanUse()) return;
    EnterLadderTrigger(*ladder, trigger);
}

// The outcome depends on the end touched and on whether the player is already climbing. Bottom
// while climbing gets off, and top while climbing starts the scripted move and ends the climb;
// either end on foot starts a climb. A trigger with another name returns before any state changes.
void kx_FirstPersonController::EnterLadderTrigger(kx_Ladder& ladder, platform::SceneObject& trigger) {
    const bool bottom = trigger.Name() == kx_Ladder::BottomColName;
    const bool top = trigger.Name() == kx_Ladder::TopColName;
    if (!bottom && !top) return;
    m_Ladder.Reset(&ladder);
    ladder.InsertionPoint.Reset(&trigger);
    if (bottom && isClimbing) {
        ToggleClimbing();
        // A flag left set would make the next LadderStep start a scripted move instead of
        // climbing.
        ladder.HasPending = false;
    } else if (bottom) {
        ladder.ToBottom();
        ToggleClimbing();
    } else if (isClimbing) {
        ladder.SetToTop();
        // A move already running is not restarted. Passing true asks StepMoveTo for the landing
        // impact on the way.
        if (!MoveToStarted) StartMoveTo(ladder.GetCurrent(), true);
        ToggleClimbing();
    } else {
        ladder.ToMiddle();
        ToggleClimbing();
    }
}

// Flips the state instead of setting it, so callers must check isClimbing first; posture state and
// jump-off button follow along.
void kx_FirstPersonController::ToggleClimbing() {
    isClimbing = !isClimbing;
    State = isClimbing ? PlayerState::Climbing : PlayerState::Idle;
    ShowJumpLadder(isClimbing);
}

void kx_FirstPersonController::ShowJumpLadder(bool visible) {
    kx_TouchHelper* hub = kx_TouchHelper::Instance();
    if (!hub) return;
    if (platform::SceneObject* button = hub->JumpLadderButton.Get()) button->SetActive(visible);
}

// Needs both m_Ladder and m_controller to be set, as neither handle is tested here.
void kx_FirstPersonController::LadderStep() {
    kx_Ladder& ladder = *m_Ladder.Get();
    platform::CharacterController& cc = *m_controller.Get();
    // Stick input and a requested jump wait while a scripted move is pending; StepMoveTo clears
    // the flag when the move ends.
    if (ladder.HasPending) {
        if (!MoveToStarted) StartMoveTo(ladder.GetCurrent(), false);
        return;
    }
    m_MoveDir = ladder.ClimbDirection() * m_Input.y * m_ClimbSpeed;
    if (m_JumpOffLadder) {
        m_JumpOffLadder = false;
        ToggleClimbing();
        ladder.JumpOut();
        // Pushed away from the ladder's face, whichever way the ladder stands.
        const glm::vec3 away = ladder.AwayFromFace() * kJumpOffPush;
        // Replaces the climb velocity computed above, so the step that leaves the ladder moves
        // only by the push and the jump speed.
        m_MoveDir = glm::vec3(away.x, m_JumpSpeed, away.z);
    }
    cc.Move(m_MoveDir * GetRuntime().FixedDeltaTime());
}

void kx_FirstPersonController::StartMoveTo(const glm::vec3& target, bool down) {
    MoveToStarted = true;
    m_moveTarget = target;
    m_moveT = 0.0f;
    m_moveDown = down;
    m_moveImpactDone = false;
    m_moveFirstStep = true;
}

void kx_FirstPersonController::StepMoveTo() {
    if (!m_moveFirstStep && m_moveT >= kMoveEndAt) {
        MoveToStarted = false;
        if (kx_Ladder* ladder = m_Ladder.Get()) ladder->HasPending = false;
        return;
    }
    m_moveFirstStep = false;
    m_moveT += GetRuntime().FixedDeltaTime() / kMoveSeconds;
    platform::Transform& body = GetTransform();
    // Blends from the current position, not from the start, so each step covers a growing share of
    // what remains. At a 0.02 s step m_moveT gains about 0.013 each time, and the body is
    // practically at the target well before the move ends at 0.7.
    body.SetPosition(glm::mix(body.Position(), m_moveTarget, m_moveT));
    if (m_moveDown && !m_moveImpactDone && m_moveT >= kMoveBumpAt) {
        m_moveImpactDone = true;
        kx_EventHandler::OnSmallImpactEvent();
    }
}

void kx_FirstPersonController::PlayFootStepAudio(bool /*b*/) {
    if (!isGrounded() && !isClimbing) return;
    kx_FootStepsLibrary* library = FootStepLibrary.Get();
    platform::AudioSource* source = m_AudioSource.Get();
    if (!library || !source) return;
    // The player's own layer is left out so the foot ray cannot pick up the body it starts from.
    const std::uint32_t mask = platform::kAllLayers & ~platform::LayerBit(Object().Layer());
    std::vector<std::string>& clips =
        library->ClipsFor(isClimbing, GetRuntime(), GetTransform().Position(), kFootRayLength, mask);
    const std::string clip = kx_FootStepsLibrary::PickNext(clips, GetRuntime().Rand());
    if (!clip.empty()) source->PlayOneShot(clip);
}

}  // namespace skirmish
