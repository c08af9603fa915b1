/*
 * Plays the local character through touches: each frame it reads the body, looks for enemies,
 * picks a goal and turns that into stick, look and button input. The steps share member state, so
 * their order matters: Sense sets the target, FollowPath the corner to walk to, and Turn the aim
 * gap that Shoot tests. Timers run on the brain's own clock, the sum of the frame times. Grenade
 * throws and weapon changes span many frames and are picked up again on each one, and a new body
 * resets the plans of the previous life.
 */
#include "match/SimulatedPlayerBrain.h"

#include "bots/kx_AICoverPoint.h"
#include "bots/kx_AICovertPointManager.h"
#include "match/MatchRoom.h"
#include "match/SimulatedSenses.h"
#include "match/kx_GameManager.h"
#include "modes/FlagObjective.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/Navigation.h"
#include "platform/net/NetworkClient.h"
#include "player/MouseLook.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"
#include "weapons/kx_Gun.h"
#include "weapons/kx_GunManager.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {
namespace {

// How often the eyes look around (a person does not re-read the whole screen every frame).
constexpr double kSenseEvery = 0.1;
constexpr float kSightRange = 90.0f;
// Rays cast per look around, nearest enemies first.
constexpr int kRaysPerLook = 4;
// An enemy seen this recently is still where the hunt goes.
constexpr double kMemory = 5.0;
// The thumb's shortest gap between two taps of the weapon or stance buttons.
constexpr double kTapGap = 0.35;
// The slot of the grenade in every loadout.
constexpr int kGrenadeSlot = 2;
// Stick lengths: under the controller's run threshold while walking, past it to run.
constexpr float kWalk = 0.7f;
constexpr float kRun = 1.0f;
// A cover farther than this is not worth the walk in the middle of a reload.
constexpr float kCoverReach = 10.0f;

// Scrambles the bits so that neighbouring inputs, such as index 0 and 1, lead to quite different
// seeds. The unsigned arithmetic wraps around by design.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

glm::vec3 Flat(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

// Yaw is 0 along +z and 90 along +x, matching the x and z order given to atan2.
float YawOf(const glm::vec3& direction) {
    return glm::degrees(std::atan2(direction.x, direction.z));
}

// Up is positive: a level direction gives 0 and (0, 1, 1) gives 45.
float PitchOf(const glm::vec3& direction) {
    return glm::degrees(std::atan2(direction.y, glm::length(Flat(direction))));
}

bool IsFirearm(const kx_Gun* gun) {
    return gun && gun->Info.Type != GunType::Grenade && gun->Info.Type != GunType::Knife;
}

}  // namespace

// The index is mixed into the seed so that brains sharing a seed still act differently, while the
// same seed and index give the same random sequence again.
SimulatedPlayerBrain::SimulatedPlayerBrain(std::uint64_t seed, std::size_t index)
    : m_rng(Mix(seed ^ Mix(index + 1))), m_aimError(m_skill), m_trigger(m_skill) {
    // Not every eye looks at the same frame.
    m_nextSense = m_rng.Range(0.0f, static_cast<float>(kSenseEvery));
}

// A true answer also sets the next time, so asking uses up the turn. Call it last, after the other
// conditions for acting have been met.
bool SimulatedPlayerBrain::Due(double& at, float minSeconds, float maxSeconds) {
    if (m_now < at) return false;
    at = m_now + m_rng.Range(minSeconds, maxSeconds);
    return true;
}

void SimulatedPlayerBrain::Update(platform::Runtime& runtime, float dt) {
    m_now += dt;
    ++m_frame;
    if (!m_touches.Begin(runtime)) {
        // Forgetting the body makes the next readable frame count as a new life, even when it is
        // the same character.
        m_body.Reset();
        return;
    }
    // ReadBody has to run before StartLife records the new root, because it compares against the
    // old one to know when to look up the gun manager again.
    const std::optional<Body> body = ReadBody();
    if (!body) {
        m_touches.LiftAll();
        m_body.Reset();
        return;
    }
    if (m_body.Get() != body->root) StartLife(*body);
    Sense(*body);
    FollowPath(*body, ChooseGoal(*body));
    const glm::vec2 stick = MoveStick(*body);
    m_touches.Stick(stick);
    CheckStuck(*body, stick, dt);
    // Turn comes before Shoot, which judges whether the aim is good from the gap Turn leaves
    // behind.
    Turn(*body, dt);
    Shoot(*body, dt);
    HandleWeapons(*body);
    HandleStance(*body);
    // Nothing may answer the kit button on this map; a person presses it now and then anyway.
    if (Due(m_nextKit, 30.0f, 60.0f)) m_touches.Tap(TouchAction::Kit);
}

std::optional<SimulatedPlayerBrain::Body> SimulatedPlayerBrain::ReadBody() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::SceneObject* root = manager ? manager->OurPlayer.Get() : nullptr;
    if (!root) return std::nullopt;
    const auto* health = root->GetComponent<kx_PlayerDamageManager>();
    auto* controller = root->GetComponent<kx_FirstPersonController>();
    // A dead or inert character counts as no body, so Update lifts the touches and waits.
    if (!health || health->dead || !controller || controller->IsInert()) return std::nullopt;
    Body body;
    body.root = root;
    body.controller = controller;
    body.look = root->GetComponent<MouseLook>();
    const auto* settings = root->GetComponent<kx_PlayerSettings>();
    // Without a camera the root stands in for the eye, so the eye is not null in a returned Body.
    body.eye = settings && settings->PlayerCamera ? settings->PlayerCamera.Get() : root;
    // The search through the children is done when the body changes, and its result is kept for
    // the frames after.
    if (m_body.Get() != root) m_guns.Reset(root->GetComponentInChildren<kx_GunManager>(true));
    body.guns = m_guns.Get();
    body.gun = body.guns ? body.guns->GetCurrentWeapon() : nullptr;
    body.position = root->GetTransform().Position();
    body.eyePosition = body.eye->GetTransform().Position();
    body.yaw = YawOf(root->GetTransform().Forward());
    body.pitch = PitchOf(body.eye->GetTransform().Forward());
    return body;
}

void SimulatedPlayerBrain::StartLife(const Body& body) {
    m_body.Reset(body.root);
    m_target.Reset();
    m_inSight = false;
    m_lastSeen.reset();
    m_path.clear();
    m_roam.reset();
    // A plan left over from the last life would keep Shoot in its grenade branch and block normal
    // firing until it timed out.
    m_grenade = GrenadePlan::None;
    m_returnSlot = 0;
    m_crouchedToReload = false;
    m_cover.reset();
    m_stuckFor = 0.0f;
    // First waits can be shorter than later ones: a grenade may come 5 to 20 s into a life, but
    // then 15 to 35 s after the previous plan began.
    m_nextSwitch = m_now + m_rng.Range(15.0f, 40.0f);
    m_nextGrenade = m_now + m_rng.Range(5.0f, 20.0f);
    m_nextKit = m_now + m_rng.Range(20.0f, 60.0f);
}

// Works at two rates. A full look with ray casts runs every 0.1 s, and the frames between just
// move the aim point along with the enemy already in sight.
void SimulatedPlayerBrain::Sense(const Body& body) {
    if (m_now < m_nextSense) {
        // Between looks the eyes follow the enemy they have.
        const platform::SceneObject* target = m_target.Get();
        if (!target || !m_inSight) return;
        // Without this check the aim would stay on a fallen enemy until the next full look.
        if (IsDown(*target)) {
            m_inSight = false;
            m_target.Reset();
            return;
        }
        m_targetPoint = AimPointOf(*target);
        m_targetDistance = glm::distance(body.eyePosition, m_targetPoint);
        return;
    }
    m_nextSense = m_now + kSenseEvery;
    const platform::NetPlayer* local = MatchRoom::InRoom() ? MatchRoom::Client().LocalPlayer() : nullptr;
    const Team team = local ? MatchRoom::PlayerTeam(*local) : Team::None;
    const std::vector<SimulatedEnemy> enemies = EnemiesOf(team, MatchRoom::RoomMode(), body.eyePosition);
    const SimulatedEnemy* seen = nullptr;
    int rays = 0;
    for (const SimulatedEnemy& enemy : enemies) {
        // Stopping at the first enemy out of range is right because the list runs nearest first;
        // otherwise a close enemy later in the list would be missed.
        if (enemy.distance > kSightRange || rays >= kRaysPerLook) break;
        // What is on screen, a little wider; the enemy already followed stays followed.
        const float off = std::abs(WrapDegrees(YawOf(enemy.aimPoint - body.eyePosition) - body.yaw));
        if (off > 75.0f && enemy.actor.Get() != m_target.Get()) continue;
        // Counted after the view check, so enemies off screen do not use up the four rays.
        ++rays;
        if (!ClearLine(body.eyePosition, enemy.aimPoint)) continue;
        seen = &enemy;
        break;
    }
    // m_lastSeen is kept when sight is lost, so that ChooseGoal can still send the player to where
    // the enemy was.
    if (!seen) {
        m_inSight = false;
        m_target.Reset();
        return;
    }
    // Has to be compared before m_target is overwritten. While the same enemy stays followed its
    // error goes on settling; a change of target draws a new one.
    if (seen->actor.Get() != m_target.Get()) m_aimError.Acquire(m_rng);
    m_target = seen->actor;
    m_targetPoint = seen->aimPoint;
    m_targetDistance = seen->distance;
    m_inSight = true;
    m_lastSeen = seen->aimPoint;
    m_lastSeenAt = m_now;
}

// The order of the tests is the priority. Cover can outrank even the flag because HandleStance
// sets it for a reload and clears it once the reload is over.
glm::vec3 SimulatedPlayerBrain::ChooseGoal(const Body& body) {
    if (m_cover) return *m_cover;
    if (const std::optional<glm::vec3> flag = FlagObjective()) return *flag;
    if (m_inSight) return m_targetPoint;
    if (m_lastSeen && m_now - m_lastSeenAt < kMemory) return *m_lastSeen;
    return RoamPoint(body);
}

glm::vec3 SimulatedPlayerBrain::RoamPoint(const Body& body) {
    // A point is given up when the player comes within 3 of it, measured flat so that height does
    // not matter, or after 30 s, which frees a player who cannot reach it.
    const bool reached = m_roam && glm::length(Flat(*m_roam - body.position)) < 3.0f;
    if (m_roam && !reached && m_now < m_roamUntil) return *m_roam;
    m_roamUntil = m_now + 30.0;
    // The fallback when neither choice below applies: a random point up to 20 away on each axis.
    glm::vec3 pick = body.position + glm::vec3(m_rng.Range(-20.0f, 20.0f), 0.0f, m_rng.Range(-20.0f, 20.0f));
    const kx_GameManager* manager = kx_GameManager::Instance();
    const std::vector<SimulatedEnemy> enemies = EnemiesOf(Team::All, GameMode::FFA, body.position);
    if (!enemies.empty() && m_rng.Value() < 0.5f) {
        // The mini map shows where the others are.
        pick = enemies[static_cast<std::size_t>(m_rng.Range(0, static_cast<int>(enemies.size())))].aimPoint;
    } else if (manager && !manager->AllSpawnPoints.empty()) {
        // The random index is cast straight into the list, so the integer Range must leave out its
        // upper bound. A spawn point whose object is gone keeps the fallback pick.
        const auto& points = manager->AllSpawnPoints;
        const platform::SceneObject* point =
            points[static_cast<std::size_t>(m_rng.Range(0, static_cast<int>(points.size())))].Get();
        if (point)
            pick = point->GetTransform().Position() +
                   glm::vec3(m_rng.Range(-8.0f, 8.0f), 0.0f, m_rng.Range(-8.0f, 8.0f));
    }
    const platform::Navigation& nav = platform::Navigation::Current();
    // Moves the pick to the navigation mesh within 8. If the mesh isn't ready or has nothing near,
    // the raw pick is used.
    m_roam = nav.Ready() ? nav.SamplePosition(pick, 8.0f).value_or(pick) : pick;
    return *m_roam;
}

void SimulatedPlayerBrain::FollowPath(const Body& body, const glm::vec3& goal) {
    // A goal that drifts by up to 3 keeps its path, so a moving enemy doesn't force a search on
    // each frame. The random interval of 1.5 to 2 s keeps several brains from searching in step.
    if (m_path.empty() || m_now >= m_repathAt || glm::distance(goal, m_pathGoal) > 3.0f) {
        m_pathGoal = goal;
        m_repathAt = m_now + m_rng.Range(1.5f, 2.0f);
        const platform::Navigation& nav = platform::Navigation::Current();
        platform::NavPath path;
        if (nav.Ready()) path = nav.FindPath(body.position, goal);
        // An invalid path becomes a single corner at the goal, so the player heads straight for it
        // instead of standing still.
        m_path =
            path.status == platform::NavPathStatus::Invalid ? std::vector<glm::vec3>{goal} : path.corners;
        // A partial path ends short of the goal: the last stretch is walked straight.
        if (path.status == platform::NavPathStatus::Partial) m_path.push_back(goal);
        // The index belongs to the path just replaced. The loop below then skips corners closer
        // than 0.8; once it passes the last one, MoveStick finds no direction until a new path is
        // made.
        m_corner = 0;
    }
    while (m_corner < m_path.size() && glm::length(Flat(m_path[m_corner] - body.position)) < 0.8f) ++m_corner;
}

glm::vec2 SimulatedPlayerBrain::MoveStick(const Body& body) {
    glm::vec3 along{0.0f};
    if (m_corner < m_path.size()) {
        const glm::vec3 to = Flat(m_path[m_corner] - body.position);
        // Normalizing a vector of zero length would give NaN, so a player standing on the corner
        // gets no direction instead.
        if (glm::length(to) > 1e-3f) along = glm::normalize(to);
    }
    glm::vec3 move = along * kRun;
    // A player heading for cover or a flag keeps to the path and does not strafe, even with an
    // enemy in sight.
    const bool fighting = m_inSight && IsFirearm(body.gun) && !m_cover && !FlagObjective();
    if (fighting) {
        // Sideways steps while shooting, closing in from afar and giving way up close.
        if (m_now >= m_strafeUntil) {
            m_strafe = m_rng.Value() < 0.5f ? -1.0f : 1.0f;
            m_strafeUntil = m_now + m_rng.Range(0.5f, 1.5f);
        }
        glm::vec3 toTarget = Flat(m_targetPoint - body.position);
        toTarget = glm::length(toTarget) > 1e-3f ? glm::normalize(toTarget) : glm::vec3(0.0f, 0.0f, 1.0f);
        // At right angles to the enemy on the ground: one straight ahead at (0, 0, 1) gives (1, 0,
        // 0). m_strafe picks the side by its sign.
        const glm::vec3 side(toTarget.z, 0.0f, -toTarget.x);
        // Beyond 20 the player closes in along the path, which leads round obstacles. Below 6 it
        // backs straight away from the enemy, and in between it just sidesteps. At 25, forward and
        // sideways shares of 0.6 at right angles add up to about 0.85, which is cut to 0.7 below.
        const float closing = m_targetDistance > 20.0f ? 0.6f : m_targetDistance < 6.0f ? -0.5f : 0.0f;
        move = (closing > 0.0f ? along * closing : toTarget * closing) + side * (m_strafe * 0.6f);
    } else if (m_inSight || m_now - m_lastSeenAt < 2.0) {
        move *= kWalk;
    }
    // The stick is relative to the body, so the world direction is projected on its right and
    // forward axes. Facing +x and moving along +x gives (0, 1).
    const platform::Transform& t = body.root->GetTransform();
    glm::vec2 stick(glm::dot(move, Flat(t.Right())), glm::dot(move, Flat(t.Forward())));
    // Running would keep most guns from firing: in a fight the stick stays under the threshold.
    if (fighting || m_inSight) stick = glm::length(stick) > kWalk ? glm::normalize(stick) * kWalk : stick;
    return stick;
}

void SimulatedPlayerBrain::CheckStuck(const Body& body, glm::vec2 stick, float dt) {
    const float speed = glm::length(Flat(body.controller->Velocity));
    // Stuck means pushing the stick without getting anywhere. A nearly centred stick, or flat
    // speed above 0.5, starts the count again.
    if (glm::length(stick) < 0.3f || speed > 0.5f) {
        m_stuckFor = 0.0f;
        return;
    }
    m_stuckFor += dt;
    if (m_stuckFor < 0.8f) return;
    // Against a wall or a ledge: hop, and look for another way.
    m_stuckFor = 0.0f;
    m_touches.Tap(TouchAction::Jump);
    m_roam.reset();
    // Makes FollowPath search again next frame, and with the roam point dropped, a roaming player
    // gets a new goal too.
    m_repathAt = m_now;
    m_strafe = -m_strafe;
}

void SimulatedPlayerBrain::Turn(const Body& body, float dt) {
    float goalYaw = body.yaw;
    // Level is the default, so a player who is just walking brings the view back to the horizon.
    float goalPitch = 0.0f;
    if (m_inSight) {
        const glm::vec3 to = m_targetPoint - body.eyePosition;
        goalYaw = YawOf(to) + m_aimError.Offset().x;
        goalPitch = PitchOf(to) + m_aimError.Offset().y;
        // A grenade is lobbed: the further, the higher.
        if (m_grenade == GrenadePlan::Drawing) goalPitch += 8.0f + 0.4f * m_targetDistance;
    } else if (m_lastSeen && m_now - m_lastSeenAt < 2.0) {
        const glm::vec3 to = *m_lastSeen - body.eyePosition;
        goalYaw = YawOf(to);
        goalPitch = PitchOf(to);
    } else if (m_corner < m_path.size()) {
        const glm::vec3 to = Flat(m_path[m_corner] - body.position);
        if (glm::length(to) > 0.3f) goalYaw = YawOf(to);
    }
    // Wrapped so that the view turns the short way round. The turn rates below grow with the gap:
    // 10 degrees turns at 105 per second, while 30 would give 305 and is held at the default 240.
    // The constant 5 lets the last bit of the turn finish instead of creeping.
    const float yawGap = WrapDegrees(goalYaw - body.yaw);
    const float pitchGap = goalPitch - body.pitch;
    // The thumb slows as the view nears where it goes, and never turns faster than it can.
    const float yaw =
        TurnStep(body.yaw, goalYaw, std::min(m_skill.turnRate, std::abs(yawGap) * 10.0f + 5.0f), dt);
    const float pitch =
        TurnStep(body.pitch, goalPitch, std::min(m_skill.pitchRate, std::abs(pitchGap) * 10.0f + 5.0f), dt);
    // What is left after this frame's turn, measured to the goal with the aim error included. The
    // gap can therefore be 0 while the view is still off the enemy, which is how the simulated
    // player misses.
    m_aimGap = std::hypot(yawGap - yaw, pitchGap - pitch);
    m_aimError.Update(dt, m_inSight && m_aimGap < 10.0f, m_rng);
    const MouseLook* look = body.look;
    // Sensitivity and frame time are divisors below, so zero would give infinite pixels. With a
    // sensitivity of 2 and dt 0.02, a turn of 4 degrees needs 100 pixels.
    if (!look || look->XSensitivity <= 0.0f || look->YSensitivity <= 0.0f || dt <= 0.0f) return;
    // The look pad turns by pixels × sensitivity × frame time (see the view rotation).
    glm::vec2 pixels(yaw / (look->XSensitivity * dt), pitch / (look->YSensitivity * dt));
    // The sign is flipped beforehand so that the player's invert setting cancels out and the view
    // still turns the intended way.
    if (look->InvertHorizontal) pixels.x = -pixels.x;
    if (look->InvertVertical) pixels.y = -pixels.y;
    m_touches.Look(pixels);
}

void SimulatedPlayerBrain::Shoot(const Body& body, float dt) {
    const kx_Gun* gun = body.gun;
    if (m_grenade != GrenadePlan::None) {
        // Fire is let go for the whole plan, so that the single tap in HandleGrenade is what
        // throws.
        m_touches.HoldFire(false);
        HandleGrenade(body);
        return;
    }
    if (!gun) {
        m_touches.HoldFire(false);
        return;
    }
    if (gun->Info.Type == GunType::Knife) {
        m_touches.HoldFire(m_inSight && m_targetDistance < 2.0f && m_aimGap < 15.0f);
        return;
    }
    if (!IsFirearm(gun)) {
        m_touches.HoldFire(false);
        return;
    }
    // The crosshair sits where the eye believes the enemy is: as wide as a body at that distance.
    const float tolerance = std::max(1.0f, glm::degrees(std::atan2(0.45f, std::max(m_targetDistance, 0.1f))));
    // At a distance of 10 the tolerance is about 2.6 degrees; at 50 the angle would be 0.5, so the
    // minimum of 1 applies. An empty or reloading gun counts as not aimed, which releases the
    // trigger.
    const bool aimed = m_inSight && m_aimGap < tolerance && gun->bulletsLeft > 0 && !gun->isReloading;
    // Updated even when not aimed, so that pauses keep running down. The tapping below counts
    // frames, six down and six up, so its five presses a second hold at 60 frames per second.
    bool held = m_trigger.Update(dt, aimed, m_rng);
    // A gun that fires once per press is tapped through the burst, five times a second.
    if (gun->Info.Type != GunType::Machinegun) held = held && (m_frame % 12) < 6;
    m_touches.HoldFire(held);
    // m_lastTap is shared with GoToSlot, so a reload and a weapon change keep the tap gap between
    // them.
    if (m_now - m_lastTap > kTapGap && ShouldReload(gun->bulletsLeft, gun->bulletsPerClip, gun->numberOfClips,
                                                    gun->isReloading, m_inSight, m_skill.reloadShare)) {
        m_touches.Tap(TouchAction::Reload);
        m_lastTap = m_now;
    }
}

// Taps at most one step towards the slot, so callers repeat the call on later frames until
// m_Current matches.
void SimulatedPlayerBrain::GoToSlot(const Body& body, int slot) {
    const kx_GunManager* guns = body.guns;
    if (!guns || !guns->CanSwich || guns->isFastFire || guns->m_Current == slot) return;
    if (m_now - m_lastTap < kTapGap) return;
    // Steps forward around four slots; the added 4 corrects the negative remainder C++ can give.
    // From 3 to 0 it is 1, so forward; from 0 to 3 it is 3, so the other way round is shorter.
    const int forward = ((slot - guns->m_Current) % 4 + 4) % 4;
    m_touches.TapWeapon(forward <= 2);
    m_lastTap = m_now;
}

void SimulatedPlayerBrain::HandleWeapons(const Body& body) {
    const kx_GunManager* guns = body.guns;
    if (!guns || m_grenade != GrenadePlan::None) return;
    const int current = guns->m_Current;
    if (!IsFirearm(body.gun)) {
        // The knife or a spent grenade in hand: back to a gun.
        if (guns->Slot(m_returnSlot)) GoToSlot(body, m_returnSlot);
        return;
    }
    // Remembered while a firearm is in hand, so that HandleGrenade and the knife branch above know
    // where to return.
    m_returnSlot = current;
    const kx_Gun* grenade = guns->Slot(kGrenadeSlot);
    const bool lobbable = m_inSight && m_targetDistance > 8.0f && m_targetDistance < 30.0f;
    // Due stands last because a true answer restarts its wait. Asked earlier, it would spend the
    // turn with no enemy in range or no grenade left. The plan set here is taken up by Shoot on
    // the next frame.
    if (lobbable && grenade && grenade->Info.Type == GunType::Grenade && grenade->bulletsLeft > 0 &&
        Due(m_nextGrenade, 15.0f, 35.0f)) {
        m_grenade = GrenadePlan::Drawing;
        m_grenadeSince = m_now;
        return;
    }
    if (!m_inSight && Due(m_nextSwitch, 20.0f, 45.0f)) {
        // Swaps between slots 0 and 1; from any slot but 0 the choice is 0.
        const int other = current == 0 ? 1 : 0;
        if (guns->Slot(other)) {
            GoToSlot(body, other);
            m_returnSlot = other;
        }
    }
}

void SimulatedPlayerBrain::HandleGrenade(const Body& body) {
    const kx_GunManager* guns = body.guns;
    const kx_Gun* gun = body.gun;
    // A way out when a step cannot finish, such as a weapon change that stays blocked. The clock
    // starts when the plan does and again at the throw, so drawing has 8 s, and throwing and
    // returning share another 8.
    if (!guns || m_now - m_grenadeSince > 8.0) {
        m_grenade = GrenadePlan::None;
        return;
    }
    switch (m_grenade) {
        case GrenadePlan::Drawing:
            // Runs on each frame until the grenade is in hand, since one call moves a single slot
            // at most.
            if (guns->m_Current != kGrenadeSlot) return GoToSlot(body, kGrenadeSlot);
            if (!gun || gun->Info.Type != GunType::Grenade || !gun->CanFire || gun->grenadeFired) return;
            // The gap is measured against the raised pitch Turn uses while drawing, 8 + 0.4 ×
            // distance: for an enemy 20 away, 16 degrees above the direct aim.
            if (!m_inSight || m_aimGap > 3.0f) return;
            m_touches.Tap(TouchAction::Fire);
            m_grenade = GrenadePlan::Throwing;
            m_grenadeSince = m_now;
            return;
        case GrenadePlan::Throwing:
            // The weapon is left in hand for 1.5 s after the tap, so that the change back does not
            // cut into the throw.
            if (m_now - m_grenadeSince > 1.5) m_grenade = GrenadePlan::Returning;
            return;
        case GrenadePlan::Returning:
            if (guns->m_Current == m_returnSlot) {
                m_grenade = GrenadePlan::None;
                return;
            }
            GoToSlot(body, m_returnSlot);
            return;
        case GrenadePlan::None:
            return;
    }
}

// Distance is measured flat, and a cover exactly at the reach of 10 is already too far. The
// position is returned by value, so the goal stays usable if the cover object goes away.
std::optional<glm::vec3> SimulatedPlayerBrain::NearCover(const glm::vec3& from) const {
    std::optional<glm::vec3> nearest;
    float best = kCoverReach;
    for (const auto& cover : kx_AICovertPointManager::AllCovers.Get()) {
        const kx_AICoverPoint* point = cover.Get();
        if (!point) continue;
        const glm::vec3 at = point->GetTransform().Position();
        const float distance = glm::length(Flat(at - from));
        if (distance >= best) continue;
        best = distance;
        nearest = at;
    }
    return nearest;
}

void SimulatedPlayerBrain::HandleStance(const Body& body) {
    const kx_Gun* gun = body.gun;
    const bool reloading = gun && gun->isReloading;
    // True on the first frame of a reload, since m_reloadSeen holds last frame's state. The dice
    // are therefore thrown once per reload and not on each frame.
    if (reloading && !m_reloadSeen) {
        // Some reloads in a fight are done ducked, behind a cover when one is near.
        m_crouchedToReload = m_now - m_lastSeenAt < 3.0 && m_rng.Value() < 0.6f;
        if (m_crouchedToReload) m_cover = NearCover(body.position);
    }
    // Giving up the cover hands the goal back to the flag, the enemy or roaming.
    if (!reloading) m_cover.reset();
    m_reloadSeen = reloading;
    // With a cover chosen the player stays upright until within 1.2 of it; with none near, it
    // ducks on the spot.
    const bool atCover = !m_cover || glm::length(Flat(*m_cover - body.position)) < 1.2f;
    const bool want = reloading && m_crouchedToReload && atCover;
    // The button toggles, so it is tapped just when the wish differs from the controller's stance.
    // Without the gap, a second tap before the stance has changed would undo the first. When the
    // reload ends the same test makes the player stand up.
    if (want == body.controller->Crounching || m_now - m_lastStanceTap < kTapGap) return;
    m_touches.Tap(TouchAction::Crouch);
    m_lastStanceTap = m_now;
}

}  // namespace skirmish
